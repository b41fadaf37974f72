// Multiple objectives, solved hierarchically: objectives of higher priority
// first, objectives of equal priority blended by their weights (the levels
// below, solved by levels.cpp with either engine).  All objectives share the
// model sense; only objective 0 may have quadratic terms.
#include <algorithm>
#include <cmath>
#include <map>

#include "solve/solve.h"

namespace vdl {

std::vector<ObjectiveLevel> objectiveLevels(const ModelState& s, const Translation& t) {
    std::vector<ObjectiveLevel> levels;
    if (s.objectives.size() <= 1) return levels;
    const std::vector<double>& cost0 = t.lp.cost;  // objective 0 with its piecewise-linear terms
    const size_t total = cost0.size(), n = s.kind(ElemKind::Var).count;
    std::map<int, ObjectiveLevel, std::greater<int>> byPriority;
    for (size_t k = 0; k < s.objectives.size(); ++k) {
        const Objective& o = s.objectives[k];
        ObjectiveLevel& level = byPriority[o.priority];
        level.priority = o.priority;
        level.objectives.push_back(static_cast<int>(k));
        level.cost.resize(total, 0.0);
        if (k == 0) {
            for (size_t j = 0; j < total; ++j) level.cost[j] += o.weight * cost0[j];
            const QuadTerms& q = t.lp.quadratic;
            for (size_t e = 0; e < q.size(); ++e) {
                level.quadratic.row.push_back(q.row[e]);
                level.quadratic.col.push_back(q.col[e]);
                level.quadratic.val.push_back(o.weight * q.val[e]);
            }
        } else {
            for (size_t j = 0; j < n; ++j) level.cost[j] += o.weight * objectiveCoeff(s, k, j);
        }
        level.offset += o.weight * objectiveConstant(s, k);
        level.absTol = std::max(level.absTol, o.absTol);
        level.relTol = std::max(level.relTol, o.relTol);
    }
    for (auto& [priority, level] : byPriority) levels.push_back(std::move(level));
    return levels;
}

std::vector<double> objectiveValues(const ModelState& s, const Translation& t, const std::vector<double>& x) {
    const size_t n = s.kind(ElemKind::Var).count;
    std::vector<double> values(s.objectives.size(), 0.0);
    if (x.size() < n) return values;
    for (size_t k = 0; k < values.size(); ++k) {
        double v = objectiveConstant(s, k);
        for (size_t j = 0; j < n; ++j) v += objectiveCoeff(s, k, j) * x[j];
        values[k] = v;
    }
    // Objective 0's quadratic and piecewise-linear terms are evaluated at x.
    const QuadTerms& q = t.lp.quadratic;
    for (size_t e = 0; e < q.size(); ++e)
        values[0] += q.val[e] * x[static_cast<size_t>(q.row[e])] * x[static_cast<size_t>(q.col[e])];
    for (const PwlTermInfo& p : t.pwl)
        values[0] += p.convex ? pwlValue(s.pwlobj[static_cast<size_t>(p.col)], x[static_cast<size_t>(p.col)])
                              : x[static_cast<size_t>(p.value)];
    return values;
}

}  // namespace vdl
