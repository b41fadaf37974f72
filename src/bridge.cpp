/*
 * Builds the Python extension module from method tables that BridgeFunctions and ModuleFunctions
 * objects register as they are constructed, and converts library handles to and from capsules.
 * Registration must be finished before createBridge runs, because the module definition then
 * points straight into the vector's storage. Handle errors are printed and cleared instead of
 * being raised.
 */
#include "bridge.h"

#include <vector>

namespace {

// A function-local static exists from its first use, so registering constructors may run in any
// order.
std::vector<PyMethodDef>& registeredFunctions() {
    static std::vector<PyMethodDef> functions;
    return functions;
}

std::vector<PyMethodDef*>& moduleFunctions() {
    static std::vector<PyMethodDef*> functions;
    return functions;
}

// Adds the module functions to the bridge as built-ins of "vordalpy".
int addModuleFunctions(PyObject* bridge) {
    PyObject* moduleName = PyUnicode_FromString("vordalpy");
    if (!moduleName) return -1;
    int rc = 0;
    for (PyMethodDef* def : moduleFunctions()) {
        PyObject* fn = PyCFunction_NewEx(def, nullptr, moduleName);
        // PyModule_AddObject takes over the reference only on success, so on failure fn is still
        // ours to release.
        if (!fn || PyModule_AddObject(bridge, def->ml_name, fn) < 0) {
            Py_XDECREF(fn);
            rc = -1;
            break;
        }
    }
    Py_DECREF(moduleName);
    return rc;
}

PyModuleDef g_bridgeDef = {PyModuleDef_HEAD_INIT, "vordalpy._bridge", nullptr, -1, nullptr};

}  // namespace

BridgeFunctions::BridgeFunctions(PyMethodDef* table) {
    for (PyMethodDef* m = table; m->ml_name; ++m) registeredFunctions().push_back(*m);
}

// Keeps pointers into the table, unlike BridgeFunctions, which copies the entries: the table must
// outlive the function objects made from it.
ModuleFunctions::ModuleFunctions(PyMethodDef* table) {
    for (PyMethodDef* m = table; m->ml_name; ++m) moduleFunctions().push_back(m);
}

PyObject* createBridge() {
    auto& functions = registeredFunctions();
    // The null entry ends the table for Python; functions pushed after it would not be seen.
    functions.push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
    g_bridgeDef.m_methods = functions.data();
    PyObject* bridge = PyModule_Create(&g_bridgeDef);
    if (bridge && addModuleFunctions(bridge) < 0) Py_CLEAR(bridge);
    return bridge;
}

// None gives null without an error. Only capsules with no name, as wrapHandle makes them, are
// unwrapped.
void* unwrapHandle(PyObject* obj) {
    if (obj == Py_None) return nullptr;
    if (PyCapsule_CheckExact(obj) && PyCapsule_IsValid(obj, nullptr)) return PyCapsule_GetPointer(obj, nullptr);
    // Same failure as asking for the pointer under no name, then reported
    // rather than raised: the library refuses the null handle on its own.
    if (PyCapsule_CheckExact(obj)) {
        PyErr_SetString(PyExc_ValueError, "PyCapsule_GetPointer called with incorrect name");
    } else {
        PyErr_SetString(PyExc_ValueError, "PyCapsule_GetPointer called with invalid PyCapsule object");
    }
    reportUnraisable("vordalpy.__ptr");
    return nullptr;
}

void reportUnraisable(const char* context) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    // PyErr_Restore consumes one reference to each object and is called twice, since printing
    // clears the error before it is reported as unraisable.
    Py_XINCREF(type);
    Py_XINCREF(value);
    Py_XINCREF(tb);
    PyErr_Restore(type, value, tb);
    PyErr_PrintEx(1);
    PyErr_Restore(type, value, tb);
    PyObject* text = PyUnicode_FromString(context);
    if (!text) PyErr_Clear();
    PyErr_WriteUnraisable(text);
    Py_XDECREF(text);
}

PyObject* wrapHandle(void* p) {
    if (!p) Py_RETURN_NONE;
    // Without a destructor, dropping the capsule does not free the handle.
    return PyCapsule_New(p, nullptr, nullptr);
}
