// Batch requests over the job store: VDLoptimizebatch files the model as a
// SUBMITTED job and returns at once (a worker solves it); VDLgetbatch opens a
// job of the store by its ID, from any process; the control calls change the
// job's state in the store, where every process and worker sees it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batch/batch_handle.h"
#include "batch/job_codec.h"
#include "batch/store_location.h"
#include "batch/worker_launch.h"
#include "store/env.h"
#include "store/log.h"
#include "store/model.h"

namespace vdl::batch {
namespace {

// The store the QSManager parameter of env names, with the credentials of
// the secret parameters, or an error code recorded on `where`.
template <typename Where>
int locateStore(Where* where, const VDLenv* env, StoreAddress* address) {
    std::string error;
    if (int rc = parseStoreAddress(strParam(env, ParamId::QSManager), address, &error))
        return fail(where, rc, "%s", error.c_str());
    address->user = strParam(env, ParamId::UserName);
    address->password = strParam(env, ParamId::QSAPISecret);
    return 0;
}

int noSuchJob(VDLenv* env, const char* id) {
    return fail(env, VDL_ERROR_INVALID_ARGUMENT, "No batch request with ID '%s'", id);
}

int discarded(VDLbatch* batch) {
    return fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch request '%s' was discarded", batch->id.c_str());
}

int refused(VDLbatch* batch, const char* why) {
    return fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch request '%s' %s", batch->id.c_str(), why);
}

// Reads the job `id` on the store with f; a job whose row is damaged is
// refused with the reason (recorded on `where`).
template <typename Where, typename F>
int readJob(Where* where, const StoreAddress& address, const std::string& id, F&& f) {
    return onStore(where, address, true, [&](JobStore& store) {
        try {
            return f(store);
        } catch (const DamagedJob& e) {
            return fail(where, VDL_ERROR_FILE_READ, "Batch request '%s': %s", id.c_str(), e.what());
        }
    });
}

// Applies one state change to the handle's job; `why` completes the message
// when the job's status does not allow it.
int changeJob(VDLbatch* batch, Change (JobStore::*change)(const std::string&), const char* why) {
    if (int rc = checkBatch(batch)) return rc;
    return onStore(batch->env, batch->address, false, [&](JobStore& store) {
        switch ((store.*change)(batch->id)) {
            case Change::Done: return 0;
            case Change::Missing: return discarded(batch);
            case Change::Refused: break;
        }
        return refused(batch, why);
    });
}

VDLenv* envOf(VDLmodel* model) { return model->state->env; }
VDLenv* envOf(VDLenv* env) { return env; }

// Sees that a worker will take a job: a local one is started for a SQLite
// store that none serves (the one started before may have died); a
// PostgreSQL store is served by the workers its operators run, and the log
// says when none is live.  With `told`, a handle's mark, the log says so
// once until a worker serves the store again.  Recorded on `where`.
template <typename Where>
void tellUnserved(Where* where, bool unserved, bool* told) {
    if (unserved && !(told && *told))
        logLine(envOf(where), "Batch store: no worker serves the PostgreSQL batch store now; the job waits until "
                              "a vordal-batch-worker started on a machine that reaches it takes it");
    if (told) *told = unserved;
}

template <typename Where>
int serve(Where* where, JobStore& store, const StoreAddress& address, bool* told = nullptr) {
    if (address.kind == StoreAddress::Kind::Postgres) {
        tellUnserved(where, !store.served(), told);
        return 0;
    }
    std::string error;
    const int rc = ensureWorker(store, address, &error);
    return rc ? fail(where, rc, "%s", error.c_str()) : 0;
}

}  // namespace
}  // namespace vdl::batch

using namespace vdl;
using namespace vdl::batch;

