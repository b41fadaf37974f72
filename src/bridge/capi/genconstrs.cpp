// Bridge functions for SOS and general constraints.  Arrays are taken as
// bridge/arrays.h describes; names are bytes or None.  The readers make the library's
// size call and data call themselves and return lists.
//   _bridge.VDLaddsos(model, numsos, nummembers, types, beg, ind, weight) -> code
//   _bridge.VDLgetsos(model, start, len) -> (code, [types], [beg], [ind], [weight])
//   _bridge.VDLaddgenconstrMax(model, name, resvar, nvars, vars, constant) -> code     (and Min)
//   _bridge.VDLaddgenconstrAbs(model, name, resvar, argvar) -> code
//   _bridge.VDLaddgenconstrAnd(model, name, resvar, nvars, vars) -> code               (and Or)
//   _bridge.VDLaddgenconstrNorm(model, name, resvar, nvars, vars, which) -> code
//   _bridge.VDLaddgenconstrIndicator(model, name, binvar, binval, nvars, ind, val, sense, rhs) -> code
//   _bridge.VDLgetgenconstrMax(model, id) -> (code, resvar, [vars], constant)          (and Min, Norm)
//   _bridge.VDLgetgenconstrAbs(model, id) -> (code, resvar, argvar)
//   _bridge.VDLgetgenconstrAnd(model, id) -> (code, resvar, [vars])                    (and Or)
//   _bridge.VDLgetgenconstrIndicator(model, id) -> (code, binvar, binval, [ind], [val], sense, rhs)
// A failed read gives zeros and empty lists beside its code.
#include "bridge/arrays.h"

