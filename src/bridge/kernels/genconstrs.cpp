// Bridge kernels of the general-constraint adders whose operands can be
// many: the variable list of MAX, MIN, AND, OR and NORM and the linear row
// of an indicator.  Each resolves its operands in one pass and calls the
// library once; nothing reaches the library when an operand is refused.
//
//   _bridge.addgenlist(model, kind, name, resvar, vars, param) -> None
//       kind: GENCONSTR_MAX, _MIN, _AND, _OR or _NORM of VDL; resvar: the
//       column of the result variable; vars: an object with a length whose
//       entries are Var or MVar handles and, for MAX and MIN, numbers folded
//       into the constant by maximum or minimum; param: the constant of MAX
//       and MIN (None: minus or plus INFINITY), unused by AND and OR, the
//       norm's `which` for NORM
//   _bridge.addgenabs(model, name, resvar, argvar) -> None
//       resvar, argvar: the columns of the result and argument variables
//   _bridge.addindicator(model, name, binvar, binval, expr, sense, rhs) -> None
//       binvar: the column of the antecedent; binval: its trigger value;
//       expr: a LinExpr whose terms form the row (its constant is the
//       caller's business); sense: its first character is sent
// Names are texts, bytes or None (unnamed).  A library refusal raises
// VordalError(code, model).
#include "bridge/binding.h"
#include "bridge/kernels/buildtext.h"
#include "expr/expr.h"
#include "bridge/kernels/rows.h"
#include "bridge/kernels/varlike.h"

namespace {

using rows::IndexReader;
using rows::Target;
using rows::Terms;

// The kind codes of VDL.GENCONSTR_*.
enum Kind { kMax = 0, kMin = 1, kAnd = 3, kOr = 4, kNorm = 5 };

using rows::Ref;
using varlike::loadOptionalName;

// Resolves the entries of an operand list: variables to their columns,
// numbers (where the kind folds them) into the constant.
class Operands {
public:
    Operands(const Target& t, int fold) : vars_(t), fold_(fold) {}

    bool read(PyObject* list, std::vector<int>& out, double& constant) {
        if (!vars_.ready()) return false;
        const Py_ssize_t n = PyObject_Length(list);
        if (n < 0) return false;
        out.reserve(static_cast<size_t>(n));
        Ref it(PyObject_GetIter(list));
        if (!it.p) return false;
        while (PyObject* item = PyIter_Next(it.p)) {
            Ref entry(item);
            if (!take(entry.p, out, constant)) return false;
        }
        return !PyErr_Occurred();
    }

private:
    bool take(PyObject* entry, std::vector<int>& out, double& constant) {
        const int isVar = expr::isVar(entry);
        if (isVar < 0) return false;
        const int isMVar = isVar ? 0 : varlike::isMVar(entry);
        if (isMVar < 0) return false;
        if (isVar || isMVar) return push(vars_.index(entry), out);
        if (fold_ != 0) {
            Ref number(PyNumber_Float(entry));
            if (number.p) {
                const double x = PyFloat_AS_DOUBLE(number.p);
                // A NaN compares false both ways and never replaces the constant.
                if (fold_ > 0 ? x > constant : x < constant) constant = x;
                return true;
            }
            PyErr_Clear();
        }
        expr::invalidArgument("Invalid data in vars array");
        return false;
    }

    static bool push(int j, std::vector<int>& out) {
        if (j < 0) return false;
        out.push_back(j);
        return true;
    }

