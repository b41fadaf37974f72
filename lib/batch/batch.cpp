// Batch requests on a local batch store.
//
// No remote batch service exists: VDLoptimizebatch copies the model, solves
// the copy at once in the calling process and files the outcome in a
// process-wide store under a new batch ID.  Batch handles opened on that ID
// cache the request's attributes (refreshed by VDLupdatebatch) and read its
// JSON solution; retry solves the stored copy again, discard drops it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>

#include "store/attrs.h"
#include "store/errors.h"
#include "solve/solve.h"

namespace vdl {
namespace {

// Each request is one shared BatchRecord, reachable from the store map and from the handles opened
// on it, with one mutex guarding the map and the records. VDLoptimizebatch files a new record and
// passes it to runRequest; VDLretrybatch sends a stored one through the same function. The solve
// itself runs outside the mutex, so other threads can open, refresh or abort a request meanwhile,
// and the status found afterwards decides whether the outcome is filed. Control calls and JSON
// reads go through checkBatch, then storedRecord, then lock the mutex again; attribute reads touch
// only the values cached in the handle.
enum BatchStatus { kCreated = 1, kSubmitted = 2, kAborted = 3, kFailed = 4, kCompleted = 5 };

// Shared ownership lets a record outlive its removal from the store while a handle still holds it.
// The model is a raw pointer that the record does not free; VDLdiscardbatch does.
struct BatchRecord {
    std::string id;
    VDLmodel* model = nullptr;  // the submitted copy; null once discarded
    int status = kCreated;
    int errorCode = 0;
    std::string errorMessage;
    std::string json;
};

// Not recursive: storedRecord, refresh and runRequest lock it themselves, so callers must not hold
// it when calling them.
std::mutex gStoreMutex;  // guards the store and every record in it

// The map is allocated once and never deleted, so it stays usable while other static objects are
// destroyed at exit. Call with gStoreMutex held.
std::unordered_map<std::string, std::shared_ptr<BatchRecord>>& store() {
    static auto* s = new std::unordered_map<std::string, std::shared_ptr<BatchRecord>>();
    return *s;
}

std::string newBatchId() {
    // Seeded once per process. The generator has no lock of its own; the caller holds gStoreMutex.
    static std::mt19937_64 rng{std::random_device{}()};
    const unsigned long long a = rng(), b = rng();
    char buf[40];
    // 32 hex digits and 4 hyphens take 36 characters plus the terminator, within the 40 of buf. An
    // a of 0x0123456789abcdef gives the groups 01234567-89ab-cdef; b supplies the last two from
    // its top 16 and low 48 bits.
    std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx", a >> 32, (a >> 16) & 0xffff, a & 0xffff,
                  b >> 48, b & 0xffffffffffffull);
    return buf;
}

// Solves the stored copy and files the outcome, unless the request was
// aborted meanwhile.
void runRequest(const std::shared_ptr<BatchRecord>& r) {
    VDLmodel* model;
    {
        std::lock_guard<std::mutex> lock(gStoreMutex);
        r->status = kSubmitted;
        r->errorCode = 0;
        r->errorMessage.clear();
        model = r->model;
    }
    // Solved without the mutex, since VDLabortbatch needs it to reach the running model.
    int rc = optimizeModel(model);
    char* json = nullptr;
    // The JSON text is asked for only after a successful solve, and a failure here fails the
    // request just as a failed solve does.
    if (rc == 0) rc = VDLgetjsonsolution(model, &json);
    std::lock_guard<std::mutex> lock(gStoreMutex);
    // Any other status means an abort came in during the solve; it must stand, so the result and
    // its error code are dropped.
    if (r->status == kSubmitted) {
        r->status = rc ? kFailed : kCompleted;
        r->errorCode = rc;
        r->errorMessage = rc ? model->error : "";
        r->json = json ? json : "";
    }
    // Freed on both paths, as the record keeps its own copy of the text.
    VDLfree(json);
}

// Every batch attribute is read-only; the flags carry the value type in the
// low bits.  They are the last entries of the attribute table.
constexpr int kReadOnly = 0x10;
// Bounds the index in VDLgetbatchattrname, so it must match the number of batch entries in the
// table.
constexpr int kNumBatchAttrs = 4;

}  // namespace
}  // namespace vdl

