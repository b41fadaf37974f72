/*
 * Sums the terms of linear and quadratic rows at a point, tracking the largest term beside the
 * sum. The per-row functions return both numbers, and the whole-model ones call them row by row
 * and keep the sum alone.
 */
#include "solve/model/row_activity.h"

#include <algorithm>
#include <cmath>

namespace vdl {
namespace {

// The largest term survives cancellation: 1e8 - 1e8 + 1 has value 1 but largestTerm 1e8, which
// shows how much rounding the sum may carry.
void add(Activity& a, double term) {
    a.value += term;
    a.largestTerm = std::max(a.largestTerm, std::fabs(term));
}

double at(const std::vector<double>& x, int j) { return x[static_cast<size_t>(j)]; }

}  // namespace

Activity rowActivity(const Rows& rows, size_t i, const std::vector<double>& x) {
    Activity a;
    for (size_t k = rows.beg[i]; k < rows.beg[i + 1]; ++k) add(a, rows.val[k] * at(x, rows.ind[k]));
    return a;
}

Activity quadraticRowActivity(const QConstr& c, const std::vector<double>& x) {
    Activity a;
    for (size_t k = 0; k < c.lind.size(); ++k) add(a, c.lval[k] * at(x, c.lind[k]));
    // An off-diagonal pair counts once, as val * x_row * x_col, without doubling.
    for (size_t k = 0; k < c.q.size(); ++k) add(a, c.q.val[k] * at(x, c.q.row[k]) * at(x, c.q.col[k]));
    return a;
}

std::vector<double> rowActivities(const ModelState& s, const std::vector<double>& x) {
    std::vector<double> activity(s.kind(ElemKind::Constr).count);
    for (size_t i = 0; i < activity.size(); ++i) activity[i] = rowActivity(s.rows, i, x).value;
    return activity;
}

std::vector<double> quadraticRowActivities(const ModelState& s, const std::vector<double>& x) {
    std::vector<double> activity(s.kind(ElemKind::QConstr).count);
    for (size_t i = 0; i < activity.size(); ++i) activity[i] = quadraticRowActivity(s.qconstrs[i], x).value;
    return activity;
}

}  // namespace vdl
