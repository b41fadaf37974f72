// The one attribute table and the readers and appliers it points to.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "store/model_shape.h"
#include "store/attrs.h"
#include "store/env.h"
#include "store/errors.h"
#include "store/objective.h"
#include "store/solving_side.h"

namespace vdl {
namespace {

// ------------------------------------------------------------ stored fields

template <typename T>
constexpr bool isText = std::is_same_v<T, std::string> || std::is_same_v<T, Name>;

// Reads or writes entry i of a vector field reached from the model state.
template <typename T, typename Access>
struct Field {
    // Sets str for text fields and num for the others, leaving the other output as it was. The
    // text is not copied: str points into the model's own storage and holds only until that entry
    // changes.
    static int read(VDLmodel* m, const AttrDef&, int i, double& num, const char*& str) {
        const T& x = Access::of(*m->state, i);
        if constexpr (isText<T>) {
            str = x.c_str();
        } else if constexpr (std::is_same_v<T, char>) {
            // Going through unsigned char keeps a character code above 127 positive where plain
            // char is signed.
            num = static_cast<unsigned char>(x);
        } else {
            num = x;
        }
        return 0;
    }
    // Writes the entry without testing it: index and value must have been checked by the caller,
    // against the legal characters or the check function of the table row.
    static void apply(ModelState& s, const AttrDef&, int i, double num, const std::string& str) {
        T& x = Access::of(s, i);
        if constexpr (isText<T>) {
            x = str;
        } else {
            // Numbers of every type arrive as double. The cast drops a fraction, so 2.9 written to
            // an int field would become 2.
            x = static_cast<T>(num);
        }
    }
};

// The member pointer is a template argument, so each field gets plain functions of its own, whose
// addresses can stand in the constant table without any lookup at run time.
template <typename T, std::vector<T> Columns::*F>
struct ColumnAccess {
    static T& of(ModelState& s, int i) { return (s.cols.*F)[i]; }
};
template <typename T, std::vector<T> Rows::*F>
struct RowAccess {
    static T& of(ModelState& s, int i) { return (s.rows.*F)[i]; }
};
// Quadratic and general constraints are stored as one object per element, not as one vector per
// field, so here the index comes first and the member second.
template <typename T, T QConstr::*F>
struct QConstrAccess {
    static T& of(ModelState& s, int i) { return s.qconstrs[i].*F; }
};
template <typename T, T GenConstr::*F>
struct GenConstrAccess {
    static T& of(ModelState& s, int i) { return s.genconstrs[i].*F; }
};
// A model attribute has a single value, so the index is ignored and may be anything.
template <typename T, T ModelState::*F>
struct ModelAccess {
    static T& of(ModelState& s, int) { return s.*F; }
};

template <typename T, std::vector<T> Columns::*F>
using ColumnField = Field<T, ColumnAccess<T, F>>;
template <typename T, std::vector<T> Rows::*F>
using RowField = Field<T, RowAccess<T, F>>;
template <typename T, T QConstr::*F>
using QConstrField = Field<T, QConstrAccess<T, F>>;
template <typename T, T GenConstr::*F>
using GenConstrField = Field<T, GenConstrAccess<T, F>>;
template <typename T, T ModelState::*F>
using ModelField = Field<T, ModelAccess<T, F>>;

// The names of variables and linear rows: read where they are stored,
// written through NameList::set.
template <typename Owner, Owner ModelState::*Part>
struct NameField {
    // The number output stays untouched. An unnamed element gives an empty string here, which
    // readName below turns into a generic name.
    static int read(VDLmodel* m, const AttrDef&, int i, double&, const char*& str) {
        str = ((*m->state).*Part).name[static_cast<size_t>(i)].c_str();
        return 0;
    }
    static void apply(ModelState& s, const AttrDef&, int i, double, const std::string& str) {
        (s.*Part).name.set(static_cast<size_t>(i), str);
    }
};
using VarNames = NameField<Columns, &ModelState::cols>;
using ConstrNames = NameField<Rows, &ModelState::rows>;

// Setting the sense of a two-sided row makes it an ordinary row.
void applyRowSense(ModelState& s, const AttrDef&, int i, double num, const std::string&) {
    s.rows.sense[i] = static_cast<char>(num);
    // The lower limit is dropped whatever sense is written, so even writing the sense a row
    // already has removes its range.
    s.rows.rangeLower[i] = -HUGE_VAL;
}

// An element without a name of its own reads as the generic name the model
// files write for it: C<j>, R<i>, QC<k>, GC<k>.
constexpr char kVarPrefix[] = "C", kConstrPrefix[] = "R", kQConstrPrefix[] = "QC", kGenConstrPrefix[] = "GC";
// Wraps another name reader. The prefix is a template argument, which keeps the signature that the
// table's reader column needs.
template <AttrReader Read, const char* Prefix>
int readName(VDLmodel* m, const AttrDef& a, int i, double& num, const char*& str) {
    if (int rc = Read(m, a, i, num, str)) return rc;
    // A stored name is passed on as it is; only an empty one goes on to be replaced.
    if (*str) return 0;
    // The caller gets a bare pointer, so the text must outlive this call. Appending to a deque
    // leaves its earlier strings in place, so pointers handed out before stay good; a growing
    // vector would move them.
    std::deque<std::string>& out = m->state->handedOut;
    // The number is the element's zero-based index: the fifth variable, i = 4, reads as "C4". The
    // name is not stored on the element, so a later read at another index gives another name.
    out.push_back(Prefix + std::to_string(i));
    str = out.back().c_str();
    return 0;
}

// ------------------------------------------------------------------ extras

ExtraValues* findExtra(ModelState& s, const AttrDef& a) {
    auto& extras = s.kind(a.kind).extras;
    // The key is the attribute's id, found as the distance of `a` from the first table row. So `a`
    // must be a reference into the table itself; a copy of a row would give a meaningless key.
    auto it = extras.find(static_cast<int>(&a - &attrDef(0)));
    return it == extras.end() ? nullptr : &it->second;
}

int readExtra(VDLmodel* m, const AttrDef& a, int i, double& num, const char*& str) {
    // A negative index, as a model attribute may come with, means slot 0.
    const size_t at = i < 0 ? 0 : static_cast<size_t>(i);
    const ExtraValues* e = findExtra(*m->state, a);
    if (a.type == AttrType::String) {
        // Reading does not create storage: an attribute that was not written, or whose vector ends
        // before this element, gives the empty string, or for numbers the default of its table
        // row. An unset Start thus reads as kUndefined.
        str = e && at < e->str.size() ? e->str[at].c_str() : "";
    } else {
        num = e && at < e->num.size() ? e->num[at] : a.dflt;
    }
    return 0;
}

void applyExtra(ModelState& s, const AttrDef& a, int i, double num, const std::string& str) {
    const size_t at = i < 0 ? 0 : static_cast<size_t>(i);
    // Room is made for the whole kind at once, and for this slot should it lie beyond the total,
    // so writing the elements one after another does not resize at each step.
    const size_t size = std::max(s.total(a.kind), at + 1);
    ExtraValues& e = s.kind(a.kind).extras[static_cast<int>(&a - &attrDef(0))];
    if (a.type == AttrType::String) {
        if (e.str.size() < size) e.str.resize(size);
        e.str[at] = str;
    } else {
        // New entries take the default, not zero, so that neighbours nobody wrote still read as
        // unset. Writing Start for one of five variables stores one value and four times
        // kUndefined. The vector only grows here, which keeps values written earlier.
        if (e.num.size() < size) e.num.resize(size, a.dflt);
        e.num[at] = num;
    }
}

// ----------------------------------------------------------------- results

int readResult(VDLmodel* m, const AttrDef& a, int i, double& num, const char*&) {
    const Solution& sol = m->state->solution;
    const int id = static_cast<int>(&a - &attrDef(0));
    // Model results are single numbers by id; the others are a vector per id, indexed by element.
    if (a.kind == ElemKind::Model) {
        auto it = sol.model.find(id);
        if (it != sol.model.end()) {
            num = it->second;
            return 0;
        }
        // hasDefault tells a default of 0 from no default at all: SolCount reads 0 before a solve,
        // while ObjVal, whose dflt is also 0.0, fails as not available.
        if (a.hasDefault) {
            num = a.dflt;
            return 0;
        }
    } else {
        auto it = sol.element.find(id);
        // The vector may be shorter than the index asks for; such an element has no result and
        // falls through to the error.
        if (it != sol.element.end() && static_cast<size_t>(i) < it->second.size()) {
            num = it->second[i];
            return 0;
        }
    }
    return fail(m, VDL_ERROR_DATA_NOT_AVAILABLE, "Unable to retrieve attribute '%s'", a.name);
}

// Sensitivity ranges and condition numbers are computed on their first read
// after a solve.
int readSensitivity(VDLmodel* m, const AttrDef& a, int i, double& num, const char*& str) {
    // The computation runs inside guarded, so that an exception comes back as an error code. After
    // it the values are ordinary results, and readResult reports the ones that could not be had.
    if (int rc = guarded(m, [&] {
            settleSensitivity(m);
            return 0;
        }))
        return rc;
    return readResult(m, a, i, num, str);
}

// Pool attributes read the solution that SolutionNumber selects.
int readPool(VDLmodel* m, const AttrDef& a, int i, double& num, const char*&) {
    const std::vector<PoolSolution>& pool = m->state->solution.pool;
    // A negative SolutionNumber becomes a huge unsigned value, so the one comparison below refuses
    // it together with numbers past the end of the pool.
    const auto k = static_cast<size_t>(intParam(m->state->env, ParamId::SolutionNumber));
    if (k < pool.size()) {
        // One reader serves both pooled attributes: the kind decides between the objective of the
        // chosen solution and its value for variable i.
        num = a.kind == ElemKind::Model ? pool[k].objective : pool[k].x[static_cast<size_t>(i)];
        return 0;
    }
    return fail(m, VDL_ERROR_DATA_NOT_AVAILABLE, "Unable to retrieve attribute '%s'", a.name);
}

// Quality attributes are measured on their first read after a solve.
int readQuality(VDLmodel* m, const AttrDef& a, int i, double& num, const char*& str) {
    // The measuring may throw, so it runs inside guarded; its numbers are then read like any other
    // model result.
    if (int rc = guarded(m, [&] {
            settleQuality(*m->state);
            return 0;
        }))
        return rc;
    return readResult(m, a, i, num, str);
}

// -------------------------------------------------------------- statistics

int readStat(VDLmodel* m, const AttrDef& a, int, double& num, const char*&) {
    // Statistics are not cached. Each read computes the figure again from the current state, which
    // for Fingerprint or the coefficient ranges means a pass over the data.
    num = a.stat(*m->state);
    return 0;
}

// The statistics are bounded by this count, not by the sizes of the element vectors, so entries
// stored beyond it do not enter the figures.
size_t countOf(const ModelState& s, ElemKind k) { return s.kind(k).count; }
// Rows are stored one after another, with beg[i] the start of row i and one more start after the
// last. With two rows and beg = {0, 2, 5} this gives 5; without rows it reads beg[0], so beg must
// hold at least one entry.
size_t nnzOf(const ModelState& s) { return s.rows.beg[countOf(s, ElemKind::Constr)]; }

size_t countTypes(const ModelState& s, const char* types) {
    size_t n = 0;
    for (size_t j = 0; j < countOf(s, ElemKind::Var); ++j) n += std::strchr(types, s.cols.vtype[j]) != nullptr;
    return n;
}

// Counts the quadratic terms only; the linear part of a quadratic constraint is not included.
size_t numQCNZs(const ModelState& s) {
    size_t n = 0;
    for (size_t i = 0; i < countOf(s, ElemKind::QConstr); ++i) n += s.qconstrs[i].q.size();
    return n;
}

double numPwlObjVars(ModelState& s) {
    // The vector of piecewise-linear terms may be shorter than the number of variables, and the
    // iterator below must not pass its end. Variables beyond it have no such term.
    const size_t n = std::min(s.pwlobj.size(), countOf(s, ElemKind::Var));
    return double(std::count_if(s.pwlobj.begin(), s.pwlobj.begin() + n, [](const PwlObj& p) { return !p.empty(); }));
}

// Smallest and largest absolute value among the nonzero finite values seen;
// both 0 when there is none.
struct AbsRange {
    // The starting values make the first accepted number replace both. As zeros are skipped, hi
    // stays 0 exactly when nothing was accepted, which rangeStat relies on.
    double lo = HUGE_VAL, hi = 0.0;
    void add(double v) {
        v = std::fabs(v);
        // Tested after taking the absolute value, so infinite bounds of either sign drop out. The
        // values -4, 0, 0.5 and infinity leave lo = 0.5 and hi = 4.
        if (v == 0.0 || v >= kInfinity) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    template <typename It>
    void addAll(It first, It last) {
        for (; first != last; ++first) add(*first);
    }
};

// Stops at the nonzeros of the counted rows rather than at the end of the value vector.
void visitCoeffs(ModelState& s, AbsRange& r) { r.addAll(s.rows.val.begin(), s.rows.val.begin() + nnzOf(s)); }
// Lower and upper bounds share one range: a variable between -2 and 100 gives MinBound 2 and
// MaxBound 100.
void visitBounds(ModelState& s, AbsRange& r) {
    const size_t n = countOf(s, ElemKind::Var);
    r.addAll(s.cols.lb.begin(), s.cols.lb.begin() + n);
    r.addAll(s.cols.ub.begin(), s.cols.ub.begin() + n);
}
void visitObj(ModelState& s, AbsRange& r) {
    r.addAll(s.cols.obj.begin(), s.cols.obj.begin() + countOf(s, ElemKind::Var));
}
void visitRhs(ModelState& s, AbsRange& r) {
    for (size_t i = 0; i < countOf(s, ElemKind::Constr); ++i) {
        r.add(s.rows.rhs[i]);
        // A two-sided row has a second limit that counts like a right-hand side: limits -3 and 10
        // give MinRHS 3 and MaxRHS 10. For other rows the field holds no limit and is left out.
        if (s.rows.twoSided(i)) r.add(s.rows.rangeLower[i]);
    }
}
void visitQCRhs(ModelState& s, AbsRange& r) {
    for (size_t i = 0; i < countOf(s, ElemKind::QConstr); ++i) r.add(s.qconstrs[i].rhs);
}
// The quadratic terms of all quadratic constraints in one range; visitQCLCoeffs does the same for
// their linear terms.
void visitQCCoeffs(ModelState& s, AbsRange& r) {
    for (size_t i = 0; i < countOf(s, ElemKind::QConstr); ++i) r.addAll(s.qconstrs[i].q.val.begin(), s.qconstrs[i].q.val.end());
}
void visitQCLCoeffs(ModelState& s, AbsRange& r) {
    for (size_t i = 0; i < countOf(s, ElemKind::QConstr); ++i) r.addAll(s.qconstrs[i].lval.begin(), s.qconstrs[i].lval.end());
}
void visitQObj(ModelState& s, AbsRange& r) { r.addAll(s.qobj.val.begin(), s.qobj.val.end()); }

// The visitor and the choice of end are template arguments, so each instance is a plain function
// that fits the table's statistic column. The Max and Min attributes of a pair make the same pass
// separately.
template <void (*Visit)(ModelState&, AbsRange&), bool Max>
double rangeStat(ModelState& s) {
    AbsRange r;
    Visit(s, r);
    // Without this test a minimum over nothing would come out as HUGE_VAL, the starting value of
    // lo.
    return r.hi == 0.0 ? 0.0 : (Max ? r.hi : r.lo);
}

// A 32-bit hash of the updated model's data, stable across runs.
struct Fnv {
    std::uint32_t h = 2166136261u;
    // Each byte is mixed in before the multiplication, so the result depends on the order of the
    // bytes and hence on the order in which fingerprint passes the fields.
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 16777619u;
    }
    template <typename T>
    void span(const std::vector<T>& v, size_t n) {
        // An empty vector may have a null data pointer, so it is skipped. The raw bytes are
        // hashed, not the values: 0.0 and -0.0 compare equal but hash differently.
        if (n) bytes(v.data(), n * sizeof(T));
    }
};

// Covers bounds, objective, types, linear rows, the quadratic objective and the sense. Names play
// no part, so renaming a variable leaves the value alone. Reordering, adding or dropping a field
// here changes the fingerprint of existing models.
double fingerprint(ModelState& s) {
    Fnv f;
    const size_t nv = countOf(s, ElemKind::Var), nr = countOf(s, ElemKind::Constr);
    f.span(s.cols.lb, nv);
    f.span(s.cols.ub, nv);
    f.span(s.cols.obj, nv);
    f.span(s.cols.vtype, nv);
    f.span(s.rows.sense, nr);
    f.span(s.rows.rhs, nr);
    // One start more than there are rows, since the last one closes the final row.
    f.span(s.rows.beg, nr + 1);
    f.span(s.rows.ind, nnzOf(s));
    f.span(s.rows.val, nnzOf(s));
    f.span(s.qobj.row, s.qobj.size());
    f.span(s.qobj.col, s.qobj.size());
    f.span(s.qobj.val, s.qobj.size());
    f.bytes(&s.modelSense, sizeof s.modelSense);
    // The attribute is an Int, so the unsigned hash is taken as a signed 32-bit number first: a
    // hash with all bits set reads as -1, not as 4294967295, which would not fit.
    return static_cast<double>(static_cast<std::int32_t>(f.h));
}

// ------------------------------------------------------------- table rows

using T = AttrType;
using K = ElemKind;

// These helpers fill AttrDef by position, so their values must follow the order of its members.
// Whether the attribute can be written follows from the applier: GenConstrType and ObjNVal pass
// null and are read-only.
constexpr AttrDef field(const char* n, T t, K k, AttrReader r, AttrApplier a, bool keeps = false,
                        const char* legal = nullptr, AttrCheck check = nullptr) {
    return {n, t, k, a != nullptr, r, a, nullptr, 0.0, false, keeps, legal, check};
}
// A value the model merely stores beside its own fields. hasDefault stays false although dflt is
// given, because readExtra uses dflt without asking; only readResult looks at the flag.
constexpr AttrDef extra(const char* n, T t, K k, double dflt = 0.0) {
    return {n, t, k, true, readExtra, applyExtra, nullptr, dflt, false, true, nullptr, nullptr};
}
// Without an applier the attribute is read-only, and without a default it is an error to read it
// before a solve has stored it.
constexpr AttrDef result(const char* n, T t, K k) {
    return {n, t, k, false, readResult, nullptr, nullptr, 0.0, false, false, nullptr, nullptr};
}
constexpr AttrDef sensitivity(const char* n, K k) {
    return {n, T::Double, k, false, readSensitivity, nullptr, nullptr, 0.0, false, false, nullptr, nullptr};
}
constexpr AttrDef pooled(const char* n, K k) {
    return {n, T::Double, k, false, readPool, nullptr, nullptr, 0.0, false, false, nullptr, nullptr};
}
constexpr AttrDef quality(const char* n, T t) {
    return {n, t, K::Model, false, readQuality, nullptr, nullptr, 0.0, false, false, nullptr, nullptr};
}
// For results that must be readable before the first solve; the flag after dflt makes readResult
// fall back to it.
constexpr AttrDef resultOr(const char* n, T t, double dflt) {
    return {n, t, K::Model, false, readResult, nullptr, nullptr, dflt, true, false, nullptr, nullptr};
}
// Read back from the last solve, written as input for the next one.
constexpr AttrDef startResult(const char* n, T t, K k) {
    // The two directions use different stores: the reader looks in the solution, the applier
    // writes to the extras. A basis that is written is therefore not what this reader returns.
    return {n, t, k, true, readResult, applyExtra, nullptr, 0.0, false, true, nullptr, nullptr};
}
// The lambdas in the table capture nothing, which lets them convert to the plain function pointer
// kept here.
constexpr AttrDef stat(const char* n, T t, AttrStat fn) {
    return {n, t, K::Model, false, readStat, nullptr, fn, 0.0, false, false, nullptr, nullptr};
}
// The ordinary applier stays null and the objective's applier goes in the last member, since it
// has a signature of its own. Code that writes attributes must look at both.
constexpr AttrDef perObjective(const char* n, T t, K k, AttrReader r, AttrObjectiveApplier a,
                               AttrCheck check = nullptr) {
    return {n, t, k, true, r, nullptr, nullptr, 0.0, false, false, nullptr, check, a};
}
// There is no reader at all, so nothing may call through `read` for these rows; attrId hides them
// from callers that do not ask for batch attributes.
constexpr AttrDef batch(const char* n, T t) {
    return {n, t, K::Batch, false, nullptr, nullptr, nullptr, 0.0, false, false, nullptr, nullptr};
}

constexpr double U = kUndefined;
// A NaN fails the comparison and is refused along with the negative numbers.
constexpr bool notNegative(double v) { return v >= 0.0; }
bool finiteCoefficient(double v) { return !infiniteCoefficient(v); }
// The characters accepted for the sense attributes; kVTypes below does the same for VType.
const char* const kSenses = "<>=";
const char* const kVTypes = "CBISN";

// A row's position is the attribute's id, the key of the stored results and extras. The batch rows
// must stay together at the end, because numModelAttrs counts up to the first of them. Names must
// differ by more than case, as the index keeps one row per folded name.
const AttrDef kTable[] = {
    // model
    stat("NumConstrs", T::Int, [](ModelState& s) { return double(countOf(s, K::Constr)); }),
    stat("NumVars", T::Int, [](ModelState& s) { return double(countOf(s, K::Var)); }),
    stat("NumSOS", T::Int, [](ModelState& s) { return double(countOf(s, K::Sos)); }),
    stat("NumQConstrs", T::Int, [](ModelState& s) { return double(countOf(s, K::QConstr)); }),
    stat("NumGenConstrs", T::Int, [](ModelState& s) { return double(countOf(s, K::GenConstr)); }),
    stat("NumNZs", T::Int, [](ModelState& s) { return double(nnzOf(s)); }),
    stat("DNumNZs", T::Double, [](ModelState& s) { return double(nnzOf(s)); }),
    stat("NumQNZs", T::Int, [](ModelState& s) { return double(s.qobj.size()); }),
    stat("NumQCNZs", T::Int, [](ModelState& s) { return double(numQCNZs(s)); }),
    stat("NumIntVars", T::Int, [](ModelState& s) { return double(countTypes(s, "BIN")); }),
    stat("NumBinVars", T::Int, [](ModelState& s) { return double(countTypes(s, "B")); }),
    stat("NumPWLObjVars", T::Int, numPwlObjVars),
    field("ModelName", T::String, K::Model, ModelField<std::string, &ModelState::modelName>::read,
          ModelField<std::string, &ModelState::modelName>::apply, true),
    field("ModelSense", T::Int, K::Model, ModelField<int, &ModelState::modelSense>::read,
          ModelField<int, &ModelState::modelSense>::apply, false, nullptr,
          [](double v) { return v == 1.0 || v == -1.0; }),
    field("ObjCon", T::Double, K::Model, ModelField<double, &ModelState::objCon>::read,
          ModelField<double, &ModelState::objCon>::apply),
    stat("IsMIP", T::Int, [](ModelState& s) { return double(shapeOf(s).integer()); }),
    stat("IsQP", T::Int, [](ModelState& s) { return double(shapeOf(s).quadraticObjective); }),
    stat("IsQCP", T::Int, [](ModelState& s) { return double(shapeOf(s).quadraticRows); }),
    stat("IsMultiObj", T::Int, [](ModelState& s) { return double(shapeOf(s).multipleObjectives); }),
    result("IISMinimal", T::Int, K::Model),
    sensitivity("Kappa", K::Model),
    sensitivity("KappaExact", K::Model),
    stat("MaxCoeff", T::Double, rangeStat<visitCoeffs, true>),
    stat("MinCoeff", T::Double, rangeStat<visitCoeffs, false>),
    stat("MaxBound", T::Double, rangeStat<visitBounds, true>),
    stat("MinBound", T::Double, rangeStat<visitBounds, false>),
    stat("MaxObjCoeff", T::Double, rangeStat<visitObj, true>),
    stat("MinObjCoeff", T::Double, rangeStat<visitObj, false>),
    stat("MaxRHS", T::Double, rangeStat<visitRhs, true>),
    stat("MinRHS", T::Double, rangeStat<visitRhs, false>),
    stat("MaxQCRHS", T::Double, rangeStat<visitQCRhs, true>),
    stat("MinQCRHS", T::Double, rangeStat<visitQCRhs, false>),
    stat("MaxQCCoeff", T::Double, rangeStat<visitQCCoeffs, true>),
    stat("MinQCCoeff", T::Double, rangeStat<visitQCCoeffs, false>),
    stat("MaxQCLCoeff", T::Double, rangeStat<visitQCLCoeffs, true>),
    stat("MinQCLCoeff", T::Double, rangeStat<visitQCLCoeffs, false>),
    stat("MaxQObjCoeff", T::Double, rangeStat<visitQObj, true>),
    stat("MinQObjCoeff", T::Double, rangeStat<visitQObj, false>),
    result("ObjVal", T::Double, K::Model),
    result("ObjBound", T::Double, K::Model),
    result("ObjBoundC", T::Double, K::Model),
    result("PoolObjBound", T::Double, K::Model),
    pooled("PoolObjVal", K::Model),
    result("MIPGap", T::Double, K::Model),
    result("Runtime", T::Double, K::Model),
    result("Work", T::Double, K::Model),
    resultOr("Status", T::Int, 1),  // LOADED until a solve
    resultOr("SolCount", T::Int, 0),
    result("IterCount", T::Double, K::Model),
    result("NodeCount", T::Double, K::Model),
    result("BarIterCount", T::Int, K::Model),
    result("FarkasProof", T::Double, K::Model),
    extra("NumStart", T::Int, K::Model),
    resultOr("TuneResultCount", T::Int, 0),
    stat("Fingerprint", T::Int, fingerprint),
    result("ConcurrentWinMethod", T::Int, K::Model),
    // variables
    field("LB", T::Double, K::Var, ColumnField<double, &Columns::lb>::read, ColumnField<double, &Columns::lb>::apply),
    field("UB", T::Double, K::Var, ColumnField<double, &Columns::ub>::read, ColumnField<double, &Columns::ub>::apply),
    field("Obj", T::Double, K::Var, ColumnField<double, &Columns::obj>::read, applyObj, false, nullptr,
          finiteCoefficient),
    field("VType", T::Char, K::Var, ColumnField<char, &Columns::vtype>::read,
          ColumnField<char, &Columns::vtype>::apply, false, kVTypes),
    field("VarName", T::String, K::Var, readName<VarNames::read, kVarPrefix>, VarNames::apply, true),
    result("X", T::Double, K::Var),
    result("RC", T::Double, K::Var),
    pooled("Xn", K::Var),
    result("BarX", T::Double, K::Var),
    extra("Start", T::Double, K::Var, U),
    extra("VarHintVal", T::Double, K::Var, U),
    extra("VarHintPri", T::Int, K::Var),
    extra("BranchPriority", T::Int, K::Var),
    extra("Partition", T::Int, K::Var),
    startResult("VBasis", T::Int, K::Var),
    result("PWLObjCvx", T::Int, K::Var),
    extra("PoolIgnore", T::Int, K::Var),
    result("IISLB", T::Int, K::Var),
    result("IISUB", T::Int, K::Var),
    extra("IISLBForce", T::Int, K::Var, -1),
    extra("IISUBForce", T::Int, K::Var, -1),
    sensitivity("SAObjLow", K::Var),
    sensitivity("SAObjUp", K::Var),
    sensitivity("SALBLow", K::Var),
    sensitivity("SALBUp", K::Var),
    sensitivity("SAUBLow", K::Var),
    sensitivity("SAUBUp", K::Var),
    result("UnbdRay", T::Double, K::Var),
    extra("PStart", T::Double, K::Var, U),
    extra("PreFixVal", T::Double, K::Var, U),
    result("VarPreStat", T::Int, K::Var),
    extra("VTag", T::String, K::Var),
    // linear constraints
    field("Sense", T::Char, K::Constr, RowField<char, &Rows::sense>::read, applyRowSense, false, kSenses),
    field("RHS", T::Double, K::Constr, RowField<double, &Rows::rhs>::read, RowField<double, &Rows::rhs>::apply),
    field("ConstrName", T::String, K::Constr, readName<ConstrNames::read, kConstrPrefix>, ConstrNames::apply, true),
    result("Pi", T::Double, K::Constr),
    result("Slack", T::Double, K::Constr),
    startResult("CBasis", T::Int, K::Constr),
    result("IISConstr", T::Int, K::Constr),
    extra("IISConstrForce", T::Int, K::Constr, -1),
    sensitivity("SARHSLow", K::Constr),
    sensitivity("SARHSUp", K::Constr),
    result("FarkasDual", T::Double, K::Constr),
    extra("DStart", T::Double, K::Constr, U),
    extra("Lazy", T::Int, K::Constr),
    extra("CTag", T::String, K::Constr),
    // SOS
    result("IISSOS", T::Int, K::Sos),
    extra("IISSOSForce", T::Int, K::Sos, -1),
    // quadratic constraints
    field("QCSense", T::Char, K::QConstr, QConstrField<char, &QConstr::sense>::read,
          QConstrField<char, &QConstr::sense>::apply, false, kSenses),
    field("QCRHS", T::Double, K::QConstr, QConstrField<double, &QConstr::rhs>::read,
          QConstrField<double, &QConstr::rhs>::apply),
    field("QCName", T::String, K::QConstr, readName<QConstrField<std::string, &QConstr::name>::read, kQConstrPrefix>,
          QConstrField<std::string, &QConstr::name>::apply, true),
    result("IISQConstr", T::Int, K::QConstr),
    extra("IISQConstrForce", T::Int, K::QConstr, -1),
    result("QCPi", T::Double, K::QConstr),
    result("QCSlack", T::Double, K::QConstr),
    extra("QCTag", T::String, K::QConstr),
    // general constraints
    field("GenConstrType", T::Int, K::GenConstr, GenConstrField<int, &GenConstr::type>::read, nullptr),
    field("GenConstrName", T::String, K::GenConstr, readName<GenConstrField<std::string, &GenConstr::name>::read, kGenConstrPrefix>,
          GenConstrField<std::string, &GenConstr::name>::apply, true),
    result("IISGenConstr", T::Int, K::GenConstr),
    extra("IISGenConstrForce", T::Int, K::GenConstr, -1),
    extra("FuncPieceError", T::Double, K::GenConstr, -1),
    extra("FuncPieceLength", T::Double, K::GenConstr, -1),
    extra("FuncPieceRatio", T::Double, K::GenConstr, -1),
    extra("FuncPieces", T::Int, K::GenConstr, -1),
    // solution quality
    quality("MaxVio", T::Double),
    quality("BoundVio", T::Double),
    quality("BoundSVio", T::Double),
    quality("BoundVioIndex", T::Int),
    quality("BoundSVioIndex", T::Int),
    quality("BoundVioSum", T::Double),
    quality("BoundSVioSum", T::Double),
    quality("ConstrVio", T::Double),
    quality("ConstrSVio", T::Double),
    quality("ConstrVioIndex", T::Int),
    quality("ConstrSVioIndex", T::Int),
    quality("ConstrVioSum", T::Double),
    quality("ConstrSVioSum", T::Double),
    quality("ConstrResidual", T::Double),
    quality("ConstrSResidual", T::Double),
    quality("ConstrResidualIndex", T::Int),
    quality("ConstrSResidualIndex", T::Int),
    quality("ConstrResidualSum", T::Double),
    quality("ConstrSResidualSum", T::Double),
    quality("DualVio", T::Double),
    quality("DualSVio", T::Double),
    quality("DualVioIndex", T::Int),
    quality("DualSVioIndex", T::Int),
    quality("DualVioSum", T::Double),
    quality("DualSVioSum", T::Double),
    quality("DualResidual", T::Double),
    quality("DualSResidual", T::Double),
    quality("DualResidualIndex", T::Int),
    quality("DualSResidualIndex", T::Int),
    quality("DualResidualSum", T::Double),
    quality("DualSResidualSum", T::Double),
    quality("ComplVio", T::Double),
    quality("ComplVioIndex", T::Int),
    quality("ComplVioSum", T::Double),
    quality("IntVio", T::Double),
    quality("IntVioIndex", T::Int),
    quality("IntVioSum", T::Double),
    // multiple objectives (values of the objective selected by ObjNumber)
    perObjective("ObjN", T::Double, K::Var, readObjN, applyObjN, finiteCoefficient),
    perObjective("ObjNCon", T::Double, K::Model, readObjNCon, applyObjNCon),
    perObjective("ObjNPriority", T::Int, K::Model, ObjectiveField<int, &Objective::priority>::read,
                 ObjectiveField<int, &Objective::priority>::apply),
    perObjective("ObjNWeight", T::Double, K::Model, ObjectiveField<double, &Objective::weight>::read,
                 ObjectiveField<double, &Objective::weight>::apply),
    perObjective("ObjNRelTol", T::Double, K::Model, ObjectiveField<double, &Objective::relTol>::read,
                 ObjectiveField<double, &Objective::relTol>::apply, notNegative),
    perObjective("ObjNAbsTol", T::Double, K::Model, ObjectiveField<double, &Objective::absTol>::read,
                 ObjectiveField<double, &Objective::absTol>::apply, notNegative),
    field("ObjNVal", T::Double, K::Model, readObjNVal, nullptr),
    perObjective("ObjNName", T::String, K::Model, ObjectiveField<std::string, &Objective::name>::read,
                 ObjectiveField<std::string, &Objective::name>::apply),
    stat("NumObj", T::Int, [](ModelState& s) { return double(s.objectives.size()); }),
    // multiple scenarios (values of the scenario selected by ScenarioNumber)
    extra("ScenNLB", T::Double, K::Var, U),
    extra("ScenNUB", T::Double, K::Var, U),
    extra("ScenNObj", T::Double, K::Var, U),
    extra("ScenNRHS", T::Double, K::Constr, U),
    extra("ScenNName", T::String, K::Model),
    result("ScenNX", T::Double, K::Var),
    result("ScenNObjBound", T::Double, K::Model),
    result("ScenNObjVal", T::Double, K::Model),
    extra("NumScenarios", T::Int, K::Model),
    // batch objects: read through the batch calls only
    batch("BatchErrorCode", T::Int),
    batch("BatchErrorMessage", T::String),
    batch("BatchID", T::String),
    batch("BatchStatus", T::Int),
};

constexpr int kNumAttrs = static_cast<int>(sizeof kTable / sizeof kTable[0]);

// Names are looked up ignoring case, without making a folded copy (every
// attribute read and every stored result looks its name up).
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Must fold exactly as FoldedEqual does: names that compare equal have to hash alike, so that
// "objval" finds "ObjVal".
struct FoldedHash {
    size_t operator()(std::string_view name) const noexcept {
        size_t h = 14695981039346656037ull;  // FNV-1a
        for (char c : name) h = (h ^ static_cast<unsigned char>(folded(c))) * 1099511628211ull;
        return h;
    }
};

struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        // The lengths are compared first, because std::equal is given no end for b and would read
        // past a shorter one.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return folded(x) == folded(y);
               });
    }
};

