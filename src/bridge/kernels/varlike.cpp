/*
 * Maps a variable argument to its column index: a Var goes to the index reader, anything else to a
 * Python function looked up in the module at call time.
 */
#include "varlike.h"

#include "bridge/binding.h"
#include "cached.h"
#include "expr/expr.h"

namespace varlike {

int Resolver::index(PyObject* entry) const {
    const int isVar = expr::isVar(entry);
    // A negative answer means the type test itself failed; it is passed on first, because as a
    // condition -1 would count as true.
    if (isVar < 0) return -1;
    return isVar ? vars_.index(entry) : matrixIndex(entry);
}

int Resolver::matrixIndex(PyObject* entry) const {
    PyObject* extract = expr::moduleName(cached::names().extractVarlikeCindex);
    if (!extract) {
        // An exception already raised by the lookup is kept; the NameError covers a lookup that
        // found nothing silently.
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_NameError, "name '_extract_varlike_cindex' is not defined");
        return -1;
    }
    rows::Ref index(PyObject_CallFunctionObjArgs(extract, entry, model_, nullptr));
    int j;
    return index.p && binding::toInt(index.p, &j) ? j : -1;
}

int isMVar(PyObject* o) {
    PyObject* mvar = expr::moduleName(cached::names().mvar);
    return mvar ? PyObject_IsInstance(o, mvar) : 0;
}

bool loadOptionalName(PyObject* name, rows::Ref& holder, const char** out) {
    if (name == Py_None) {
        *out = "";
        return true;
    }
    return rows::loadName(name, holder, out);
}

}  // namespace varlike