    varlike::Resolver vars_;
    int fold_;
};

int foldOf(int kind) { return kind == kMax ? 1 : kind == kMin ? -1 : 0; }

PyObject* addGenListChecked(PyObject* const* a) {
    Target t;
    int kind, resvar;
    if (!t.load(a[0]) || !binding::toInt(a[1], &kind) || !binding::toInt(a[3], &resvar)) return nullptr;
    if (kind != kMax && kind != kMin && kind != kAnd && kind != kOr && kind != kNorm)
        return expr::invalidArgument("Unknown general constraint kind for a variable list");
    // The constant is read before the list, the norm's choice after the name.
    double param = 0.0;
    if (kind == kMax || kind == kMin) {
        if (a[5] == Py_None)
            param = kind == kMax ? -VDL_INFINITY : VDL_INFINITY;
        else if (!rows::doubleValue(a[5], &param))
            return nullptr;
    }
    std::vector<int> vars;
    Operands operands(t, foldOf(kind));
    if (!operands.read(a[4], vars, param)) return nullptr;
    Ref nameHolder;
    const char* name;
    if (!loadOptionalName(a[2], nameHolder, &name)) return nullptr;
    if (kind == kNorm && !rows::doubleValue(a[5], &param)) return nullptr;
    const int n = static_cast<int>(vars.size());
    int rc;
    switch (kind) {
    case kMax: rc = VDLaddgenconstrMax(t.model, name, resvar, n, vars.data(), param); break;
    case kMin: rc = VDLaddgenconstrMin(t.model, name, resvar, n, vars.data(), param); break;
    case kAnd: rc = VDLaddgenconstrAnd(t.model, name, resvar, n, vars.data()); break;
    case kOr: rc = VDLaddgenconstrOr(t.model, name, resvar, n, vars.data()); break;
    default: rc = VDLaddgenconstrNorm(t.model, name, resvar, n, vars.data(), param); break;
    }
    if (!t.check(rc)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* addGenList(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addgenlist", 6, n)) return nullptr;
    return rows::guarded([&] { return addGenListChecked(a); });
}

PyObject* addGenAbs(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addgenabs", 4, n)) return nullptr;
    Target t;
    int resvar, argvar;
    Ref nameHolder;
    const char* name;
    if (!t.load(a[0]) || !binding::toInt(a[2], &resvar) || !binding::toInt(a[3], &argvar) ||
        !loadOptionalName(a[1], nameHolder, &name) || !t.check(VDLaddgenconstrAbs(t.model, name, resvar, argvar)))
        return nullptr;
    Py_RETURN_NONE;
}

// The trigger value as a C int, through the object's integer value (1.0
// gives 1).  A number with a fractional part is refused: truncating it
// would trigger on a value the caller did not write.
bool triggerValue(PyObject* o, int* out) {
    if (!binding::toInt(o, out)) return false;
    if (PyLong_Check(o)) return true;
    Ref whole(PyLong_FromLong(*out));
    const int same = whole.p ? PyObject_RichCompareBool(o, whole.p, Py_EQ) : -1;
    if (same < 0) return false;
    if (!same) expr::raiseVordalObj(VDL_ERROR_INVALID_ARGUMENT,
                                    PyUnicode_FromFormat("Invalid indicator value %R (use 0 or 1)", o));
    return same == 1;
}

PyObject* addIndicatorChecked(PyObject* const* a) {
    Target t;
    int binvar, binval;
    if (!t.load(a[0]) || !binding::toInt(a[2], &binvar) || !triggerValue(a[3], &binval)) return nullptr;
    LinExprObject* e = expr::flatLinExpr(a[4]);
    if (!e) return nullptr;
    IndexReader vars(t.cmodel, rows::Element::Var);
    Terms terms;
    if (!vars.ready() || !rows::appendLinear(vars, e, 1.0, terms)) return nullptr;
    char sense;
    double rhs;
    Ref nameHolder;
    const char* name;
    if (!buildtext::firstCharCode(a[5], &sense) || !rows::doubleValue(a[6], &rhs) ||
        !loadOptionalName(a[1], nameHolder, &name))
        return nullptr;
    rows::clean(terms);
    if (!t.check(VDLaddgenconstrIndicator(t.model, name, binvar, binval, terms.count(), terms.ind.data(),
                                          terms.val.data(), sense, rhs)))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* addIndicator(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addindicator", 7, n)) return nullptr;
    return rows::guarded([&] { return addIndicatorChecked(a); });
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("addgenlist", addGenList),
    BRIDGE_FASTCALL("addgenabs", addGenAbs),
    BRIDGE_FASTCALL("addindicator", addIndicator),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