struct _VDLbatch : vdl::Handle {
    static constexpr vdl::Kind kKind = vdl::Kind::Batch;
    _VDLbatch() : vdl::Handle(kKind) {}
    VDLenv* env = nullptr;  // the handle's own, for error messages
    std::shared_ptr<vdl::BatchRecord> record;
    // Attribute values as of the last refresh.
    int status = 0, errorCode = 0;
    // VDLgetbatchstrattr hands out pointers into these strings, so a refresh may invalidate the
    // message and freeing the handle invalidates both.
    std::string id, errorMessage;
    // The ID is not copied again because it never changes once the record is filed.
    void refresh() {
        std::lock_guard<std::mutex> lock(vdl::gStoreMutex);
        status = record->status;
        errorCode = record->errorCode;
        errorMessage = record->errorMessage;
    }
};

namespace vdl {
namespace {

// The batch attribute of that name (any case), or -1 with the error recorded.
int batchAttr(VDLbatch* batch, const char* name) {
    // The table also holds attributes of other kinds, so a name that is found must still be
    // checked for being a batch attribute.
    const int id = attrId(name, true);
    if (id < 0 || attrDef(id).kind != ElemKind::Batch) {
        fail(batch->env, VDL_ERROR_UNKNOWN_ATTRIBUTE, "Unknown batch attribute '%s'", name ? name : "");
        return -1;
    }
    return id;
}

// Comparing table indices rather than text keeps the test independent of the case the user typed.
bool isAttr(int id, const char* name) { return id == attrId(name, true); }

int checkBatch(VDLbatch* batch) {
    if (!batch) return VDL_ERROR_NULL_ARGUMENT;
    if (!live(batch)) return VDL_ERROR_INVALID_ARGUMENT;
    return 0;
}

// The stored record of an open handle, or null with the error recorded.
std::shared_ptr<BatchRecord> storedRecord(VDLbatch* batch) {
    // The store decides, not the handle's pointer, which stays non-null after a discard through
    // another handle.
    std::lock_guard<std::mutex> lock(gStoreMutex);
    if (store().count(batch->id)) return batch->record;
    fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch request '%s' was discarded", batch->id.c_str());
    return nullptr;
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLoptimizebatch(VDLmodel* model, char* batchID) {
    if (batchID) batchID[0] = '\0';
    if (int rc = checkModel(model)) return rc;
    if (!batchID) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No buffer for the batch ID");
    auto record = std::make_shared<BatchRecord>();
    {
        // The guard covers only the copying; the solve works on the copy and does not hold the
        // caller's model.
        BusyGuard busy(model);
        if (busy.result()) return busy.result();
        record->model = snapshotModel(model);
    }
    if (!record->model) return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    {
        std::lock_guard<std::mutex> lock(gStoreMutex);
        // Choosing the ID and inserting it under one lock keeps two threads from taking the same
        // one.
        do record->id = newBatchId();
        while (store().count(record->id));
        store()[record->id] = record;
    }
    // Returns when the solve has ended. Its failure is not an error of this call: it shows in the
    // batch status and error code.
    runRequest(record);
    // The caller's buffer must hold 512 characters by this bound, though an ID needs only 37.
    std::snprintf(batchID, 512, "%s", record->id.c_str());
    return 0;
}

int VDLgetbatch(VDLenv* env, const char* batchID, VDLbatch** batchP) {
    if (batchP) *batchP = nullptr;
    if (!env) return VDL_ERROR_NULL_ARGUMENT;
    const EnvState* s = envState(env);
    if (!s) return invalidEnv(env);
    if (!batchID || !batchP) return fail(env, VDL_ERROR_NULL_ARGUMENT, "No batch ID or no place for the batch");
    if (!s->started) return fail(env, VDL_ERROR_INVALID_ARGUMENT, "Environment not started");
    std::shared_ptr<BatchRecord> record;
    {
        std::lock_guard<std::mutex> lock(gStoreMutex);
        auto it = store().find(batchID);
        if (it != store().end()) record = it->second;
    }
    if (!record) return fail(env, VDL_ERROR_INVALID_ARGUMENT, "No batch request with ID '%s'", batchID);
    auto* batch = new (std::nothrow) _VDLbatch();
    if (!batch) return fail(env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    batch->env = copyEnv(env);
    if (!batch->env) {
        retire(batch);
        return fail(env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    }
    batch->record = std::move(record);
    batch->id = batch->record->id;
    // Fills the cache before the handle is given out, so attributes are readable without
    // VDLupdatebatch.
    batch->refresh();
    *batchP = batch;
    return 0;
}

VDLenv* VDLgetbatchenv(VDLbatch* batch) { return checkBatch(batch) ? nullptr : batch->env; }

// Only the handle and its environment go; the request stays in the store and can be opened again
// by its ID.
int VDLfreebatch(VDLbatch* batch) {
    if (int rc = checkBatch(batch)) return rc;
    releaseEnv(batch->env);
    retire(batch);
    return 0;
}

int VDLgetbatchattrflags(VDLbatch* batch, const char* attrname, int* flagsP) {
    if (flagsP) *flagsP = 0;
    if (int rc = checkBatch(batch)) return rc;
    const int id = batchAttr(batch, attrname);
    if (id < 0) return VDL_ERROR_UNKNOWN_ATTRIBUTE;
    if (flagsP) *flagsP = static_cast<int>(attrDef(id).type) | kReadOnly;
    return 0;
}

int VDLgetbatchintattr(VDLbatch* batch, const char* attrname, int* valueP) {
    if (valueP) *valueP = 0;
    if (int rc = checkBatch(batch)) return rc;
    const int id = batchAttr(batch, attrname);
    if (id < 0) return VDL_ERROR_UNKNOWN_ATTRIBUTE;
    if (attrDef(id).type != AttrType::Int)
        return fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch attribute '%s' is not an integer", attrDef(id).name);
    // An integer attribute other than BatchStatus falls through to the error code, so a new one in
    // the table needs its own branch here.
    if (valueP) *valueP = isAttr(id, "BatchStatus") ? batch->status : batch->errorCode;
    return 0;
}

int VDLgetbatchstrattr(VDLbatch* batch, const char* attrname, const char** valueP) {
    if (valueP) *valueP = "";
    if (int rc = checkBatch(batch)) return rc;
    const int id = batchAttr(batch, attrname);
    if (id < 0) return VDL_ERROR_UNKNOWN_ATTRIBUTE;
    if (attrDef(id).type != AttrType::String)
        return fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch attribute '%s' is not a string", attrDef(id).name);
    if (valueP) *valueP = isAttr(id, "BatchID") ? batch->id.c_str() : batch->errorMessage.c_str();
    return 0;
}

int VDLgetnumbatchattributes(VDLenv* env) { return live(env) ? kNumBatchAttrs : 0; }

int VDLgetbatchattrname(VDLenv* env, int i, const char** attrnameP) {
    if (attrnameP) *attrnameP = "";
    if (!live(env)) return invalidEnv(env);
    if (i < 0 || i >= VDLgetnumbatchattributes(env))
        return fail(env, VDL_ERROR_INDEX_OUT_OF_RANGE, "Batch attribute index %d out of range", i);
    // Batch attributes follow the model attributes in the table, so index 0 is entry
    // numModelAttrs().
    if (attrnameP) *attrnameP = attrDef(numModelAttrs() + i).name;
    return 0;
}

int VDLabortbatch(VDLbatch* batch) {
    if (int rc = checkBatch(batch)) return rc;
    std::shared_ptr<BatchRecord> r = storedRecord(batch);
    if (!r) return VDL_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> lock(gStoreMutex);
    if (r->status != kCreated && r->status != kSubmitted)
        return fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch request '%s' is not running", batch->id.c_str());
    // Set under the mutex, so runRequest finds kAborted when it comes to file the outcome. The
    // handle's cached status stays old until VDLupdatebatch.
    r->status = kAborted;
    VDLterminate(r->model);
    return 0;
}

int VDLretrybatch(VDLbatch* batch) {
    if (int rc = checkBatch(batch)) return rc;
    std::shared_ptr<BatchRecord> r = storedRecord(batch);
    if (!r) return VDL_ERROR_INVALID_ARGUMENT;
    {
        std::lock_guard<std::mutex> lock(gStoreMutex);
        if (r->status != kAborted && r->status != kFailed)
            return fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch request '%s' has not failed or been aborted",
                        batch->id.c_str());
    }
    // Called after the lock's scope has ended, because runRequest takes the mutex itself. As with
    // a first submission, the outcome is left in the record and 0 is returned.
    runRequest(r);
    return 0;
}

int VDLdiscardbatch(VDLbatch* batch) {
    if (int rc = checkBatch(batch)) return rc;
    std::shared_ptr<BatchRecord> r = storedRecord(batch);
    if (!r) return VDL_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> lock(gStoreMutex);
    if (r->status == kSubmitted)
        return fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch request '%s' is running", batch->id.c_str());
    store().erase(r->id);
    VDLfreemodel(r->model);
    // Other handles may still hold this record, so it must not keep a pointer to the freed model.
    r->model = nullptr;
    r->json.clear();
    return 0;
}

int VDLupdatebatch(VDLbatch* batch) {
    if (int rc = checkBatch(batch)) return rc;
    // After a discard the call fails here and the cached values stay as they were.
    if (!storedRecord(batch)) return VDL_ERROR_INVALID_ARGUMENT;
    batch->refresh();
    return 0;
}

int VDLgetbatchjsonsolution(VDLbatch* batch, char** jsonsolP) {
    if (jsonsolP) *jsonsolP = nullptr;
    if (int rc = checkBatch(batch)) return rc;
    if (!jsonsolP) return fail(batch->env, VDL_ERROR_NULL_ARGUMENT, "No place to store the JSON text");
    std::shared_ptr<BatchRecord> r = storedRecord(batch);
    if (!r) return VDL_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> lock(gStoreMutex);
    // Tests the record, not the cached status, so a retry that completed is readable without a
    // refresh.
    if (r->status != kCompleted)
        return fail(batch->env, VDL_ERROR_DATA_NOT_AVAILABLE, "Batch request '%s' has no solution",
                    batch->id.c_str());
    // One extra byte for the terminator: a text of 10 characters takes 11. The caller owns the
    // copy and releases it with VDLfree.
    char* copy = static_cast<char*>(std::malloc(r->json.size() + 1));
    if (!copy) return fail(batch->env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    std::memcpy(copy, r->json.c_str(), r->json.size() + 1);
    *jsonsolP = copy;
    return 0;
}

int VDLwritebatchjsonsolution(VDLbatch* batch, const char* filename) {
    if (int rc = checkBatch(batch)) return rc;
    if (!filename) return fail(batch->env, VDL_ERROR_NULL_ARGUMENT, "No file name given");
    char* json = nullptr;
    if (int rc = VDLgetbatchjsonsolution(batch, &json)) return rc;
    std::FILE* f = std::fopen(filename, "w");
    bool ok = f && std::fputs(json, f) >= 0;
    // Buffered text may fail to reach the file only at closing, so that result counts too. Calling
    // fclose before testing ok closes the file even when fputs failed.
    if (f) ok = std::fclose(f) == 0 && ok;
    VDLfree(json);
    if (!ok) return fail(batch->env, VDL_ERROR_FILE_WRITE, "Unable to write file '%s'", filename);
    return 0;
}

}  // extern "C"
