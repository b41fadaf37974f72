// Bridge functions for attributes: information, scalar, element and list
// access.
//
// Plain calls go through BRIDGE_FN; calls with arrays keep the C argument
// order and take each array as bridge/arrays.h describes.
//   _bridge.VDLgetdblattrlist(model, name, len, ind) -> (code, [values])
//   _bridge.VDLsetdblattrlist(model, name, len, ind, values) -> code
// Text values are bytes.
#include <vector>

#include "bridge/arrays.h"

namespace {

using namespace arrays;
using binding::toDouble;
using binding::toInt;
using binding::toText;

// Get is a template argument, so each instance is a plain function with the fastcall signature and
// can sit in the method table.
template <typename V, int (*Get)(VDLmodel*, const char*, int, const int*, V*)>
PyObject* getList(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("attribute list read", 4, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    const char* name;
    int len;
    Array<int> ind;
    // The order matters: len must be converted before holds can compare the index array with it,
    // and the first failing step leaves its own exception.
    if (!toText(a[1], &name) || !toInt(a[2], &len) || !ind.load(a[3], "ind") || !ind.holds(len, "ind"))
        return nullptr;
    // A negative len gives an empty buffer, since casting -1 to size_t would request a huge one.
    // Elements start as zero or null, so the list below is built from defined values even if the
    // call fails.
    std::vector<V> values(len > 0 ? static_cast<size_t>(len) : 0);
    int rc = Get(model, name, len, ind.ptr(), values.data());
    // A library error isn't raised but returned as the code beside the list. "N" hands both new
    // references to the tuple.
    return Py_BuildValue("(NN)", code(rc), toList(values, static_cast<int>(values.size())));
}

// Mirror of getList with the values as input. For V = const char*, const V* is an array of text
// pointers that the library may read but not replace.
template <typename V, int (*Set)(VDLmodel*, const char*, int, const int*, const V*)>
PyObject* setList(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("attribute list write", 5, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    const char* name;
    int len;
    Array<int> ind;
    Array<std::remove_const_t<V>> values;
    if (!toText(a[1], &name) || !toInt(a[2], &len) || !ind.load(a[3], "ind") || !values.load(a[4], "values") ||
        !ind.holds(len, "ind") || !values.holds(len, "values"))
        return nullptr;
    return code(Set(model, name, len, ind.ptr(), values.ptr()));
}

// The list calls need the templates because Param has no case for const int* and would treat
// double* as one output value, not an array.
PyMethodDef kMethods[] = {
    BRIDGE_FN(VDLgetattrinfo),
    BRIDGE_FN(VDLgetnumattributes),
    BRIDGE_FN(VDLgetattrname),
    BRIDGE_FN(VDLisattravailable),
    BRIDGE_FN(VDLprefetchattr),
    BRIDGE_FN(VDLgetintattr),
    BRIDGE_FN(VDLsetintattr),
    BRIDGE_FN(VDLgetdblattr),
    BRIDGE_FN(VDLsetdblattr),
    BRIDGE_FN(VDLgetstrattr),
    BRIDGE_FN(VDLsetstrattr),
    BRIDGE_FN(VDLgetcharattrelement),
    BRIDGE_FN(VDLsetcharattrelement),
    BRIDGE_FN(VDLgetintattrelement),
    BRIDGE_FN(VDLsetintattrelement),
    BRIDGE_FN(VDLgetdblattrelement),
    BRIDGE_FN(VDLsetdblattrelement),
    BRIDGE_FN(VDLgetstrattrelement),
    BRIDGE_FN(VDLsetstrattrelement),
    BRIDGE_FASTCALL("VDLgetcharattrlist", (getList<char, VDLgetcharattrlist>)),
    BRIDGE_FASTCALL("VDLgetintattrlist", (getList<int, VDLgetintattrlist>)),
    BRIDGE_FASTCALL("VDLgetdblattrlist", (getList<double, VDLgetdblattrlist>)),
    BRIDGE_FASTCALL("VDLgetstrattrlist", (getList<const char*, VDLgetstrattrlist>)),
    BRIDGE_FASTCALL("VDLsetcharattrlist", (setList<char, VDLsetcharattrlist>)),
    BRIDGE_FASTCALL("VDLsetintattrlist", (setList<int, VDLsetintattrlist>)),
    BRIDGE_FASTCALL("VDLsetdblattrlist", (setList<double, VDLsetdblattrlist>)),
    BRIDGE_FASTCALL("VDLsetstrattrlist", (setList<const char*, VDLsetstrattrlist>)),
    {nullptr, nullptr, 0, nullptr},
};

// Must stay below kMethods: objects in one source file are initialised in order of definition.
BridgeFunctions registered(kMethods);

}  // namespace
