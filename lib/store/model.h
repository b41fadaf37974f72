// Model state: the stored model, its pending changes and its environment copy.
//
// Every element kind keeps its elements in arrays whose first `count` entries
// are the model as of the last update; additions are appended behind them at
// once (the pending tail) but stay invisible to reads until VDLupdatemodel.
// Attribute changes, deletions and coefficient changes are queued and applied
// by the update, which then compacts every kind exactly as the module
// compacts its handle lists: survivors keep their order, additions follow,
// range variables come last.
#pragma once
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/errors.h"
#include "store/name.h"
#include "store/objects.h"

namespace vdl {

inline constexpr double kInfinity = 1e100;
inline constexpr double kUndefined = 1e101;
// A range bound at or beyond this size counts as infinite when deciding
// whether a range row gets a range variable.
inline constexpr double kRangeInfinity = 1e25;

enum class ElemKind : int { Model = 0, Var = 1, Constr = 2, Sos = 3, QConstr = 4, GenConstr = 5, Batch = 6 };
inline constexpr int kNumElemKinds = 6;  // Model .. GenConstr; batch attributes live elsewhere

// Extra per-element values of settable attributes without a dedicated field
// (Start, VarHintVal, Lazy, CTag, ...), created on first write and kept in
// step with the element arrays.
struct ExtraValues {
    std::vector<double> num;
    std::vector<std::string> str;
};
using Extras = std::unordered_map<int, ExtraValues>;  // attribute id -> values

struct Columns {
    std::vector<double> lb, ub, obj;
    std::vector<char> vtype;
    NameList name;
    size_t size() const { return lb.size(); }
    // Bounds of column j as its type has them: a binary variable lies in
    // [0, 1] whatever its stored bounds say.
    std::pair<double, double> bounds(size_t j) const {
        if (vtype[j] == 'B') return {std::max(lb[j], 0.0), std::min(ub[j], 1.0)};
        return {lb[j], ub[j]};
    }
};

// Linear rows, sparse row-wise (CSR).  A two-sided row lo <= a x <= hi is kept
// as sense '<', rhs hi and rangeLower lo; a one-sided row has rangeLower -inf
// (an IEEE infinity, which no stored bound ever is: inputs are clamped to
// +-1e100).
struct Rows {
    std::vector<size_t> beg{0};
    std::vector<int> ind;
    std::vector<double> val;
    std::vector<char> sense;
    std::vector<double> rhs;
    std::vector<double> rangeLower;
    NameList name;
    size_t size() const { return sense.size(); }
    bool twoSided(size_t i) const { return !std::isinf(rangeLower[i]); }
    // [lower, upper] of row i's activity from its sense, rhs and range; an
    // absent side is -+kInfinity.
    std::pair<double, double> interval(size_t i) const;
};

// Column view of the updated rows, built on demand and dropped by the next
// update.
struct ColumnView {
    std::vector<size_t> beg;
    std::vector<int> ind;
    std::vector<double> val;
};

struct QuadTerms {
    std::vector<int> row, col;
    std::vector<double> val;
    size_t size() const { return val.size(); }
};

struct QConstr {
    std::vector<int> lind;
    std::vector<double> lval;
    QuadTerms q;
    char sense = '<';
    double rhs = 0.0;
    std::string name;
};

struct Sos {
    int type = 1;
    std::vector<int> ind;
    std::vector<double> weight;
};

// One record serves every general-constraint kind; genconstr.h gives the
// layout of each kind.  Every column it refers to is in `resvar` or `vars`,
// so the update can renumber or drop columns without knowing the kind.
struct GenConstr {
    int type = 0;
    std::string name;
    int resvar = -1;             // result / y / binary variable, -1 when deleted
    std::vector<int> vars;       // operand variables (or indicator row columns)
    std::vector<double> coeffs;  // one number per operand (weights, row coefficients)
    std::vector<double> params;  // kind-specific numbers: constant, rhs, points, exponents...
    char sense = 0;
    std::string options;
};

// One objective of a multi-objective model.  Objective 0 is the model's own
// objective: its coefficients, constant, quadratic and piecewise-linear terms
// are cols.obj, objCon, qobj and pwlobj, so `coeffs` and `constant` of entry
// 0 stay unused; read any objective through objectiveCoeff and
// objectiveConstant below.
struct Objective {
    int priority = 0;
    double weight = 1.0;
    double relTol = 0.0;
    double absTol = 1e-6;
    std::string name;
    double constant = 0.0;
    std::vector<double> coeffs;  // per column; columns beyond its end have coefficient 0
};

// The piecewise-linear objective term of one variable: breakpoints
// (x[k], y[k]) with x non-decreasing, at least two of them; none when empty.
struct PwlObj {
    std::vector<double> x, y;
    bool empty() const { return x.empty(); }
};

// One solution of the pool: the user's columns and the objective value.
struct PoolSolution {
    std::vector<double> x;
    double objective = 0.0;
};

// Results written by the solving code and read through the attribute table.
// Values are kept by attribute id (see attrs.h: attrId) as doubles, ints
// included; everything is dropped whenever an update changes the model.
struct Solution {
    std::unordered_map<int, double> model;
    std::unordered_map<int, std::vector<double>> element;
    // The solutions found, best first (SolutionNumber selects one for Xn and
    // PoolObjVal); the first is the reported solution.
    std::vector<PoolSolution> pool;
    // The quality attributes are measured on first read, not after every
    // solve: set while they are owed (settleQuality, solving_side.h).
    bool qualityDue = false;
    // Likewise the sensitivity ranges and condition numbers
    // (settleSensitivity), which the solver computes from the instance that
    // solved the model.
    bool sensitivityDue = false;
    // The status carries its own proof (EngineResult::certified).
    bool statusCertified = false;
    void clear() {
        model.clear();
        element.clear();
        pool.clear();
        qualityDue = false;
        sensitivityDue = false;
        statusCertified = false;
    }
    // Convenience for the solving code: store and find by attribute name.
    void setModel(const char* attr, double value);
    void setElement(const char* attr, std::vector<double> values);
    // The model attribute `attr` as the solve set it; null when it did not.
    double* modelValue(const char* attr);
    const double* modelValue(const char* attr) const;
    // The element attribute `attr` as the solve set it; null when it did not.
    const std::vector<double>* elementValues(const char* attr) const;
};

// A queued change, applied by the next update against the numbering before it.
using PendingEdit = std::function<void(struct ModelState&)>;

// Per-kind bookkeeping of the lazy update.
struct KindState {
    size_t count = 0;                 // elements as of the last update
    std::vector<char> deleted;        // deletion marks over the pre-update numbering (sized on demand)
    bool anyDeleted = false;
    Extras extras;
    void markDeleted(size_t index, size_t total) {
        if (deleted.size() < total) deleted.resize(total, 0);
        deleted[index] = 1;
        anyDeleted = true;
    }
};

struct ModelState {
    VDLenv* env = nullptr;  // the model's own copy of its environment
    // The environment the model was made on (not owned; checked for liveness
    // before use): failures of calls that derive a model are also recorded
    // there, where the caller of the derivation reads them.
    VDLenv* origin = nullptr;

