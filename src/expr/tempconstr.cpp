// Making pending constraints (TempConstr) from the native operators.
//
// TempConstr is a Python class whose constructor stores its three operands,
// after bringing a comparison with a matrix operand into the form
// (left - right, sense, 0.0).  Operands of the plain scalar kinds need no
// such step, and for them the object is made here directly, with the same
// three entries stored in the same order, sparing the interpreter's call of
// the constructor on every row of a model.  This holds only while the
// module's TempConstr is the class the module made and its constructor is
// the one it defined; otherwise the class is called as usual.
#include "expr/expr.h"

using namespace expr;

namespace {

PyObject* g_class = nullptr;  // strong: the module's own TempConstr
PyObject* g_init = nullptr;   // strong: its own __init__

bool isOwnClass(PyObject* cls) {
    if (cls != g_class || !g_init) return false;
    PyObject* dict = reinterpret_cast<PyTypeObject*>(cls)->tp_dict;
    return dict && PyDict_GetItemWithError(dict, names().init) == g_init;
}

// Exactly one of the scalar expression types, a variable, or a Python number:
// nothing the constructor would rewrite.
bool isPlainOperand(PyObject* o, PyObject* var) {
    PyTypeObject* t = Py_TYPE(o);
    return t == linExprType() || t == quadExprType() || t == &PyFloat_Type || t == &PyLong_Type ||
           reinterpret_cast<PyObject*>(t) == var;
}

PyObject* makeDirectly(PyObject* cls, PyObject* lhs, PyObject* sense, PyObject* rhs) {
    const cached::Names& n = names();
    auto* type = reinterpret_cast<PyTypeObject*>(cls);
    PyObject* constraint = type->tp_new(type, objects().emptyTuple, nullptr);
    const std::pair<PyObject*, PyObject*> fields[] = {{n.lhs, lhs}, {n.sense, sense}, {n.rhs, rhs}};
    for (const auto& [name, value] : fields) {
        if (constraint && PyObject_GenericSetAttr(constraint, name, value) < 0) Py_CLEAR(constraint);
    }
    return constraint;
}

}  // namespace

int expr::recordTempConstr(PyObject* cls) {
    if (!PyType_Check(cls)) return 0;
    PyObject* init = PyDict_GetItemString(reinterpret_cast<PyTypeObject*>(cls)->tp_dict, "__init__");
    Py_XSETREF(g_class, Py_NewRef(cls));
    Py_XSETREF(g_init, Py_XNewRef(init));
    return 0;
}

PyObject* expr::newTempConstr(PyObject* cls, PyObject* lhs, PyObject* sense, PyObject* rhs) {
    PyObject* var = moduleName(names().var);
    if (isOwnClass(cls) && isPlainOperand(lhs, var) && isPlainOperand(rhs, var))
        return makeDirectly(cls, lhs, sense, rhs);
    if (PyErr_Occurred()) return nullptr;
    PyObject* args[] = {lhs, sense, rhs};
    return PyObject_Vectorcall(cls, args, 3, nullptr);
}
