// quicksum: sums an iterable into one new expression by in-place addition,
// so a linear sum of n terms appends n entries and copies nothing. Tuple
// dictionaries are summed over their values, matrix objects along their first
// axis by their own sum.
#include "bridge/binding.h"
#include "core/bridge.h"
#include "expr/expr.h"

using namespace expr;

namespace {

// isinstance(o, <module-level class `name`>); 0 while the module has none.
int isModuleClass(PyObject* o, PyObject* name) {
    PyObject* cls = moduleName(name);
    return cls ? PyObject_IsInstance(o, cls) : 0;
}

// quicksum(td.values()) through the module-level name.
PyObject* sumOfValues(PyObject* td) {
    PyObject* fn = moduleName(names().quicksum);
    if (!fn) {
        PyErr_SetString(PyExc_NameError, "name 'quicksum' is not defined");
        return nullptr;
    }
    Py_INCREF(fn);  // the call may rebind the name
    PyObject* values = callMethod(td, names().values);
    PyObject* sum = values ? PyObject_CallOneArg(fn, values) : nullptr;
    Py_XDECREF(values);
    Py_DECREF(fn);
    return sum;
}

// m.sum(axis=0)
PyObject* sumAlongFirstAxis(PyObject* m) {
    PyObject* zero = PyLong_FromLong(0);
    PyObject* kwnames = zero ? PyTuple_Pack(1, names().axis) : nullptr;
    PyObject* sum = nullptr;
    if (kwnames) {
        PyObject* args[] = {m, zero};
        sum = PyObject_VectorcallMethod(names().sum, args, 1 | PY_VECTORCALL_ARGUMENTS_OFFSET, kwnames);
    }
    Py_XDECREF(kwnames);
    Py_XDECREF(zero);
    return sum;
}

// sum += item; the result replaces the running sum (a QuadExpr item turns a
// linear sum into a new quadratic one, through +). A variable of the exact
// class `varClass` joins a running LinExpr directly, as its += would do.
int accumulate(PyObject*& sum, PyObject* item, PyObject* varClass) {
    if (reinterpret_cast<PyObject*>(Py_TYPE(item)) == varClass && Py_TYPE(sum) == linExprType()) {
        if (checkLin(sum) < 0) return -1;
        return appendAll({{asLin(sum)->coeffs, objects().one}, {asLin(sum)->vars, item}});
    }
    const int added = linAddFloatTerm(sum, item);
    if (added) return added < 0 ? -1 : 0;
    PyObject* next = PyNumber_InPlaceAdd(sum, item);
    if (!next) return -1;
    Py_SETREF(sum, next);
    return 0;
}

PyObject* sumItems(PyObject* items) {
    PyObject* sum = newLinExpr();
    if (!sum) return nullptr;
    PyObject* varClass = moduleName(names().var);  // held: Python code may rebind the name
    Py_XINCREF(varClass);
    int rc = 0;
    if (PyList_CheckExact(items) || PyTuple_CheckExact(items)) {
        // By position; a list may change size while Python code runs.
        for (Py_ssize_t i = 0; rc == 0 && i < PySequence_Fast_GET_SIZE(items); ++i) {
            PyObject* item = PySequence_Fast_GET_ITEM(items, i);
            Py_INCREF(item);
            rc = accumulate(sum, item, varClass);
            Py_DECREF(item);
        }
    } else {
        PyObject* it = PyObject_GetIter(items);
        rc = it ? 0 : -1;
        while (rc == 0) {
            PyObject* item = PyIter_Next(it);
            if (!item) {
                if (PyErr_Occurred()) rc = -1;
                break;
            }
            rc = accumulate(sum, item, varClass);
            Py_DECREF(item);
        }
        Py_XDECREF(it);
    }
    Py_XDECREF(varClass);
    if (rc < 0) Py_CLEAR(sum);
    return sum;
}

// A number that float() takes without running Python code.
bool isPlainNumber(PyObject* o) { return PyFloat_CheckExact(o) || PyLong_CheckExact(o); }

// The sum of coeffs[k] * values[k] over the keys k in order, skipping a key
// missing from either dictionary: what quicksum makes of those products.  A
// number times a variable of the exact class `varClass` joins as the term
// (float(number), variable), which is what the product would hold.
int sumProducts(PyObject*& sum, PyObject* keys, PyObject* coeffs, PyObject* values, PyObject* varClass) {
    PyObject* it = PyObject_GetIter(keys);
    if (!it) return -1;
    int rc = 0;
    while (rc == 0) {
        PyObject* k = PyIter_Next(it);
        if (!k) {
            if (PyErr_Occurred()) rc = -1;
            break;
        }
        PyObject* c = PyDict_GetItemWithError(coeffs, k);
        PyObject* v = c ? PyDict_GetItemWithError(values, k) : nullptr;
        Py_DECREF(k);
        if (!v) {
            if (PyErr_Occurred()) rc = -1;
            continue;
        }
        Py_INCREF(c);
        Py_INCREF(v);
        if (isPlainNumber(c) && reinterpret_cast<PyObject*>(Py_TYPE(v)) == varClass && Py_TYPE(sum) == linExprType()) {
            PyObject* f = PyNumber_Float(c);
            rc = f && checkLin(sum) == 0 ? appendAll({{asLin(sum)->coeffs, f}, {asLin(sum)->vars, v}}) : -1;
            Py_XDECREF(f);
        } else {
            PyObject* product = PyNumber_Multiply(c, v);
            rc = product ? accumulate(sum, product, varClass) : -1;
            Py_XDECREF(product);
        }
        Py_DECREF(c);
        Py_DECREF(v);
    }
    Py_DECREF(it);
    return rc;
}

// _bridge.productsum(keys, coeffs, values): tupledict.prod's sum, coeffs and
// values dictionaries whose items are read by the dictionary's own lookup;
// None while the module's quicksum is not its own, which then does the sum.
PyObject* quicksum(PyObject*, PyObject* arg);

PyObject* productSum(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("productsum", 3, n)) return nullptr;
    PyObject* current = moduleName(names().quicksum);
    if (!current || !PyCFunction_Check(current) || PyCFunction_GET_FUNCTION(current) != quicksum) Py_RETURN_NONE;
    if (!PyDict_Check(a[1]) || !PyDict_Check(a[2])) {
        PyErr_SetString(PyExc_TypeError, "productsum needs two dictionaries");
        return nullptr;
    }
    PyObject* sum = newLinExpr();
    PyObject* varClass = moduleName(names().var);
    Py_XINCREF(varClass);
    if (sum && sumProducts(sum, a[0], a[1], a[2], varClass) < 0) Py_CLEAR(sum);
    Py_XDECREF(varClass);
    return sum;
}