using NameIndex = std::unordered_map<std::string_view, int, FoldedHash, FoldedEqual>;

// Made on the first call and not deleted, so lookups during shutdown still work. The keys are
// views of the string literals in kTable, which live as long as the program, so no name is copied.
const NameIndex& nameIndex() {
    static const auto* index = [] {
        auto* map = new NameIndex();
        // emplace keeps an entry that is already there, so of two equal names the earlier row
        // would win.
        for (int i = 0; i < kNumAttrs; ++i) map->emplace(kTable[i].name, i);
        return map;
    }();
    return *index;
}

// Built when the library loads: a lookup made later never allocates, so a
// shortage of memory cannot fail a call that only names an attribute.
[[maybe_unused]] const bool indexBuiltAtLoad = (nameIndex(), true);

}  // namespace

// Gives -1 for a null or unknown name, and for a batch attribute unless withBatch is set. Callers
// must test for it before passing the id to attrDef, which does not check its argument.
int attrId(const char* name, bool withBatch) {
    if (!name) return -1;
    auto it = nameIndex().find(name);
    if (it == nameIndex().end()) return -1;
    if (!withBatch && kTable[it->second].kind == ElemKind::Batch) return -1;
    return it->second;
}

// Returns the row itself, not a copy; the readers work out the id from its address.
const AttrDef& attrDef(int id) { return kTable[id]; }

