// Bridge kernels that add variables: one library call however many
// variables, with every array filled in C++.
//
//   _bridge.addvar(model, column, lb, ub, obj, vtype, name) -> None
//       one variable; column None or an object with parallel lists _coeffs
//       and _constrs (already normalised); name "" passes no name
//   _bridge.addvarstep(model, column, lb, ub, obj, vtype, name) -> Var or None
//       Model.addVar's common case (no column) in one call; None, with
//       nothing touched, for every other case
//   _bridge.addvars(model, keys, lb, ub, obj, vtype, base, names) -> None
//       one variable per key; lb, ub, obj each a float for every key or a
//       sequence with one value per key, vtype a text for every key or a
//       sequence; names either indexed from `base` by every key, or the
//       sequence `names` (one per key), or none when both are None
//   _bridge.indexname(name, key) -> name[k1,k2,...] ("" for a false name)
// A sequence of the wrong length raises AssertionError naming the option and
// the counts; equal keys raise
// KeyError; all before the library is called.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "bridge/binding.h"
#include "bridge/kernels/buildtext.h"
#include "bridge/kernels/fastpath.h"
#include "bridge/kernels/rows.h"
#include "cached.h"
#include "core/bridge.h"
#include "core/pyref.h"
#include "module.h"

namespace {

using rows::Target;

struct Fast {
    PyObject* seq;
    explicit Fast(PyObject* o, const char* message) : seq(PySequence_Fast(o, message)) {}
    Fast(const Fast&) = delete;
    Fast& operator=(const Fast&) = delete;
    ~Fast() { Py_XDECREF(seq); }
    Py_ssize_t size() const { return PySequence_Fast_GET_SIZE(seq); }
    PyObject* operator[](Py_ssize_t i) const { return PySequence_Fast_GET_ITEM(seq, i); }
};

// The column's constraint indices and coefficients.
bool columnTerms(const Target& t, PyObject* column, rows::Terms& terms) {
    if (column == Py_None) return true;
    PyObject* coeffs = PyObject_GetAttrString(column, "_coeffs");
    PyObject* constrs = coeffs ? PyObject_GetAttrString(column, "_constrs") : nullptr;
    bool ok = constrs != nullptr;
    if (ok) {
        Fast c(coeffs, "a column's coefficients must be a sequence"), r(constrs, "a column's constraints must be a sequence");
        rows::IndexReader reader(t.cmodel, rows::Element::Constr);
        ok = c.seq && r.seq && reader.ready();
        for (Py_ssize_t i = 0; ok && i < c.size(); ++i) {
            if (i >= r.size()) {
                PyErr_SetString(PyExc_IndexError, "list index out of range");
                ok = false;
                break;
            }
            const int row = reader.index(r[i]);
            double v;
            ok = row >= 0 && rows::doubleValue(c[i], &v);
            if (ok) {
                terms.ind.push_back(row);
                terms.val.push_back(v);
            }
        }
    }
    Py_XDECREF(coeffs);
    Py_XDECREF(constrs);
    return ok;
}

// addvar's arguments a[1..6] (column, lb, ub, obj, vtype, name), converted
// in the general path's order.  The conversions may run Python code (a
// bound's __float__ may even add to the model); the library call does not.
struct OneVar {
    rows::Terms terms;
    char vtype = 'C';
    double obj = 0.0, lb = 0.0, ub = 0.0;
    PyRef nameBytes;
    const char* name = nullptr;