    std::string modelName;
    int modelSense = 1;
    double objCon = 0.0;

    Columns cols;
    Rows rows;
    QuadTerms qobj;
    std::vector<QConstr> qconstrs;
    std::vector<Sos> sos;
    std::vector<GenConstr> genconstrs;
    // Multiple objectives: NumObj entries, at least one (objective 0, see
    // Objective).  `objectivesQueued` is 1 + the highest objective index set
    // by a call since created (VDLsetobjectiven grows the list at the update).
    std::vector<Objective> objectives = std::vector<Objective>(1);
    size_t objectivesQueued = 0;
    std::vector<PwlObj> pwlobj;  // per column, shorter than cols when the last ones have none

    KindState kinds[kNumElemKinds];  // indexed by ElemKind; [0] holds model-level extras
    KindState& kind(ElemKind k) { return kinds[static_cast<int>(k)]; }
    const KindState& kind(ElemKind k) const { return kinds[static_cast<int>(k)]; }

    // Lazy-update state.
    int latchedUpdateMode = -1;               // UpdateMode read at the first var/row addition since the update
    std::vector<int> pendingRangeRows;        // row (pre-update numbering) of each range that gets a variable
    struct ColumnEntry { int row, col; double val; };
    std::vector<ColumnEntry> pendingEntries;  // coefficients of new columns in existing rows
    std::vector<ColumnEntry> pendingCoeffs;   // coefficient changes (VDLchgcoeffs), in the order made
    std::vector<PendingEdit> pendingEdits;
    bool editsTouchSolution = false;

