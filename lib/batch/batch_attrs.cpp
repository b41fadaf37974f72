// Batch handle attributes and the handle's lifetime: VDLgetbatchenv,
// VDLfreebatch and the attribute calls.  Every batch attribute is read-only
// and read from the values cached at the last refresh.
#include <cstring>

#include "store/attrs.h"
#include "batch/batch_handle.h"
#include "store/env.h"

namespace vdl::batch {

int checkBatch(VDLbatch* batch) {
    if (!batch) return VDL_ERROR_NULL_ARGUMENT;
    if (!live(batch)) return VDL_ERROR_INVALID_ARGUMENT;
    return 0;
}

namespace {

constexpr int kReadOnly = 0x10;
// The batch attributes are the last entries of the attribute table.
constexpr int kNumBatchAttrs = 4;

// The batch attribute of that name (any case), or -1 with the error recorded.
int batchAttr(VDLbatch* batch, const char* name) {
    const int id = attrId(name, true);
    if (id < 0 || attrDef(id).kind != ElemKind::Batch) {
        fail(batch->env, VDL_ERROR_UNKNOWN_ATTRIBUTE, "Unknown batch attribute '%s'", name ? name : "");
        return -1;
    }
    return id;
}

bool isAttr(int id, const char* name) { return id == attrId(name, true); }

}  // namespace
}  // namespace vdl::batch

using namespace vdl;
using namespace vdl::batch;

extern "C" {

VDLenv* VDLgetbatchenv(VDLbatch* batch) { return checkBatch(batch) ? nullptr : batch->env; }

int VDLfreebatch(VDLbatch* batch) {
    if (int rc = checkBatch(batch)) return rc;
    releaseEnv(batch->env);
    retire(batch);  // closes the store connection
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
    if (valueP) *valueP = isAttr(id, "BatchStatus") ? batch->cached.status : batch->cached.errorCode;
    return 0;
}

int VDLgetbatchstrattr(VDLbatch* batch, const char* attrname, const char** valueP) {
    if (valueP) *valueP = "";
    if (int rc = checkBatch(batch)) return rc;
    const int id = batchAttr(batch, attrname);
    if (id < 0) return VDL_ERROR_UNKNOWN_ATTRIBUTE;
    if (attrDef(id).type != AttrType::String)
        return fail(batch->env, VDL_ERROR_INVALID_ARGUMENT, "Batch attribute '%s' is not a string", attrDef(id).name);
    if (valueP) *valueP = isAttr(id, "BatchID") ? batch->id.c_str() : batch->cached.errorMessage.c_str();
    return 0;
}

int VDLgetnumbatchattributes(VDLenv* env) { return live(env) ? kNumBatchAttrs : 0; }

int VDLgetbatchattrname(VDLenv* env, int i, const char** attrnameP) {
    if (attrnameP) *attrnameP = "";
    if (!live(env)) return invalidEnv(env);
    if (i < 0 || i >= VDLgetnumbatchattributes(env))
        return fail(env, VDL_ERROR_INDEX_OUT_OF_RANGE, "Batch attribute index %d out of range", i);
    if (attrnameP) *attrnameP = attrDef(numModelAttrs() + i).name;
    return 0;
}

}  // extern "C"
