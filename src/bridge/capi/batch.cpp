// Bridge functions for batch jobs.
//   _bridge.VDLoptimizebatch(model) -> (code, batch ID bytes), without the
//       interpreter lock for the library call
//   _bridge.VDLgetbatchjsonsolution(batch) -> (code, bytes or None); the text is released
// The rest are plain bindings.
#include "bridge/binding.h"

namespace {

using binding::code;

PyObject* optimizeBatch(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("VDLoptimizebatch", 1, n)) return nullptr;
    auto* model = static_cast<VDLmodel*>(unwrapHandle(a[0]));
    char id[512] = {0};
    int rc;
    Py_BEGIN_ALLOW_THREADS
    rc = VDLoptimizebatch(model, id);
    Py_END_ALLOW_THREADS
    return Py_BuildValue("(Ny)", code(rc), id);
}

PyObject* batchJson(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("VDLgetbatchjsonsolution", 1, n)) return nullptr;
    char* text = nullptr;
    const int rc = VDLgetbatchjsonsolution(static_cast<VDLbatch*>(unwrapHandle(a[0])), &text);
    PyObject* bytes = binding::fromText(text);
    VDLfree(text);
    if (!bytes) return nullptr;
    return Py_BuildValue("(NN)", code(rc), bytes);
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLoptimizebatch", optimizeBatch),
    BRIDGE_FN(VDLgetbatch),
    BRIDGE_FN(VDLgetbatchenv),
    BRIDGE_FN(VDLfreebatch),
    BRIDGE_FN(VDLgetbatchattrflags),
    BRIDGE_FN(VDLgetbatchintattr),
    BRIDGE_FN(VDLgetbatchstrattr),
    BRIDGE_FN(VDLgetnumbatchattributes),
    BRIDGE_FN(VDLgetbatchattrname),
    BRIDGE_FN(VDLabortbatch),
    BRIDGE_FN(VDLretrybatch),
    BRIDGE_FN(VDLdiscardbatch),
    BRIDGE_FN(VDLupdatebatch),
    BRIDGE_FASTCALL("VDLgetbatchjsonsolution", batchJson),
    BRIDGE_FN(VDLwritebatchjsonsolution),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
