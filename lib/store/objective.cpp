// Setting and reading objectives: the model objective (linear, quadratic and
// piecewise-linear terms), the further objectives of a multi-objective model
// and the per-objective attributes.  Every change is checked and built at
// the call, then queued for the next update like any other change.
#include "store/objective.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "store/build.h"
#include "store/env.h"
#include "store/errors.h"

namespace vdl {
namespace {

// Far more objectives than any model uses, low enough that a wild index
// cannot make the library allocate without bound.
constexpr int kMaxObjectives = 1 << 16;

// Linear terms as one coefficient per column that exists at the call,
// duplicates summed.
std::vector<double> denseTerms(const ModelState& s, int n, const int* ind, const double* val) {
    // Coefficients for the same column add up, so terms (2, 1.5) and (2, 0.5) leave dense[2] =
    // 2.0. Columns without a term get 0, which is how a new objective clears the coefficients of
    // the old one. The indices are used without a check, so callers run checkTerms first.
    std::vector<double> dense(s.cols.size(), 0.0);
    for (int k = 0; k < n; ++k) dense[static_cast<size_t>(ind[k])] += clampInfinity(val[k]);
    return dense;
}

// A replacement of objective 0, built at the call and applied at the
// update: every column that existed at the call gets its coefficient from
// `dense` (later columns keep theirs), and the constant, the quadratic and
// the piecewise-linear terms are replaced.
struct ModelObjective {
    // Its length is the number of columns at the call, not at the update. Applying it needs at
    // least that many entries in cols.obj.
    std::vector<double> dense;
    double constant = 0.0;
    QuadTerms q;
    int sense = 0;  // 0 keeps ModelSense
    void applyTo(ModelState& s) {
        // Only the first dense.size() coefficients are overwritten. With 3 columns at the call and
        // 5 at the update, columns 3 and 4 keep the coefficients they were added with.
        std::copy(dense.begin(), dense.end(), s.cols.obj.begin());
        s.objCon = constant;
        // The move empties q, so one ModelObjective can be applied only once.
        s.qobj = std::move(q);
        // Dropping all the terms keeps the rule that a column has either a coefficient or a
        // piecewise-linear term in objective 0. A term left behind would stand beside the new
        // coefficient.
        s.pwlobj.clear();
        if (sense != 0) s.modelSense = sense;
    }
};

// Takes the edit by value and moves it in, so the queue owns everything the edit captured. Edits
// must therefore hold copies of the caller's arrays, never pointers to them. The flag records that
// the pending edits include one that bears on the solution.
void queue(ModelState& s, PendingEdit edit) {
    s.pendingEdits.push_back(std::move(edit));
    s.editsTouchSolution = true;
}

// Quadratic terms merged ((i, j) and (j, i) alike), zeros dropped, each pair
// with its smaller index first.
QuadTerms cleanQuad(int n, const int* row, const int* col, const double* val) {
    // The caller's arrays are copied first because cleanTriples works in place.
    QuadTerms q;
    q.row.assign(row, row + n);
    q.col.assign(col, col + n);
    q.val.assign(val, val + n);
    // Only the first `kept` entries are meaningful after this call, so the three vectors are cut
    // to that length together and stay parallel.
    const size_t kept = cleanTriples(q.row.data(), q.col.data(), q.val.data(), q.size());
    q.row.resize(kept);
    q.col.resize(kept);
    q.val.resize(kept);
    for (size_t k = 0; k < kept; ++k) {
        // Reordering a pair does not change its product: a term (4, 1) with value 3 is stored as
        // (1, 4) with value 3.
        if (q.row[k] > q.col[k]) std::swap(q.row[k], q.col[k]);
        // Clamping comes after the merge, so it applies to the sum of the duplicates and not to
        // each part.
        q.val[k] = clampInfinity(q.val[k]);
    }
    return q;
}

// Checks the breakpoints before anything is queued and returns 0 or a code recorded on the model.
// A count of 0 gets past the tests written out here, and VDLsetpwlobj uses it to remove a term; a
// single point is refused because it defines no slope.
int checkPoints(VDLmodel* model, int npts, const double* x, const double* y) {
    if (int rc = checkCount(model, npts, "points")) return rc;
    if (int rc = checkArray(model, npts, x, "x values")) return rc;
    if (int rc = checkArray(model, npts, y, "y values")) return rc;
    if (npts == 1)
        return fail(model, VDL_ERROR_INVALID_PIECEWISE_OBJ, "A piecewise-linear objective needs at least two points");
    for (int k = 0; k < npts; ++k) {
        // This test comes before the order test because a comparison with NaN is false, which
        // would let a NaN pass as being in order. Values at or beyond kInfinity are refused here,
        // not clamped as coefficients are.
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]) || std::fabs(x[k]) >= kInfinity ||
            std::fabs(y[k]) >= kInfinity)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Point %d of the piecewise-linear objective is not finite",
                        k);
        // Equal neighbours are allowed and describe a jump. The x values 0, 1, 1, 2 pass, while 0,
        // 2, 1 fail at point 2.
        if (k > 0 && x[k] < x[k - 1])
            return fail(model, VDL_ERROR_INVALID_PIECEWISE_OBJ,
                        "The x values of a piecewise-linear objective must not decrease (point %d)", k);
    }
    return 0;
}

}  // namespace