    bool load(const Target& t, PyObject* const* a) {
        if (!columnTerms(t, a[1], terms) || !buildtext::firstCharCode(a[5], &vtype)) return false;
        const int unnamed = PyObject_RichCompareBool(a[6], cached::objects().emptyText, Py_EQ);
        if (unnamed < 0) return false;
        if (!unnamed) {
            nameBytes.p = buildtext::nameBytes(a[6]);
            if (!nameBytes.p || !binding::toText(nameBytes.p, &name)) return false;
        }
        return rows::doubleValue(a[4], &obj) && rows::doubleValue(a[2], &lb) && rows::doubleValue(a[3], &ub);
    }
    bool add(const Target& t) {
        return t.check(
            VDLaddvar(t.model, terms.count(), terms.ind.data(), terms.val.data(), obj, lb, ub, vtype, name));
    }
};

PyObject* addVarChecked(PyObject* const* a) {
    Target t;
    OneVar v;
    if (!t.load(a[0]) || !v.load(t, a) || !v.add(t)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* addVar(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addvar", 7, n)) return nullptr;
    return rows::guarded([&] { return addVarChecked(a); });
}

// Model.addVar without a column, in one call: the idle test, the handle and
// the variable, with the general path's errors in its order; None, with
// nothing touched, while the model's state is not set up (the general path
// then sets it up).
PyObject* addVarStepChecked(PyObject* const* a) {
    PyObject* const varsName = cached::names().modelVars;
    // Held: the conversions below may run code that rebinds the name.
    PyRef varClass(Py_XNewRef(expr::moduleName(cached::names().var)));
    fastpath::HandleList vars;
    if (a[1] != Py_None || !varClass.p || !PyType_Check(varClass.p) || !vars.load(a[0], varsName)) Py_RETURN_NONE;
    Target t;
    if (!t.load(a[0])) {
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    OneVar v;
    if (!checkModelIdle(t.cmodel) || !v.load(t, a)) return nullptr;
    // The conversions may have run code that added to the model or updated
    // it (a new list, the mode no longer latched): the handle is listed only
    // now, in the list the model holds now, and no Python code runs between
    // it and its variable.
    if (!vars.load(a[0], varsName)) {
        PyRef mode(PyObject_CallMethod(a[0], "_Model__getupdatemode", nullptr));
        if (!mode.p) return nullptr;
        if (!vars.load(a[0], varsName)) {
            // Only a model disposed meanwhile holds no list: the library
            // refuses its variable, as on the general path.
            if (v.add(t)) PyErr_SetString(PyExc_RuntimeError, "the model changed while addVar read its arguments");
            return nullptr;
        }
    }
    PyRef handle(vars.appendNew(reinterpret_cast<PyTypeObject*>(varClass.p), handles::kVar, t.cmodel));
    if (!handle.p) return nullptr;
    if (!v.add(t)) {
        vars.dropLast();
        return nullptr;
    }
    return handle.release();
}

PyObject* addVarStep(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addvarstep", 7, n)) return nullptr;
    return rows::guarded([&] { return addVarStepChecked(a); });
}

// ---------------------------------------------------------------- addVars

// Names in one buffer, each followed by a NUL byte.
struct Names {
    std::string store;
    std::vector<size_t> starts;
    std::vector<const char*> pointers;
    bool present = false;

    bool add(PyObject* name) {
        const size_t start = store.size();
        starts.push_back(start);
        if (!buildtext::appendAscii(name, store)) return false;
        if (!binding::checkNoNul(store.data() + start, static_cast<Py_ssize_t>(store.size() - start))) return false;
        store.push_back('\0');
        return true;
    }
    const char* const* array() {
        if (!present) return nullptr;
        pointers.resize(starts.size());
        for (size_t i = 0; i < starts.size(); ++i) pointers[i] = store.data() + starts[i];
        return pointers.data();
    }
};

bool indexedNames(PyObject* base, const Fast& keys, Names& names) {
    names.present = true;
    names.starts.reserve(static_cast<size_t>(keys.size()));
    for (Py_ssize_t i = 0; i < keys.size(); ++i) {
        PyObject* name = buildtext::indexName(base, keys[i]);
        const bool ok = name && names.add(name);
        Py_XDECREF(name);
        if (!ok) return false;
    }
    return true;
}

// Names given one per key; all of them empty passes no names at all.
bool listedNames(PyObject* list, Names& names) {
    Fast items(list, "names must be a sequence");
    if (!items.seq) return false;
    size_t total = 0;
    for (Py_ssize_t i = 0; i < items.size(); ++i) {
        const Py_ssize_t len = PyObject_Length(items[i]);
        if (len < 0) return false;
        total += static_cast<size_t>(len);
    }
    if (total == 0) return true;
    names.present = true;
    names.store.reserve(total + static_cast<size_t>(items.size()));
    names.starts.reserve(static_cast<size_t>(items.size()));
    for (Py_ssize_t i = 0; i < items.size(); ++i)
        if (!names.add(items[i])) return false;
    return true;
}

// The error names the option and both counts, so the caller sees which list is off.
bool checkCount(const char* option, Py_ssize_t got, Py_ssize_t n) {
    if (got == n) return true;
    PyErr_Format(PyExc_AssertionError, "addVars option '%s' holds %zd values for %zd variables", option, got, n);
    return false;
}

// One value per key: a scalar option (a float for the numbers, a text for
// the types) fills every entry; anything else is a sequence of n values.
template <typename T, typename Convert>
bool fillPerKey(const char* name, PyObject* option, bool scalar, Py_ssize_t n, std::vector<T>& out,
                Convert convert) {
    out.resize(static_cast<size_t>(n));
    if (scalar) {
        T value;
        if (!convert(option, &value)) return false;
        std::fill(out.begin(), out.end(), value);
        return true;
    }
    Fast items(option, "option values must be a sequence");
    if (!items.seq || !checkCount(name, items.size(), n)) return false;
    for (Py_ssize_t i = 0; i < n; ++i)
        if (!convert(items[i], &out[static_cast<size_t>(i)])) return false;
    return true;
}

bool distinctKeys(PyObject* keys, Py_ssize_t n) {
    PyObject* set = PySet_New(keys);
    if (!set) return false;
    const bool distinct = PySet_GET_SIZE(set) == n;
    Py_DECREF(set);
    if (!distinct) PyErr_SetString(PyExc_KeyError, "Duplicate keys in Model.addVars()");
    return distinct;
}

PyObject* addVarsChecked(PyObject* const* a) {
    Target t;
    Fast keys(a[1], "keys must be a sequence");
    if (!t.load(a[0]) || !keys.seq) return nullptr;
    const Py_ssize_t n = keys.size();
    PyObject *base = a[6], *list = a[7];
    Names names;
    try {
        if (base != Py_None ? !indexedNames(base, keys, names) : list != Py_None && !listedNames(list, names))
            return nullptr;
    } catch (const std::bad_alloc&) {
        return expr::raiseVordal(VDL_ERROR_OUT_OF_MEMORY, "Out of memory for variable namespace");
    }
    std::vector<double> lb, ub, obj;
    std::vector<char> vtype;
    if (!fillPerKey("lb", a[2], PyFloat_Check(a[2]), n, lb, rows::doubleValue) ||
        !fillPerKey("ub", a[3], PyFloat_Check(a[3]), n, ub, rows::doubleValue) ||
        !fillPerKey("obj", a[4], PyFloat_Check(a[4]), n, obj, rows::doubleValue) ||
        !fillPerKey("vtype", a[5], PyUnicode_Check(a[5]), n, vtype, buildtext::charCode) ||
        !distinctKeys(keys.seq, n))
        return nullptr;
    if (n > INT_MAX) return expr::raiseVordal(VDL_ERROR_OUT_OF_MEMORY, "Too many variables in one call");
    if (!t.check(VDLaddvars(t.model, static_cast<int>(n), 0, nullptr, nullptr, nullptr, obj.data(), lb.data(),
                            ub.data(), vtype.data(), names.array())))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* addVars(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("addvars", 8, n)) return nullptr;
    return rows::guarded([&] { return addVarsChecked(a); });
}

PyObject* indexName(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!binding::checkArgCount("indexname", 2, n)) return nullptr;
    return buildtext::indexName(a[0], a[1]);
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("addvar", addVar),
    BRIDGE_FASTCALL("addvarstep", addVarStep),
    BRIDGE_FASTCALL("addvars", addVars),
    BRIDGE_FASTCALL("indexname", indexName),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