int numModelAttrs() {
    // Counts the rows of all kinds before the first batch row, those of variables and constraints
    // included. The table is constant, so the search runs once.
    static const int n = static_cast<int>(
        std::find_if(std::begin(kTable), std::end(kTable), [](const AttrDef& a) { return a.kind == ElemKind::Batch; }) -
        std::begin(kTable));
    return n;
}

// For rows made without a default this is 0.0, which says nothing about whether a value exists.
double extraDefault(int id) { return kTable[id].dflt; }

// Tells how an attribute is obtained by comparing its reader, so a new reader that can lack data
// needs a case here. Nothing is computed or reported as an error.
bool elementAttrAvailable(const ModelState& s, int id) {
    const AttrReader read = kTable[id].read;
    // Asks only whether there is a pool; whether SolutionNumber picks a solution in it is left to
    // readPool.
    if (read == readPool) return !s.solution.pool.empty();
    // Ranges still due count as available, since the first read will compute them.
    if (read == readSensitivity) return s.solution.sensitivityDue || s.solution.element.count(id) > 0;
    // Stored fields and extras have a value or a default for each element, so they count as
    // available; a result must have been stored.
    return read != readResult || s.solution.element.count(id) > 0;
}

// Replaces an earlier value. The name must be one from the table, in any case, since the result of
// the lookup is used as the key unchecked.
void Solution::setModel(const char* attr, double value) { model[attrId(attr)] = value; }

// The vector is taken by value and moved in, so a caller that is done with its own can hand it
// over without a copy.
void Solution::setElement(const char* attr, std::vector<double> values) { element[attrId(attr)] = std::move(values); }

// Null when nothing was stored: unlike readResult this does not fall back to a default, so Status
// is null here before a solve though the attribute reads 1. The tuning trials use the null of a
// missing MIPGap to mean a gap of 0.
double* Solution::modelValue(const char* attr) {
    const auto it = model.find(attrId(attr));
    return it == model.end() ? nullptr : &it->second;
}

// Casting const away is harmless here because the other overload only searches the map; it must
// stay that way.
const double* Solution::modelValue(const char* attr) const { return const_cast<Solution*>(this)->modelValue(attr); }

// The pointer leads into the solution and holds until that attribute's values are replaced or
// removed. The length is whatever was stored, so callers should check it against their index.
const std::vector<double>* Solution::elementValues(const char* attr) const {
    const auto it = element.find(attrId(attr));
    return it == element.end() ? nullptr : &it->second;
}

}  // namespace vdl