namespace {

using namespace arrays;

PyObject* addSos(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLaddsos", 7, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int numsos, nummembers;
    Array<int> types, beg, ind;
    Array<double> weight;
    if (!toInt(a[1], &numsos) || !toInt(a[2], &nummembers) || !types.load(a[3], "types") ||
        !beg.load(a[4], "beg") || !ind.load(a[5], "ind") || !weight.load(a[6], "weight") ||
        !types.holds(numsos, "types") || !beg.holds(numsos, "beg") || !ind.holds(nummembers, "ind") ||
        !weight.holds(nummembers, "weight"))
        return nullptr;
    return code(VDLaddsos(model, numsos, nummembers, types.ptr(), beg.ptr(), ind.ptr(), weight.ptr()));
}

PyObject* getSos(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLgetsos", 3, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int start, len, members = 0;
    if (!toInt(a[1], &start) || !toInt(a[2], &len)) return nullptr;
    int rc = VDLgetsos(model, &members, nullptr, nullptr, nullptr, nullptr, start, len);
    auto types = sized<int>(len), beg = sized<int>(len), ind = sized<int>(members);
    auto weight = sized<double>(members);
    if (rc == 0) rc = VDLgetsos(model, &members, types.data(), beg.data(), ind.data(), weight.data(), start, len);
    const int sets = rc == 0 ? len : 0;
    if (rc != 0) members = 0;
    return Py_BuildValue("(NNNNN)", code(rc), toList(types, sets), toList(beg, sets), toList(ind, members),
                         toList(weight, members));
}

// The adders with an operand list: model, name, resvar, nvars, vars and,
// for Max, Min and Norm, one double.
using ListAdder = int (*)(VDLmodel*, const char*, int, int, const int*);
using ListParamAdder = int (*)(VDLmodel*, const char*, int, int, const int*, double);

struct Operands {
    VDLmodel* model = nullptr;
    const char* name = nullptr;
    int resvar = 0, nvars = 0;
    Array<int> vars;
    bool load(PyObject* const* a) {
        return binding::toHandle(a[0], &model) && toName(a[1], &name) && toInt(a[2], &resvar) && toInt(a[3], &nvars) && vars.load(a[4], "vars") &&
               vars.holds(nvars, "vars");
    }
};

template <ListAdder Add>
PyObject* addList(PyObject*, PyObject* const* a, Py_ssize_t n) {
    Operands o;
    if (!checkArgCount("general constraint adder", 5, n) || !o.load(a)) return nullptr;
    return code(Add(o.model, o.name, o.resvar, o.nvars, o.vars.ptr()));
}

template <ListParamAdder Add>
PyObject* addListParam(PyObject*, PyObject* const* a, Py_ssize_t n) {
    Operands o;
    double param;
    if (!checkArgCount("general constraint adder", 6, n) || !o.load(a) || !toDouble(a[5], &param)) return nullptr;
    return code(Add(o.model, o.name, o.resvar, o.nvars, o.vars.ptr(), param));
}

PyObject* addAbs(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLaddgenconstrAbs", 4, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    const char* name;
    int resvar, argvar;
    if (!toName(a[1], &name) || !toInt(a[2], &resvar) || !toInt(a[3], &argvar)) return nullptr;
    return code(VDLaddgenconstrAbs(model, name, resvar, argvar));
}

PyObject* addIndicator(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLaddgenconstrIndicator", 9, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    const char* name;
    int binvar, binval, nvars;
    Array<int> ind;
    Array<double> val;
    char sense;
    double rhs;
    if (!toName(a[1], &name) || !toInt(a[2], &binvar) || !toInt(a[3], &binval) || !toInt(a[4], &nvars) ||
        !ind.load(a[5], "ind") || !val.load(a[6], "val") || !toChar(a[7], &sense) || !toDouble(a[8], &rhs) ||
        !ind.holds(nvars, "ind") || !val.holds(nvars, "val"))
        return nullptr;
    return code(VDLaddgenconstrIndicator(model, name, binvar, binval, nvars, ind.ptr(), val.ptr(), sense, rhs));
}

// Readers with an operand list; `param` is the constant or norm, or absent.
using ListParamReader = int (*)(VDLmodel*, int, int*, int*, int*, double*);
using ListReader = int (*)(VDLmodel*, int, int*, int*, int*);

// Size call, then data call; the scalar outputs come from the size call.
struct ListRead {
    int rc = 0, resvar = 0, nvars = 0;
    std::vector<int> vars;
};

template <typename Reader, typename... Param>
bool readList(PyObject* const* a, Py_ssize_t n, ListRead& out, Reader read, Param*... param) {
    VDLmodel* model;
    int id;
    if (!checkArgCount("general constraint reader", 2, n) || !binding::toHandle(a[0], &model) || !toInt(a[1], &id))
        return false;
    out.rc = read(model, id, &out.resvar, &out.nvars, nullptr, param...);
    out.vars = sized<int>(out.nvars);
    if (out.rc == 0) out.rc = read(model, id, nullptr, nullptr, out.vars.data(), static_cast<Param*>(nullptr)...);
    if (out.rc != 0) out.resvar = out.nvars = 0;
    return true;
}

template <ListReader Read>
PyObject* getList(PyObject*, PyObject* const* a, Py_ssize_t n) {
    ListRead r;
    if (!readList(a, n, r, Read)) return nullptr;
    return Py_BuildValue("(NiN)", code(r.rc), r.resvar, toList(r.vars, r.nvars));
}

template <ListParamReader Read>
PyObject* getListParam(PyObject*, PyObject* const* a, Py_ssize_t n) {
    ListRead r;
    double param = 0.0;
    if (!readList(a, n, r, Read, &param)) return nullptr;
    return Py_BuildValue("(NiNd)", code(r.rc), r.resvar, toList(r.vars, r.nvars), r.rc == 0 ? param : 0.0);
}

PyObject* getIndicator(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (!checkArgCount("VDLgetgenconstrIndicator", 2, n)) return nullptr;
    VDLmodel* model;
    if (!binding::toHandle(a[0], &model)) return nullptr;
    int id, binvar = 0, binval = 0, nvars = 0;
    char sense = 0;
    double rhs = 0.0;
    if (!toInt(a[1], &id)) return nullptr;
    int rc = VDLgetgenconstrIndicator(model, id, &binvar, &binval, &nvars, nullptr, nullptr, &sense, &rhs);
    auto ind = sized<int>(nvars);
    auto val = sized<double>(nvars);
    if (rc == 0)
        rc = VDLgetgenconstrIndicator(model, id, nullptr, nullptr, nullptr, ind.data(), val.data(), nullptr, nullptr);
    if (rc != 0) {
        binvar = binval = nvars = 0;
        sense = 0;
        rhs = 0.0;
    }
    return Py_BuildValue("(NiiNNNd)", code(rc), binvar, binval, toList(ind, nvars), toList(val, nvars),
                         toPython(sense), rhs);
}

PyMethodDef kMethods[] = {
    BRIDGE_FASTCALL("VDLaddsos", addSos),
    BRIDGE_FASTCALL("VDLgetsos", getSos),
    BRIDGE_FASTCALL("VDLaddgenconstrMax", addListParam<VDLaddgenconstrMax>),
    BRIDGE_FASTCALL("VDLaddgenconstrMin", addListParam<VDLaddgenconstrMin>),
    BRIDGE_FASTCALL("VDLaddgenconstrAbs", addAbs),
    BRIDGE_FASTCALL("VDLaddgenconstrAnd", addList<VDLaddgenconstrAnd>),
    BRIDGE_FASTCALL("VDLaddgenconstrOr", addList<VDLaddgenconstrOr>),
    BRIDGE_FASTCALL("VDLaddgenconstrNorm", addListParam<VDLaddgenconstrNorm>),
    BRIDGE_FASTCALL("VDLaddgenconstrIndicator", addIndicator),
    BRIDGE_FASTCALL("VDLgetgenconstrMax", getListParam<VDLgetgenconstrMax>),
    BRIDGE_FASTCALL("VDLgetgenconstrMin", getListParam<VDLgetgenconstrMin>),
    BRIDGE_FN(VDLgetgenconstrAbs),
    BRIDGE_FASTCALL("VDLgetgenconstrAnd", getList<VDLgetgenconstrAnd>),
    BRIDGE_FASTCALL("VDLgetgenconstrOr", getList<VDLgetgenconstrOr>),
    BRIDGE_FASTCALL("VDLgetgenconstrNorm", getListParam<VDLgetgenconstrNorm>),
    BRIDGE_FASTCALL("VDLgetgenconstrIndicator", getIndicator),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