// The solution holds one vector of values per attribute, keyed by the attribute's position in the
// attribute table, with one entry per objective. ObjNumber picks the entry; the index argument is
// not used.
int readObjNVal(VDLmodel* m, const AttrDef& a, int, double& num, const char*&) {
    int k = 0;
    if (int rc = selectedObjective(m, a, false, &k)) return rc;
    const auto& values = m->state->solution.element;
    // The key comes from pointer subtraction, so `a` must be a reference into the attribute table
    // itself. A copy of the AttrDef would give a meaningless key.
    auto it = values.find(static_cast<int>(&a - &attrDef(0)));
    // An objective can be stored and still have no value, either because the solution has no such
    // vector or because the vector is shorter than the selected objective needs.
    if (it == values.end() || static_cast<size_t>(k) >= it->second.size())
        return fail(m, VDL_ERROR_DATA_NOT_AVAILABLE, "Unable to retrieve attribute '%s'", a.name);
    num = it->second[static_cast<size_t>(k)];
    return 0;
}

// With 1 objective stored and a queued VDLsetobjectiven for index 3, objectivesQueued is 4 and so
// is the result. The larger count is taken because either one can be ahead of the other.
size_t referableObjectives(const ModelState& s) { return std::max(s.objectives.size(), s.objectivesQueued); }

// On success *objective lies in the range 0 to limit - 1; on failure it is left untouched. A model
// with no stored objectives refuses every read, even with ObjNumber 0, because the limit is then
// 0.
int selectedObjective(VDLmodel* model, const AttrDef& a, bool forWrite, int* objective) {
    const ModelState& s = *model->state;
    const int k = intParam(s.env, ParamId::ObjNumber);
    // Reads index the stored objectives at once, so only those count. A write takes effect later
    // and may name an objective that is still queued.
    const size_t limit = forWrite ? referableObjectives(s) : s.objectives.size();
    // The sign is tested first, because a negative k cast to size_t would become a huge number.
    if (k < 0 || static_cast<size_t>(k) >= limit)
        return fail(model, VDL_ERROR_DATA_NOT_AVAILABLE,
                    "Attribute '%s' is not available: ObjNumber is %d and the model has %zu objectives", a.name, k,
                    limit);
    *objective = k;
    return 0;
}

// The objective comes from ObjNumber and the variable from `index`. The value read is that of the
// last update, so a queued coefficient does not show yet.
int readObjN(VDLmodel* m, const AttrDef& a, int index, double& num, const char*&) {
    int k = 0;
    if (int rc = selectedObjective(m, a, false, &k)) return rc;
    num = objectiveCoeff(*m->state, static_cast<size_t>(k), static_cast<size_t>(index));
    return 0;
}

