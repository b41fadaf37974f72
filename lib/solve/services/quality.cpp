// The quality measures of a stored solution, computed once, when the first
// of them is read after a solve.  Each measure keeps its largest violation,
// the first position where it occurs (-1 when nothing is violated) and the
// sum.
//
// Positions: bound, integrality and dual residual measures number the
// variables; constraint measures the linear constraints (the first part of
// the combined constraint numbering); the dual violation numbers the rows
// first (sign of Pi), then the columns after them (sign of RC); the
// complementarity violation numbers the variables first, then the rows.  So
// the element a report names is found directly for the kind it names first.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "solve/model/row_activity.h"
#include "store/attrs.h"
#include "store/solving_side.h"

namespace vdl {
namespace {

struct Worst {
    double max = 0.0, sum = 0.0;
    int index = -1;
    void add(double v, size_t at) {
        if (!(v > 0.0)) return;
        sum += v;
        if (v > max) {
            max = v;
            index = static_cast<int>(at);
        }
    }
};

void storeMeasure(Solution& sol, const std::string& name, const Worst& w) {
    sol.setModel(name.c_str(), w.max);
    sol.setModel((name + "Index").c_str(), w.index);
    sol.setModel((name + "Sum").c_str(), w.sum);
}

// Stores <base><measure> with its Index and Sum, and the scaled
// <base>S<measure> family where the measure has one.
void store(Solution& sol, const std::string& base, const char* measure, const Worst& w, bool scaled) {
    storeMeasure(sol, base + measure, w);
    if (scaled) storeMeasure(sol, base + "S" + measure, w);
}

bool finite(double v) { return std::fabs(v) < kInfinity; }

// How far a value is outside [lo, hi].
double outside(double v, double lo, double hi) { return std::max({lo - v, v - hi, 0.0}); }

// The part of a dual value d (sign as for minimising) that pushes against a
// side that does not exist, and its complementarity product with the
// distance to the side it pushes against.
struct DualCheck {
    double violation = 0.0, complementarity = 0.0;
    DualCheck(double d, double v, double lo, double hi) {
        if (d > 0.0) {
            if (finite(lo)) complementarity = d * std::fabs(v - lo);
            else violation = d;
        } else if (d < 0.0) {
            if (finite(hi)) complementarity = -d * std::fabs(hi - v);
            else violation = -d;
        }
    }
};

bool isIntegerType(char t) { return t == 'B' || t == 'I' || t == 'N'; }

// Adds the quality attributes of the solution in `sol` to it, measured
// against the updated model `s`.  Nothing is added without primal values
// (X); the dual measures need Pi and RC too.  MaxVio is the largest bound,
// constraint or integrality violation.  The engine gets the model unscaled,
// so each scaled measure (BoundSVio, ...) equals its unscaled one.
void storeQuality(const ModelState& s, Solution& sol) {
    const std::vector<double>* x = sol.elementValues("X");
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    if (!x || x->size() < n) return;
    const Columns& cols = s.cols;
    const Rows& rows = s.rows;

    Worst bound, integrality;
    for (size_t j = 0; j < n; ++j) {
        const double xj = (*x)[j];
        double v = outside(xj, cols.lb[j], cols.ub[j]);
        // Semi-continuous and semi-integer variables may also sit at zero.
        if (cols.vtype[j] == 'S' || cols.vtype[j] == 'N') v = std::min(v, std::fabs(xj));
        bound.add(v, j);
        if (isIntegerType(cols.vtype[j])) integrality.add(std::fabs(xj - std::round(xj)), j);
    }

    const std::vector<double> activity = rowActivities(s, *x);

    const std::vector<double>* slack = sol.elementValues("Slack");
    Worst constr, residual;
    for (size_t i = 0; i < m; ++i) {
        const auto [lo, hi] = rows.interval(i);
        constr.add(outside(activity[i], lo, hi), i);
        if (slack && slack->size() >= m) residual.add(std::fabs(rows.rhs[i] - activity[i] - (*slack)[i]), i);
    }

    store(sol, "Bound", "Vio", bound, true);
    store(sol, "Constr", "Vio", constr, true);
    store(sol, "Constr", "Residual", residual, true);
    store(sol, "Int", "Vio", integrality, false);
    sol.setModel("MaxVio", std::max({bound.max, constr.max, integrality.max}));

    const std::vector<double>* pi = sol.elementValues("Pi");
    const std::vector<double>* rc = sol.elementValues("RC");
    if (!pi || !rc || pi->size() < m || rc->size() < n) return;
    // Dual values as for minimising: maximising flips their signs.
    const double sense = s.modelSense < 0 ? -1.0 : 1.0;

    Worst dual, complementarity, dualResidual;
    for (size_t i = 0; i < m; ++i) {
        const auto [lo, hi] = rows.interval(i);
        const DualCheck c(sense * (*pi)[i], activity[i], lo, hi);
        dual.add(c.violation, i);
        complementarity.add(c.complementarity, n + i);
    }
    for (size_t j = 0; j < n; ++j) {
        const DualCheck c(sense * (*rc)[j], (*x)[j], cols.lb[j], cols.ub[j]);
        dual.add(c.violation, m + j);
        complementarity.add(c.complementarity, j);
    }

    // RC = c + Qx - A'Pi: the objective gradient less the rows' share.
    std::vector<double> gradient(cols.obj.begin(), cols.obj.begin() + n);
    for (size_t k = 0; k < s.qobj.size(); ++k) {
        gradient[s.qobj.row[k]] += s.qobj.val[k] * (*x)[s.qobj.col[k]];
        gradient[s.qobj.col[k]] += s.qobj.val[k] * (*x)[s.qobj.row[k]];
    }
    for (size_t i = 0; i < m; ++i)
        for (size_t k = rows.beg[i]; k < rows.beg[i + 1]; ++k) gradient[rows.ind[k]] -= rows.val[k] * (*pi)[i];
    for (size_t j = 0; j < n; ++j) dualResidual.add(std::fabs(gradient[j] - (*rc)[j]), j);

    store(sol, "Dual", "Vio", dual, true);
    store(sol, "Dual", "Residual", dualResidual, true);
    store(sol, "Compl", "Vio", complementarity, false);
}

}  // namespace

void settleQuality(ModelState& s) {
    if (!s.solution.qualityDue) return;
    storeQuality(s, s.solution);
    s.solution.qualityDue = false;
}

}  // namespace vdl
