#include "core/bridge.h"

#include <vector>

#include "module.h"

namespace {

// Context pointer of a released capsule.
char g_released;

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

ModuleFunctions::ModuleFunctions(PyMethodDef* table) {
    for (PyMethodDef* m = table; m->ml_name; ++m) moduleFunctions().push_back(m);
}

PyObject* createBridge() {
    auto& functions = registeredFunctions();
    functions.push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
    g_bridgeDef.m_methods = functions.data();
    PyObject* bridge = PyModule_Create(&g_bridgeDef);
    if (bridge && addModuleFunctions(bridge) < 0) Py_CLEAR(bridge);
    return bridge;
}

bool isReleased(PyObject* obj) {
    return PyCapsule_CheckExact(obj) && PyCapsule_IsValid(obj, nullptr) && PyCapsule_GetContext(obj) == &g_released;
}

void* unwrapHandle(PyObject* obj) {
    if (obj == Py_None) return nullptr;
    if (PyCapsule_CheckExact(obj) && PyCapsule_IsValid(obj, nullptr))
        return isReleased(obj) ? nullptr : PyCapsule_GetPointer(obj, nullptr);
    // Same failure as asking for the pointer under no name, then reported
    // rather than raised: the library refuses the null handle on its own.
    if (PyCapsule_CheckExact(obj)) {
        PyErr_SetString(PyExc_ValueError, "PyCapsule_GetPointer called with incorrect name");
    } else {
        PyErr_SetString(PyExc_ValueError, "PyCapsule_GetPointer called with invalid PyCapsule object");
    }
    reportException("vordalpy.__ptr");
    return nullptr;
}

void releaseHandle(PyObject* capsule) {
    if (PyCapsule_CheckExact(capsule) && PyCapsule_IsValid(capsule, nullptr)) PyCapsule_SetContext(capsule, &g_released);
}

bool unwrapLive(PyObject* obj, void** out) {
    *out = nullptr;
    if (isReleased(obj)) {
        PyObject* text = PyUnicode_FromString("Model has already been freed");
        PyObject* zero = PyLong_FromLong(0);
        if (text && zero) raiseVordalError(zero, text);
        Py_XDECREF(text);
        Py_XDECREF(zero);
        return false;
    }
    *out = unwrapHandle(obj);
    return true;
}

PyObject* raiseVordalError(PyObject* errnum, PyObject* owner) {
    PyObject* ns = moduleNamespace();
    PyObject* type = ns ? PyDict_GetItemString(ns, "VordalError") : nullptr;
    if (!type) {
        PyErr_SetString(PyExc_RuntimeError, "VordalError is not available");
        return nullptr;
    }
    Py_INCREF(type);  // the call may run code that rebinds the name
    PyObject* error = PyObject_CallFunctionObjArgs(type, errnum, owner, nullptr);
    if (error) PyErr_SetObject(type, error);
    Py_DECREF(type);
    Py_XDECREF(error);
    return nullptr;
}

namespace {

// Prints an exception as the interpreter prints one that nothing caught:
// recorded as sys.last_type, last_value and last_traceback (and last_exc
// from 3.12 on), then written by sys.excepthook, or shown as the
// interpreter shows it when the hook is missing or fails.  Unlike
// PyErr_PrintEx, a SystemExit ends nothing.  Needs no exception set and
// leaves none.
void printException(PyObject* type, PyObject* value, PyObject* tb) {
    PyObject* traceback = tb ? tb : Py_None;
    const bool recorded = PySys_SetObject("last_type", type) == 0 && PySys_SetObject("last_value", value) == 0 &&
#if PY_VERSION_HEX >= 0x030C0000
                          PySys_SetObject("last_exc", value) == 0 &&
#endif
                          PySys_SetObject("last_traceback", traceback) == 0;
    if (!recorded) PyErr_Clear();
    PyObject* hook = PySys_GetObject("excepthook");  // borrowed
    if (hook && hook != Py_None) {
        PyObject* r = PyObject_CallFunctionObjArgs(hook, type, value, traceback, nullptr);
        if (r) {
            Py_DECREF(r);
            return;
        }
        PyObject *hookType, *hookValue, *hookTb;
        PyErr_Fetch(&hookType, &hookValue, &hookTb);
        PyErr_NormalizeException(&hookType, &hookValue, &hookTb);
        PySys_WriteStderr("Error in sys.excepthook:\n");
        if (hookValue) PyErr_Display(hookType, hookValue, hookTb);
        PySys_WriteStderr("\nOriginal exception was:\n");
        Py_XDECREF(hookType);
        Py_XDECREF(hookValue);
        Py_XDECREF(hookTb);
    } else {
        PySys_WriteStderr("sys.excepthook is missing\n");
    }
    PyErr_Display(type, value, tb);
}

// Hands the pending exception to the unraisable hook under the context
// text, which clears it.
void reportUnraisable(const char* context) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyObject* text = PyUnicode_FromString(context);
    if (!text) PyErr_Clear();
    PyErr_Restore(type, value, tb);
    PyErr_WriteUnraisable(text);  // without a text the hook gets None as the object
    Py_XDECREF(text);
}

}  // namespace

void reportException(const char* context) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    if (!type) return;
    PyErr_NormalizeException(&type, &value, &tb);
    if (value && tb) PyException_SetTraceback(value, tb);
    if (value) printException(type, value, tb);
    PyErr_Restore(type, value, tb);
    reportUnraisable(context);
}

PyObject* wrapHandle(void* p) {
    if (!p) Py_RETURN_NONE;
    return PyCapsule_New(p, nullptr, nullptr);
}