namespace {

// Shared by Obj and by ObjN of objective 0, so both keep the rule that a coefficient and a
// piecewise-linear term exclude each other. Even a coefficient of 0 removes the term.
void setCoefficient(ModelState& s, int index, double num) {
    s.cols.obj[static_cast<size_t>(index)] = num;
    // pwlobj can be shorter than the column list, since VDLsetpwlobj grows it only as far as it
    // needs. A column past its end has no term to remove.
    if (static_cast<size_t>(index) < s.pwlobj.size()) s.pwlobj[static_cast<size_t>(index)] = PwlObj();
}

}  // namespace

void applyObj(ModelState& s, const AttrDef&, int index, double num, const std::string&) {
    setCoefficient(s, index, num);
}

void addObjectiveCoefficient(ModelState& s, size_t j, double v) {
    // A column has no term either when pwlobj does not reach it or when its entry is empty. Here
    // the value adds to the coefficient, unlike setCoefficient, which replaces it.
    if (j >= s.pwlobj.size() || s.pwlobj[j].empty()) {
        s.cols.obj[j] += v;
        return;
    }
    PwlObj& f = s.pwlobj[j];
    // Whether the last (first) piece is a jump, a repeated identical point
    // counting once.  Beyond such a jump the term stays level: a point one
    // unit out states that level as a piece, which then takes the slope v too.
    auto jumpAtEnd = [&f](bool last) {
        // The search walks inward from the chosen end and skips points identical to the end point.
        // The first different point decides: the same x means a jump, another x an ordinary piece.
        // For (0,0), (1,1), (1,3) the last end compares (1,3) with (1,1) and reports a jump, while
        // the first end does not.
        const size_t n = f.x.size(), end = last ? n - 1 : 0;
        for (size_t k = 1; k < n; ++k) {
            const size_t other = last ? n - 1 - k : k;
            if (f.x[other] != f.x[end] || f.y[other] != f.y[end]) return f.x[other] == f.x[end];
        }
        // Every point is the same, or there is only one, so there is no jump to extend.
        return false;
    };
    const bool jumpLast = jumpAtEnd(true), jumpFirst = jumpAtEnd(false);
    if (jumpLast) {
        // For (0,0), (1,1), (1,3) this adds (2,3), which spells out the level part after the jump.
        // With v = 2 the loop below then gives y values 0, 3, 5, 7, so the last piece rises from 5
        // to 7 with slope 2. Without the extra point the term would stay level beyond x = 1 and
        // lose v there.
        f.x.push_back(f.x.back() + 1.0);
        f.y.push_back(f.y.back());
    }
    if (jumpFirst) {
        // The mirror case puts a point one unit to the left with the same y. It goes in front so
        // that the x values still do not decrease.
        f.x.insert(f.x.begin(), f.x.front() - 1.0);
        f.y.insert(f.y.begin(), f.y.front());
    }
    // Adding v x at the breakpoints adds it along each piece too, since both are linear between
    // breakpoints. Two points of a jump share their x and move by the same amount, so the height
    // of the jump is kept.
    for (size_t k = 0; k < f.x.size(); ++k) f.y[k] += v * f.x[k];
}

void dropCoefficientsUnderPwlTerms(ModelState& s) {
    // The two vectors can differ in length, so the loop stops at the shorter one.
    for (size_t j = 0; j < std::min(s.pwlobj.size(), s.cols.obj.size()); ++j)
        if (!s.pwlobj[j].empty()) s.cols.obj[j] = 0.0;
}

// Objective 0 has its coefficients in the columns, the others in their own vector. For those,
// s.objectives[objective] must exist by now: a write may be accepted while its objective is only
// queued, so the edit that creates it has to be applied first.
void applyObjN(ModelState& s, int objective, int index, double num, const std::string&) {
    if (objective == 0) {
        setCoefficient(s, index, num);
        return;
    }
    auto& coeffs = s.objectives[objective].coeffs;
    // The vector grows only when a column past its end is written. With 2 entries and index 4 it
    // becomes 5 long, and columns 2 and 3 get 0.
    if (coeffs.size() <= static_cast<size_t>(index)) coeffs.resize(index + 1, 0.0);
    coeffs[index] = num;
}