PyObject* quicksum(PyObject*, PyObject* arg) {
    int is = isModuleClass(arg, names().tupledict);
    if (is) return is < 0 ? nullptr : sumOfValues(arg);
    for (PyObject* matrixClass : {names().mvar, names().mlinexpr, names().mquadexpr}) {
        is = isModuleClass(arg, matrixClass);
        if (is) return is < 0 ? nullptr : sumAlongFirstAxis(arg);
    }
    return sumItems(arg);
}

PyMethodDef kFunctions[] = {
    {"quicksum", quicksum, METH_O,
     "\n  ROUTINE:\n    quicksum(list)\n\n  PURPOSE:\n    A quicker version of the Python built-in 'sum' function for building\n"
     "    Vordal expressions.\n\n  ARGUMENTS:\n    list: A list of terms.\n\n  RETURN VALUE:\n"
     "    An expression that represents the sum of the input arguments.\n\n  EXAMPLE:\n"
     "    expr = quicksum([x, y, z])\n    expr = quicksum([1.0, 2*y, 3*z*z])\n  "},
    {nullptr, nullptr, 0, nullptr},
};

ModuleFunctions registered(kFunctions);

PyMethodDef kBridgeFunctions[] = {
    BRIDGE_FASTCALL("productsum", productSum),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions bridgeRegistered(kBridgeFunctions);

}  // namespace
