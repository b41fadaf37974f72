// Module start-up: the create and execute steps of multi-phase
// initialisation, the block runner and the module tail.
#include "module.h"

#include <frameobject.h>
#include <marshal.h>

#include <string>

#include "blocks.h"
#include "core/bridge.h"
#include "deferred.h"
#include "builtinfunc.h"
#include "cached.h"
#include "entry.h"
#include "expr/expr.h"

namespace {

// Set when execution starts, not at creation, and dropped again if execution fails, so non-null
// means the body is running or has finished.
PyObject* g_module = nullptr;     // the one module object of the process
PyObject* g_namespace = nullptr;  // its __dict__ (borrowed from g_module)
// -1 until the first create step. It is not reset when an import fails, so a retry must come from
// the same interpreter.
int64_t g_interpreter = -1;       // ID of the interpreter that created it
// Kept across all blocks. It holds the functions as keys, so none is freed and its address taken
// by another while the map is in use.
PyObject* g_converted = nullptr;  // Python function -> its built-in wrapper

// Where the failing statement of the execute step lives, for the
// "init vordalpy" traceback entry.
struct FailurePoint {
    std::string file = "vordalpy";
    int line = 0;
};

// ---------------------------------------------------------------- create --

PyObject* createModule(PyObject* spec, PyModuleDef*) {
    const int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (current == -1) return nullptr;
    if (g_interpreter == -1) {
        g_interpreter = current;
    } else if (g_interpreter != current) {
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded into one interpreter per process.");
        return nullptr;
    }
    // A repeated import gets the same object with a new reference; executeModule then recognises
    // it and does not run the body twice.
    if (g_module) {
        Py_INCREF(g_module);
        return g_module;
    }
    PyObject* name = PyObject_GetAttrString(spec, "name");
    if (!name) return nullptr;
    PyObject* module = PyModule_NewObject(name);
    Py_DECREF(name);
    if (!module) return nullptr;
    PyObject* ns = PyModule_GetDict(module);
    // A None search location means the module is not a package, and a __path__ entry would make it
    // look like one, so only that None is left out; the other attributes are stored even when
    // None.
    static const struct {
        const char* specAttr;
        const char* moduleAttr;
        bool skipNone;
    } kCopied[] = {
        {"loader", "__loader__", false},
        {"origin", "__file__", false},
        {"parent", "__package__", false},
        {"submodule_search_locations", "__path__", true},
    };
    for (const auto& c : kCopied) {
        PyObject* value = PyObject_GetAttrString(spec, c.specAttr);
        if (!value) {
            // A spec may lack an attribute, and the module then goes without that entry. Any other
            // error ends the import.
            if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
                PyErr_Clear();
                continue;
            }
            Py_DECREF(module);
            return nullptr;
        }
        int rc = (c.skipNone && value == Py_None) ? 0 : PyDict_SetItemString(ns, c.moduleAttr, value);
        Py_DECREF(value);
        if (rc < 0) {
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

// --------------------------------------------------------------- execute --

int publishEntryPoints() {
    PyObject* capi = PyDict_GetItemString(g_namespace, "__capi__");
    if (!capi) {
        capi = PyDict_New();
        if (!capi || PyDict_SetItemString(g_namespace, "__capi__", capi) < 0) {
            Py_XDECREF(capi);
            return -1;
        }
        // The namespace now keeps the dictionary alive, so capi is a borrowed reference on both
        // paths from here on.
        Py_DECREF(capi);
    }
    const struct {
        const char* name;
        void* fn;
        const char* signature;
    } kEntries[] = {
        {"callbackstub", reinterpret_cast<void*>(&callbackstub), kCallbackStubSignature},
        {"logcallbackstub", reinterpret_cast<void*>(&logcallbackstub), kLogCallbackStubSignature},
    };
    for (const auto& e : kEntries) {
        // The signature serves as the capsule's name: a reader must pass an equal string to get
        // the pointer out. The capsule keeps the pointer to that string without copying it, so the
        // string must outlive the capsule.
        PyObject* capsule = PyCapsule_New(e.fn, e.signature, nullptr);
        if (!capsule) return -1;
        int rc = PyDict_SetItemString(capi, e.name, capsule);
        Py_DECREF(capsule);
        if (rc < 0) return -1;
    }
    return 0;
}

// Moves the type's own pickle methods to __reduce__ and __setstate__, unless
// it defines __getstate__ itself.
int setUpPickling(PyTypeObject* type) {
    static const char* kOwnReduce = "__reduce_vdl__";
    static const char* kOwnSetState = "__setstate_vdl__";
    PyObject* dict = type->tp_dict;
    // Looks in the type's own dictionary only, so an inherited __getstate__ does not count.
    if (PyDict_GetItemString(dict, "__getstate__")) return 0;
    PyObject* reduce = PyDict_GetItemString(dict, kOwnReduce);
    PyObject* setstate = PyDict_GetItemString(dict, kOwnSetState);
    // With neither method there is nothing to move. With just one, the next test fails without an
    // exception set, and the RuntimeError below reports it.
    if (!reduce && !setstate) return 0;
    if (!reduce || !setstate || PyDict_SetItemString(dict, "__reduce__", reduce) < 0 ||
        PyDict_SetItemString(dict, "__setstate__", setstate) < 0 || PyDict_DelItemString(dict, kOwnReduce) < 0 ||
        PyDict_DelItemString(dict, kOwnSetState) < 0) {
        // Ordinary errors are replaced by the RuntimeError, while exceptions outside Exception,
        // such as KeyboardInterrupt, pass through unchanged.
        if (!PyErr_Occurred() || PyErr_ExceptionMatches(PyExc_Exception)) {
            PyErr_Clear();
            PyErr_Format(PyExc_RuntimeError, "Unable to initialize pickling for %s", type->tp_name);
        }
        return -1;
    }
    // The dictionary was edited directly, so cached method lookups must be invalidated by hand.
    PyType_Modified(type);
    return 0;
}

int bindExpressionTypes() {
    // Must come first: the types get the dictionary that setUpPickling edits when they are
    // readied.
    if (readyExpressionTypes() < 0) return -1;
    const struct {
        const char* name;
        PyTypeObject* type;
    } kTypes[] = {{"LinExpr", linExprType()}, {"QuadExpr", quadExprType()}};
    for (const auto& t : kTypes) {
        if (PyDict_SetItemString(g_namespace, t.name, reinterpret_cast<PyObject*>(t.type)) < 0) return -1;
        if (setUpPickling(t.type) < 0) return -1;
    }
    return 0;
}

// Replaces every module-level Python function that a block just bound by a
// built-in function forwarding to it; an alias gets the same wrapper.
int convertModuleFunctions(PyObject* moduleName) {
    // A list copy of the items, because the loop stores into the namespace. It also keeps each
    // function alive after its name is rebound.
    PyObject* items = PyDict_Items(g_namespace);
    if (!items) return -1;
    int rc = 0;
    for (Py_ssize_t i = 0; rc == 0 && i < PyList_GET_SIZE(items); ++i) {
        PyObject* key = PyTuple_GET_ITEM(PyList_GET_ITEM(items, i), 0);
        PyObject* value = PyTuple_GET_ITEM(PyList_GET_ITEM(items, i), 1);
        // Functions imported from elsewhere have other globals and stay as they are.
        if (!PyFunction_Check(value) || PyFunction_GET_GLOBALS(value) != g_namespace) continue;
        auto* fn = reinterpret_cast<PyFunctionObject*>(value);
        // Leaves out functions defined inside a class or another function: a method f of C has the
        // qualified name C.f, which differs from f.
        if (PyUnicode_Compare(fn->func_qualname, fn->func_name) != 0) continue;
        // A hit means another name, in this block or an earlier one, was already bound to this
        // function. The lookup gives a borrowed reference, hence the increment, so both paths own
        // one at the release below.
        PyObject* wrapper = PyDict_GetItemWithError(g_converted, value);
        if (wrapper) {
            Py_INCREF(wrapper);
        } else if (PyErr_Occurred()) {
            rc = -1;
            break;
        } else {
            wrapper = makeBuiltinFunction(value, moduleName);
            if (!wrapper || PyDict_SetItem(g_converted, value, wrapper) < 0) {
                Py_XDECREF(wrapper);
                rc = -1;
                break;
            }
        }
        rc = PyDict_SetItem(g_namespace, key, wrapper);
        Py_DECREF(wrapper);
    }
    Py_DECREF(items);
    return rc;
}

// Sets the raised exception aside while more Python calls are made and
// raises it again when it goes out of scope; anything those calls raised is
// dropped.  (PyErr_Fetch is deprecated from 3.12 on.)
class HeldException {
public:
    HeldException() {
#if PY_VERSION_HEX >= 0x030C0000
        exc_ = PyErr_GetRaisedException();
#else
        PyErr_Fetch(&type_, &exc_, &tb_);
#endif
    }
    ~HeldException() {
        // Drops whatever was raised in the meantime, so that only the held exception is current
        // afterwards.
        PyErr_Clear();
#if PY_VERSION_HEX >= 0x030C0000
        PyErr_SetRaisedException(exc_);
#else
        PyErr_Restore(type_, exc_, tb_);
#endif
    }
    HeldException(const HeldException&) = delete;
    HeldException& operator=(const HeldException&) = delete;

    // The exception's traceback (a new reference), or null.
    PyObject* traceback() const {
#if PY_VERSION_HEX >= 0x030C0000
        return exc_ ? PyException_GetTraceback(exc_) : nullptr;
#else
        Py_XINCREF(tb_);
        return tb_;
#endif
    }

private:
#if PY_VERSION_HEX < 0x030C0000
    PyObject* type_ = nullptr;
    PyObject* tb_ = nullptr;
#endif
    PyObject* exc_ = nullptr;
};

// Records the innermost frame of the failing block for the traceback entry.
void locateFailure(const VdlBlock& block, FailurePoint& where) {
    where.file = std::string("vordalpy/") + block.stem + ".py";
    where.line = 0;
    // The attribute reads below must not run with an exception pending. The line was reset to 0
    // beforehand, and stays so if no frame matches.
    HeldException held;
    PyObject* tb = held.traceback();
    for (auto* t = reinterpret_cast<PyTracebackObject*>(tb); t; t = t->tb_next) {
        PyCodeObject* code = PyFrame_GetCode(t->tb_frame);
        // Frames of other files, such as a library the block called, are passed over, so the entry
        // names the deepest line within the block itself.
        const bool inBlock = PyUnicode_CompareWithASCIIString(code->co_filename, where.file.c_str()) == 0;
        Py_DECREF(code);
        if (!inBlock) continue;
        // The line number field may be computed lazily; ask the object.
        PyObject* line = PyObject_GetAttrString(reinterpret_cast<PyObject*>(t), "tb_lineno");
        if (line) {
            where.line = static_cast<int>(PyLong_AsLong(line));
            Py_DECREF(line);
        }
        PyErr_Clear();
    }
    Py_XDECREF(tb);
}

// Adds the entry "init vordalpy" at the failure point to the traceback of
// the raised exception: a frame of an empty code object placed there.
void addInitTracebackEntry(const FailurePoint& where) {
    // Declared outside the inner scope, whose end restores the exception: PyTraceBack_Here extends
    // the traceback of the current exception, so it has to run after that.
    PyFrameObject* frame = nullptr;
    {
        HeldException held;
        PyObject* globals = PyDict_New();
        PyCodeObject* code = globals ? PyCode_NewEmpty(where.file.c_str(), "init vordalpy", where.line) : nullptr;
        if (code) frame = PyFrame_New(PyThreadState_Get(), code, globals, nullptr);
        Py_XDECREF(code);
        Py_XDECREF(globals);
    }
    if (!frame) return;  // the exception goes on without the entry
    PyTraceBack_Here(frame);
    Py_DECREF(frame);
}

int runBlocks(PyObject* moduleName, FailurePoint& where) {
    for (size_t i = 0; i < kVdlBlockCount; ++i) {
        const VdlBlock& block = kVdlBlocks[i];
        where.file = std::string("vordalpy/") + block.stem + ".py";
        where.line = 0;
        PyObject* code =
            PyMarshal_ReadObjectFromString(reinterpret_cast<const char*>(block.data), static_cast<Py_ssize_t>(block.size));
        if (!code) return -1;
        // One dictionary serves as globals and locals, so top-level names of each block become
        // module attributes that later blocks can use.
        PyObject* result = PyEval_EvalCode(code, g_namespace, g_namespace);
        Py_DECREF(code);
        if (!result) {
            locateFailure(block, where);
            return -1;
        }
        Py_DECREF(result);
        if (convertModuleFunctions(moduleName) < 0) return -1;
    }
    return 0;
}

int runTail(PyObject* moduleName) {
    // The blocks bind both classes, so this can run only after them. The references are borrowed
    // from the namespace.
    PyObject* var = PyDict_GetItemString(g_namespace, "Var");
    PyObject* tempConstr = PyDict_GetItemString(g_namespace, "TempConstr");
    if (!var || !tempConstr || expr::installVarOperators(var) < 0 || expr::recordTempConstr(tempConstr) < 0) {
        // An exception already raised, such as the TypeError for a Var that is not a class, is
        // kept.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "the module body bound no Var or TempConstr class");
        return -1;
    }
    for (PyMethodDef* def : {linExprReconstructorDef(), quadExprReconstructorDef()}) {
        PyObject* fn = PyCFunction_NewEx(def, nullptr, moduleName);
        if (!fn) return -1;
        int rc = PyDict_SetItemString(g_namespace, def->ml_name, fn);
        Py_DECREF(fn);
        if (rc < 0) return -1;
    }
    PyObject* test = PyDict_New();
    if (!test) return -1;
    int rc = PyDict_SetItemString(g_namespace, "__test__", test);
    Py_DECREF(test);
    return rc;
}

int executeBody(PyObject* module, FailurePoint& where) {
    // Set before anything else so that moduleNamespace() works for the code called below. On
    // failure executeModule undoes it.
    g_module = module;
    Py_INCREF(g_module);
    g_namespace = PyModule_GetDict(module);
    if (!g_converted && !(g_converted = PyDict_New())) return -1;
    PyObject* builtins = PyImport_ImportModule("builtins");
    if (!builtins) return -1;
    int rc = PyDict_SetItemString(g_namespace, "__builtins__", builtins);
    Py_DECREF(builtins);
    if (rc < 0) return -1;

    PyObject* modules = PyImport_GetModuleDict();
    // An entry already present under this name is left alone, whatever object it holds.
    PyObject* existing = PyDict_GetItemString(modules, "vordalpy");
    if (!existing && PyDict_SetItemString(modules, "vordalpy", module) < 0) return -1;

    if (cached::build() < 0 || publishEntryPoints() < 0) return -1;
    if (bindExpressionTypes() < 0) return -1;

    // Bound before the blocks run, since their code looks up its globals in this namespace.
    PyObject* bridge = createBridge();
    if (!bridge) return -1;
    rc = PyDict_SetItemString(g_namespace, "_bridge", bridge);
    Py_DECREF(bridge);
    if (rc < 0) return -1;

    deferred::install();
    PyObject* moduleName = PyUnicode_FromString("vordalpy");
    if (!moduleName) return -1;
    rc = runBlocks(moduleName, where);
    if (rc == 0) rc = runTail(moduleName);
    Py_DECREF(moduleName);
    return rc;
}

int executeModule(PyObject* module) {
    if (g_module) {
        if (g_module == module) return 0;
        PyErr_SetString(PyExc_RuntimeError,
                        "Module 'vordalpy' has already been imported. Re-initialisation is not supported.");
        return -1;
    }
    FailurePoint where;
    if (executeBody(module, where) == 0) return 0;
    if (g_module) {
        if (g_namespace) addInitTracebackEntry(where);
        // The namespace pointer is borrowed from the module, so both go together. With g_module
        // null again, a later import creates a new module and runs the body afresh.
        Py_CLEAR(g_module);
        g_namespace = nullptr;
    } else if (!PyErr_Occurred()) {
        PyErr_SetString(PyExc_ImportError, "init vordalpy");
    }
    return -1;
}

PyModuleDef_Slot g_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(&createModule)},
    {Py_mod_exec, reinterpret_cast<void*>(&executeModule)},
    {0, nullptr},
};

// Size 0 means no per-module state, as the state is in the globals above; multi-phase
// initialisation does not accept a negative size.
PyModuleDef g_moduleDef = {
    PyModuleDef_HEAD_INIT, "vordalpy", nullptr, 0, nullptr, g_slots, nullptr, nullptr, nullptr,
};

}  // namespace

// Borrowed, and null before execution starts and after it has failed.
PyObject* moduleNamespace() { return g_namespace; }

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_vordalpy() {
    // Returns the definition, not a module; the import system then calls the create and execute
    // slots.
    return PyModuleDef_Init(&g_moduleDef);
}