int readObjNCon(VDLmodel* m, const AttrDef& a, int, double& num, const char*&) {
    int k = 0;
    if (int rc = selectedObjective(m, a, false, &k)) return rc;
    num = objectiveConstant(*m->state, static_cast<size_t>(k));
    return 0;
}

// Objective 0 keeps its constant in objCon, which ModelObjective also writes; the others keep it
// in their own Objective. As in applyObjN, an objective above 0 must exist before this runs.
void applyObjNCon(ModelState& s, int objective, int, double num, const std::string&) {
    (objective == 0 ? s.objCon : s.objectives[objective].constant) = num;
}

}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLsetobjective(VDLmodel* model, int sense, double constant, int lnz, const int* lind, const double* lval,
                    int qnz, const int* qrow, const int* qcol, const double* qval) {
    // All arguments are checked before the build starts, so a call that fails a check queues
    // nothing and leaves the model's objective as it was.
    if (int rc = checkModel(model)) return rc;
    if (sense != 0 && sense != 1 && sense != -1)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid objective sense %d (use 0, 1 or -1)", sense);
    if (int rc = checkFinite(model, constant, "objective constant")) return rc;
    if (int rc = checkTerms(model, lnz, lind, lval, "linear objective terms")) return rc;
    if (int rc = checkTerms(model, qnz, qrow, qval, "quadratic objective terms")) return rc;
    // checkTerms takes a single index array, here qrow, so the second index of each quadratic term
    // needs its own array check and range check.
    if (int rc = checkArray(model, qnz, qcol, "quadratic objective terms")) return rc;
    if (int rc = checkIndices(model, ElemKind::Var, qnz, qcol)) return rc;
    return guarded(model, [&] {
        ModelState& s = *model->state;
        // The terms are copied and cleaned now, so the caller may reuse its arrays as soon as the
        // call returns.
        ModelObjective o{denseTerms(s, lnz, lind, lval), clampInfinity(constant), cleanQuad(qnz, qrow, qcol, qval),
                         sense};
        // The lambda is mutable because applyTo moves the quadratic terms out of `o`.
        queue(s, [o = std::move(o)](ModelState& st) mutable { o.applyTo(st); });
        return 0;
    });
}

// Index 0 is special: its linear terms and constant become the model objective, which also removes
// the quadratic and piecewise-linear terms, while only priority, weight, tolerances and name go
// into objectives[0]. Any other index keeps everything in its own Objective entry.
int VDLsetobjectiven(VDLmodel* model, int index, int priority, double weight, double abstol, double reltol,
                     const char* name, double constant, int lnz, const int* lind, const double* lval) {
    if (int rc = checkModel(model)) return rc;
    if (index < 0 || index >= kMaxObjectives)
        return fail(model, VDL_ERROR_INDEX_OUT_OF_RANGE, "Objective index %d out of range (0 to %d)", index,
                    kMaxObjectives - 1);
    if (int rc = checkFinite(model, weight, "objective weight")) return rc;
    // NaN is tested by name because NaN < 0.0 is false and would pass. An infinite tolerance is
    // accepted and goes through clampInfinity below.
    if (std::isnan(abstol) || std::isnan(reltol) || abstol < 0.0 || reltol < 0.0)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Objective tolerances must be 0 or more");
    if (int rc = checkFinite(model, constant, "objective constant")) return rc;
    if (int rc = checkTerms(model, lnz, lind, lval, "linear objective terms")) return rc;
    return guarded(model, [&] {
        ModelState& s = *model->state;
        Objective meta;
        meta.priority = priority;
        meta.weight = clampInfinity(weight);
        meta.absTol = clampInfinity(abstol);
        meta.relTol = clampInfinity(reltol);
        meta.name = name ? name : "";
        const size_t k = static_cast<size_t>(index);
        std::optional<ModelObjective> model0;
        if (k == 0) {
            // The sense is 0, so ModelSense stays as it is, and the empty QuadTerms clears the
            // quadratic part.
            model0 = ModelObjective{denseTerms(s, lnz, lind, lval), clampInfinity(constant), QuadTerms(), 0};
        } else {
            meta.constant = clampInfinity(constant);
            meta.coeffs = denseTerms(s, lnz, lind, lval);
        }
        // Both parts travel in one edit, so objective 0 cannot end up with new terms and old
        // priority or weight. The edit runs once, as its contents are moved out.
        queue(s, [k, meta = std::move(meta), model0 = std::move(model0)](ModelState& st) mutable {
            if (model0) model0->applyTo(st);
            // Indices may be set with gaps. Setting index 2 on a model with no objectives creates
            // entries 0 and 1 with default fields. An existing entry is replaced whole, not
            // merged.
            if (st.objectives.size() <= k) st.objectives.resize(k + 1);
            st.objectives[k] = std::move(meta);
        });
        // From here on, attribute writes may address objective k although it is not stored yet;
        // index 2 raises the count to at least 3. The count goes up only after the edit is queued,
        // so an exception while queuing does not leave an objective counted that no edit creates.
        s.objectivesQueued = std::max(s.objectivesQueued, k + 1);
        return 0;
    });
}