extern "C" {

int VDLoptimizebatch(VDLmodel* model, char* batchID) {
    if (batchID) batchID[0] = '\0';
    if (int rc = checkModel(model)) return rc;
    if (!batchID) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No buffer for the batch ID");
    StoreAddress address;
    if (int rc = locateStore(model, model->state->env, &address)) return rc;
    const std::string id = newIdentifier();
    std::string snapshot;
    if (int rc = encodeJob(model, id, &snapshot)) return rc;
    return onStore(model, address, false, [&](JobStore& store) {
        // A server says whether a worker serves it with the insertion, in
        // the same round trip.
        const bool server = address.kind == StoreAddress::Kind::Postgres;
        if (!server)
            if (int rc = serve(model, store, address)) return rc;
        const bool served = store.submit(id, snapshot);
        if (server) tellUnserved(model, !served, nullptr);
        std::snprintf(batchID, 512, "%s", id.c_str());
        return 0;
    });
}

int VDLgetbatch(VDLenv* env, const char* batchID, VDLbatch** batchP) {
    if (batchP) *batchP = nullptr;
    if (!env) return VDL_ERROR_NULL_ARGUMENT;
    const EnvState* s = envState(env);
    if (!s) return invalidEnv(env);
    if (!batchID || !batchP) return fail(env, VDL_ERROR_NULL_ARGUMENT, "No batch ID or no place for the batch");
    if (!s->started) return fail(env, VDL_ERROR_INVALID_ARGUMENT, "Environment not started");
    StoreAddress address;
    if (int rc = locateStore(env, env, &address)) return rc;
    // Looking a job up creates no store file.
    if (address.kind == StoreAddress::Kind::Sqlite && access(address.target.c_str(), F_OK) != 0)
        return noSuchJob(env, batchID);
    return readJob(env, address, batchID, [&](JobStore& store) {
        JobState state;
        if (!store.state(batchID, &state)) return noSuchJob(env, batchID);
        if (state.status == VDL_BATCH_SUBMITTED)
            if (int rc = serve(env, store, address)) return rc;
        std::string id = batchID;  // allocated first: nothing below throws once the handle exists
        auto* batch = new (std::nothrow) _VDLbatch();
        if (!batch) return fail(env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
        batch->env = copyEnv(env);
        if (!batch->env) {
            retire(batch);
            return fail(env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
        }
        batch->address = address;
        batch->id = std::move(id);
        batch->cached = std::move(state);
        *batchP = batch;
        return 0;
    });
}

int VDLabortbatch(VDLbatch* batch) { return changeJob(batch, &JobStore::abort, "is not running"); }

int VDLretrybatch(VDLbatch* batch) {
    if (int rc = checkBatch(batch)) return rc;
    const char* why = "has not failed or been aborted";
    // A worker first, so that a failure leaves the job as it was.
    int rc = readJob(batch->env, batch->address, batch->id, [&](JobStore& store) {
        JobState state;
        if (!store.state(batch->id, &state)) return discarded(batch);
        if (state.status != VDL_BATCH_ABORTED && state.status != VDL_BATCH_FAILED) return refused(batch, why);
        return serve(batch->env, store, batch->address);
    });
    return rc ? rc : changeJob(batch, &JobStore::retry, why);
}

int VDLdiscardbatch(VDLbatch* batch) { return changeJob(batch, &JobStore::discard, "is running; abort it first"); }

int VDLupdatebatch(VDLbatch* batch) {
    if (int rc = checkBatch(batch)) return rc;
    return readJob(batch->env, batch->address, batch->id, [&](JobStore& store) {
        JobState state;
        if (!store.state(batch->id, &state)) return discarded(batch);
        batch->cached = std::move(state);
        if (batch->cached.status != VDL_BATCH_SUBMITTED) return 0;
        return serve(batch->env, store, batch->address, &batch->toldUnserved);
    });
}

int VDLgetbatchjsonsolution(VDLbatch* batch, char** jsonsolP) {
    if (jsonsolP) *jsonsolP = nullptr;
    if (int rc = checkBatch(batch)) return rc;
    if (!jsonsolP) return fail(batch->env, VDL_ERROR_NULL_ARGUMENT, "No place to store the JSON text");
    return readJob(batch->env, batch->address, batch->id, [&](JobStore& store) {
        std::string json;
        switch (store.solution(batch->id, &json)) {
            case Change::Missing: return discarded(batch);
            case Change::Refused:
                return fail(batch->env, VDL_ERROR_DATA_NOT_AVAILABLE, "Batch request '%s' has no solution",
                            batch->id.c_str());
            case Change::Done: break;
        }
        char* copy = static_cast<char*>(std::malloc(json.size() + 1));
        if (!copy) return fail(batch->env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
        std::memcpy(copy, json.c_str(), json.size() + 1);
        *jsonsolP = copy;
        return 0;
    });
}

int VDLwritebatchjsonsolution(VDLbatch* batch, const char* filename) {
    if (int rc = checkBatch(batch)) return rc;
    if (!filename) return fail(batch->env, VDL_ERROR_NULL_ARGUMENT, "No file name given");
    char* json = nullptr;
    if (int rc = VDLgetbatchjsonsolution(batch, &json)) return rc;
    std::FILE* f = std::fopen(filename, "w");
    bool ok = f && std::fputs(json, f) >= 0;
    if (f) ok = std::fclose(f) == 0 && ok;
    VDLfree(json);
    if (!ok) return fail(batch->env, VDL_ERROR_FILE_WRITE, "Unable to write file '%s'", filename);
    return 0;
}

}  // extern "C"
