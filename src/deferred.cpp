// Deferred standard modules (see deferred.h).
//
// Each deferred module is the module object importlib's module_from_spec
// makes, registered in sys.modules, with a module-level __getattr__ (the
// hook a module object calls for a name its dictionary lacks).  The hook
// runs the module's code in that same object through its spec's loader, so
// every holder of the object sees the loaded module, and then takes itself
// out of the dictionary.  A reentrant lock per module makes a second
// thread wait for the first one's load, as the import system's module
// locks do; a lookup from inside the load finds the module half built, as
// during any import.
#include "deferred.h"

#include "core/pyref.h"

namespace {

const char* const kDeferred[] = {"inspect", "logging", "dis", "numbers", "glob"};

// The hook's state: [module, lock, loading].  The hook stays in the module
// while the code runs, so that another thread's lookup waits at the lock;
// it leaves once the code has run.
enum StateItem { kModule, kLock, kLoading };

PyObject* loadOnFirstUse(PyObject* state, PyObject* name) {
    // Held here: taking the hook out of the module releases the state.
    const PyRef stateHeld(Py_NewRef(state));
    PyObject* module = PyList_GET_ITEM(state, kModule);
    PyObject* lock = PyList_GET_ITEM(state, kLock);
    PyRef held(PyObject_CallMethod(lock, "acquire", nullptr));
    if (!held.p) return nullptr;
    PyObject* dict = PyModule_GetDict(module);
    PyObject* hook = PyDict_GetItemString(dict, "__getattr__");
    const bool ours = hook && PyCFunction_Check(hook) && PyCFunction_GetSelf(hook) == state;
    bool ok = true;
    if (ours && PyList_GET_ITEM(state, kLoading) == Py_True) {
        // Asked from inside the module's own code: not there yet.
        PyErr_Format(PyExc_AttributeError, "partially initialized module '%s' has no attribute '%U'",
                     PyModule_GetName(module), name);
        ok = false;
    } else if (ours) {
        PyList_SetItem(state, kLoading, Py_NewRef(Py_True));
        PyRef spec(PyObject_GetAttrString(module, "__spec__"));
        PyRef loader(spec.p ? PyObject_GetAttrString(spec.p, "loader") : nullptr);
        PyRef done(loader.p ? PyObject_CallMethod(loader.p, "exec_module", "O", module) : nullptr);
        PyList_SetItem(state, kLoading, Py_NewRef(Py_False));
        // A failed load keeps the hook and is tried again at the next
        // lookup, as a failed import is at the next import.
        ok = done.p && PyDict_DelItemString(dict, "__getattr__") == 0;
    }
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyRef released(PyObject_CallMethod(lock, "release", nullptr));
    if (type) {
        PyErr_Restore(type, value, traceback);
    } else if (!released.p) {
        return nullptr;
    }
    return ok ? PyObject_GetAttr(module, name) : nullptr;
}

PyMethodDef kHook = {"__getattr__", loadOnFirstUse, METH_O, "Loads the module at its first use."};

bool defer(PyObject* modules, PyObject* util, PyObject* newLock, const char* name) {
    if (PyDict_GetItemString(modules, name)) return true;
    PyRef spec(PyObject_CallMethod(util, "find_spec", "s", name));
    if (!spec.p || spec.p == Py_None) return spec.p != nullptr;
    PyRef module(PyObject_CallMethod(util, "module_from_spec", "O", spec.p));
    PyRef lock(module.p ? PyObject_CallNoArgs(newLock) : nullptr);
    PyRef state(lock.p ? PyList_New(3) : nullptr);
    if (!state.p) return false;
    PyList_SET_ITEM(state.p, kModule, Py_NewRef(module.p));
    PyList_SET_ITEM(state.p, kLock, lock.release());
    PyList_SET_ITEM(state.p, kLoading, Py_NewRef(Py_False));
    PyRef hook(state.p ? PyCFunction_New(&kHook, state.p) : nullptr);
    return hook.p && PyModule_AddObjectRef(module.p, "__getattr__", hook.p) == 0 &&
           PyDict_SetItemString(modules, name, module.p) == 0;
}

}  // namespace

void deferred::install() {
    PyRef util(PyImport_ImportModule("importlib.util"));
    PyRef threads(util.p ? PyImport_ImportModule("_thread") : nullptr);
    PyRef newLock(threads.p ? PyObject_GetAttrString(threads.p, "RLock") : nullptr);
    PyObject* modules = PyImport_GetModuleDict();
    for (const char* name : kDeferred)
        if (!newLock.p || !defer(modules, util.p, newLock.p, name)) break;
    PyErr_Clear();
}