    Solution solution;
    // Texts an attribute call hands out that are not stored elsewhere (the
    // generic names of unnamed elements); kept until the next attribute call.
    std::deque<std::string> handedOut;

    // Element totals including the pending tail.
    size_t total(ElemKind k) const;
    // Highest index + 1 a call may refer to: pending variables and linear
    // constraints count under UpdateMode 1 only.
    size_t referable(ElemKind k) const;
    bool hasPending() const;

    // Name lookup over the updated elements; built on demand.
    int varByName(const std::string& name);
    int constrByName(const std::string& name);
    const ColumnView& columnView();
    // Drops the name lookups, and the column view when the matrix changed.
    void dropDerived(bool matrixChanged = true);

private:
    std::unordered_map<std::string, int> varNames_, constrNames_;
    bool varNamesBuilt_ = false, constrNamesBuilt_ = false;
    ColumnView colView_;
    bool colViewBuilt_ = false;
};

// Coefficient of column j and constant of objective k (k < objectives.size()).
inline double objectiveCoeff(const ModelState& s, size_t k, size_t j) {
    if (k == 0) return s.cols.obj[j];
    const auto& c = s.objectives[k].coeffs;
    return j < c.size() ? c[j] : 0.0;
}
inline double objectiveConstant(const ModelState& s, size_t k) {
    return k == 0 ? s.objCon : s.objectives[k].constant;
}

// Reads UpdateMode from the model's environment copy once per update cycle.
void latchUpdateMode(VDLmodel* model);

// Applies every queued change and renumbers (VDLupdatemodel's work).
void applyUpdate(ModelState& s);

// Validation shared by the adders and the attribute writers.  Each returns 0 or
// records the failure on the model and returns its code.
// A null or dead handle gives its code (no message: there is no model to
// hold one); so does a call from another thread while a long call runs on
// the model (solving_side.h), with the message.
int checkModel(VDLmodel* model);
// The handle check alone, for calls that read nothing of the model (the
// attribute table), which any thread may make at any time.
int checkModelHandle(VDLmodel* model);
int checkIndex(VDLmodel* model, ElemKind k, int index, size_t limit);
int checkCount(VDLmodel* model, int count, const char* what);
int checkFinite(VDLmodel* model, double v, const char* what);
// IEEE infinities become +-1e100, the library's infinity; finite values stay
// (1e101, UNDEFINED, is a legal value of several attributes).
inline double clampInfinity(double v) { return std::isinf(v) ? std::copysign(kInfinity, v) : v; }
// A coefficient (of a row, an objective, a quadratic term) must be a finite
// number below the library's infinity: an infinite one means nothing in an
// expression and could never be read back as one.  One rule for every input.
inline bool infiniteCoefficient(double v) { return !(std::fabs(v) < kInfinity); }
const char* kindNoun(ElemKind k);

}  // namespace vdl