// Returns the terms of the last update, not queued ones. Each output may be null, so a caller can
// ask for the count alone, size its arrays and call again. The arrays carry no length and must
// hold all the terms.
int VDLgetq(VDLmodel* model, int* qnzP, int* qrow, int* qcol, double* qval) {
    if (qnzP) *qnzP = 0;
    if (int rc = checkModel(model)) return rc;
    const QuadTerms& q = model->state->qobj;
    if (qrow) std::copy(q.row.begin(), q.row.end(), qrow);
    if (qcol) std::copy(q.col.begin(), q.col.end(), qcol);
    if (qval) std::copy(q.val.begin(), q.val.end(), qval);
    // The count was set to 0 before the model check, so a failed call leaves 0 and not an old
    // value.
    if (qnzP) *qnzP = static_cast<int>(q.size());
    return 0;
}

// Replaces the variable's whole term. With npts = 0 the term is removed and the coefficient is
// left as it is, which is 0 if an earlier term had replaced it and nothing has set it since.
int VDLsetpwlobj(VDLmodel* model, int var, int npts, const double* x, const double* y) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkIndices(model, ElemKind::Var, 1, &var)) return rc;
    if (int rc = checkPoints(model, npts, x, y)) return rc;
    ModelState& s = *model->state;
    return guarded(model, [&] {
        PwlObj points;
        // The points are copied so that the queued edit does not depend on the caller's arrays.
        points.x.assign(x, x + npts);
        points.y.assign(y, y + npts);
        const size_t j = static_cast<size_t>(var);
        queue(s, [j, points = std::move(points)](ModelState& st) mutable {
            // The vector grows on demand, and the columns in between get empty terms, which count
            // as having none.
            if (st.pwlobj.size() <= j) st.pwlobj.resize(j + 1);
            // The term replaces the variable's coefficient.
            if (!points.empty() && j < st.cols.obj.size()) st.cols.obj[j] = 0.0;
            st.pwlobj[j] = std::move(points);
        });
        return 0;
    });
}

// Reads the term of the last update, with the same two-step use as VDLgetq: first the count with
// null arrays, then the points.
int VDLgetpwlobj(VDLmodel* model, int var, int* nptsP, double* x, double* y) {
    if (nptsP) *nptsP = 0;
    if (int rc = checkModel(model)) return rc;
    const ModelState& s = *model->state;
    if (int rc = checkIndex(model, ElemKind::Var, var, s.kind(ElemKind::Var).count)) return rc;
    const size_t j = static_cast<size_t>(var);
    // A column past the end of pwlobj has no term. That is a success with a count of 0, not an
    // error.
    if (j >= s.pwlobj.size()) return 0;
    const PwlObj& p = s.pwlobj[j];
    if (x) std::copy(p.x.begin(), p.x.end(), x);
    if (y) std::copy(p.y.begin(), p.y.end(), y);
    if (nptsP) *nptsP = static_cast<int>(p.x.size());
    return 0;
}

}  // extern "C"
