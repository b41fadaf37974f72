// Both entry points may be called from a thread that does not hold the
// interpreter lock; they take it, use names the module body bound, report any
// Python error (printed, then as unraisable) and always return 0 so the
// library carries on.
#include "entry.h"

#include <Python.h>

#include <cstdint>

#include "core/bridge.h"
#include "module.h"
#include "vordal.h"

namespace {

class GilHolder {
public:
    GilHolder() : state_(PyGILState_Ensure()) {}
    ~GilHolder() { PyGILState_Release(state_); }
    GilHolder(const GilHolder&) = delete;
    GilHolder& operator=(const GilHolder&) = delete;

private:
    PyGILState_STATE state_;
};

PyObject* moduleGlobal(const char* name) {
    PyObject* ns = moduleNamespace();
    PyObject* value = ns ? PyDict_GetItemString(ns, name) : nullptr;
    if (!value) PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
    return value;
}

// Converts, prints and logs one line; false with an exception set on error.
bool deliverLogLine(const char* msg) {
    PyObject* toText = moduleGlobal("__bytestostring");
    if (!toText) return false;
    PyObject* raw = PyBytes_FromString(msg);
    if (!raw) return false;
    PyObject* line = PyObject_CallOneArg(toText, raw);
    Py_DECREF(raw);
    if (!line) return false;

    bool ok = false;
    PyObject* sys = moduleGlobal("sys");
    PyObject* out = sys ? PyObject_GetAttrString(sys, "stdout") : nullptr;
    if (!out) {
        Py_DECREF(line);
        return false;
    }
    PyObject* logging = nullptr;
    PyObject* logger = nullptr;
    PyObject* stripped = nullptr;
    PyObject* r = nullptr;
    do {
        r = PyObject_CallMethod(out, "write", "O", line);
        if (!r) break;
        Py_DECREF(r);
        r = PyObject_CallMethod(out, "flush", nullptr);
        if (!r) break;
        Py_CLEAR(r);
        if (PyUnicode_Check(line) && PyUnicode_GET_LENGTH(line) > 0 &&
            PyUnicode_READ_CHAR(line, PyUnicode_GET_LENGTH(line) - 1) == '\n') {
            stripped = PyUnicode_Substring(line, 0, PyUnicode_GET_LENGTH(line) - 1);
        } else {
            stripped = line;
            Py_INCREF(stripped);
        }
        if (!stripped) break;
        logging = moduleGlobal("logging");
        if (!logging) break;
        logger = PyObject_CallMethod(logging, "getLogger", "s", "vordalpy");
        if (!logger) break;
        r = PyObject_CallMethod(logger, "info", "O", stripped);
        if (!r) break;
        Py_CLEAR(r);
        ok = true;
    } while (false);
    Py_XDECREF(logger);
    Py_XDECREF(stripped);
    Py_DECREF(out);
    Py_DECREF(line);
    return ok;
}

bool deliverCallback(void* model, void* cbdata, int where) {
    PyObject* modelmap = moduleGlobal("__modelmap");
    if (!modelmap) return false;
    // The key as _bridge.handlekey forms it: the address as a signed number.
    PyObject* key = PyLong_FromLongLong(static_cast<long long>(reinterpret_cast<intptr_t>(model)));
    if (!key) return false;
    PyObject* pymodel = PyDict_GetItemWithError(modelmap, key);  // borrowed
    Py_DECREF(key);
    // None marks a model whose solve has ended: its events are ignored too.
    if (!pymodel || pymodel == Py_None) return !PyErr_Occurred();
    Py_INCREF(pymodel);
    bool ok = false;
    PyObject* callback = PyObject_GetAttrString(pymodel, "_callback");
    PyObject* data = callback ? wrapHandle(cbdata) : nullptr;
    if (data) {
        PyObject* r = PyObject_CallMethod(callback, "callback", "OOi", pymodel, data, where);
        ok = r != nullptr;
        Py_XDECREF(r);
    }
    Py_XDECREF(data);
    Py_XDECREF(callback);
    Py_DECREF(pymodel);
    return ok;
}

}  // namespace

extern "C" int logcallbackstub(char* msg, void* /*usrdata*/) {
    GilHolder gil;
    if (!deliverLogLine(msg ? msg : "")) reportException("vordalpy.logcallbackstub");
    return 0;
}

extern "C" int callbackstub(void* model, void* cbdata, int where, void* /*usrdata*/) {
    GilHolder gil;
    if (!deliverCallback(model, cbdata, where)) {
        // The interpreter's own signal handler is not in charge during a
        // solve: a KeyboardInterrupt raised in the callback stops the solve
        // as Ctrl-C does.
        if (PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) VDLterminate(static_cast<VDLmodel*>(model));
        reportException("vordalpy.callbackstub");
    }
    return 0;
}
