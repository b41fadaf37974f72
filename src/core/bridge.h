// The private bridge: the object the source blocks call to reach the library.
// Each file of bridge/capi and bridge/kernels registers its functions with a
// BridgeFunctions object at static-initialisation time; start-up collects
// them all into one module object that the blocks see as `_bridge`.
#pragma once
#include <Python.h>

// Registers a null-terminated method table.
struct BridgeFunctions {
    explicit BridgeFunctions(PyMethodDef* table);
};

// Registers a null-terminated table of module-level functions implemented
// natively (the table must outlive the process). The bridge offers each as a
// built-in function of the module itself, with `__module__` "vordalpy" and no
// `__self__`, so that a block binds it under its public name, e.g.
// `quicksum = _bridge.quicksum`.
struct ModuleFunctions {
    explicit ModuleFunctions(PyMethodDef* table);
};

// The bridge module object (new reference), or null with an exception set.
PyObject* createBridge();

// Capsule to library pointer, as every call site does before a library call:
// None gives null; anything but an unnamed capsule is reported (as
// reportException does, under "vordalpy.__ptr") and gives null.  Never
// raises.
void* unwrapHandle(PyObject* obj);

// Reports the pending exception without raising it, and clears it: prints
// it as the interpreter prints an uncaught exception (sys.excepthook, with
// sys.last_value and its kin set), then hands it to the unraisable hook
// under the context text.  Every kind, SystemExit and KeyboardInterrupt
// included, is reported so and ends nothing.
void reportException(const char* context);

// Library pointer to capsule: null gives None; no name, no destructor.
PyObject* wrapHandle(void* p);

// Liveness of capsules.  A model's capsule is shared by the model, its
// element and matrix handles; once the library model is freed, the capsule
// (and that of the model's environment copy) is marked released, so that
// nothing reaches the freed object through any of them.  unwrapHandle gives
// null for a released capsule; unwrapLive raises
// VordalError(0, "Model has already been freed") instead.
void releaseHandle(PyObject* capsule);
bool unwrapLive(PyObject* obj, void** out);

// Raises VordalError(errno, owner) of the module namespace; returns null.
PyObject* raiseVordalError(PyObject* errnum, PyObject* owner);

// False with VordalError(VDL_ERROR_OPTIMIZATION_IN_PROGRESS) set when the
// model behind the capsule is marked busy by a running solve; see
// core/busy.cpp.
bool checkModelIdle(PyObject* cmodel);
