// The activity of the user's rows at a point over the user's columns: what
// the slacks report, what the solution check and the quality measures hold
// against the sides, and what a callback's solution is tested with.
#pragma once
#include <vector>

#include "store/model.h"

namespace vdl {

// A row's activity (the sum of its terms) and its largest term in
// magnitude, the scale its tolerance is measured against.
struct Activity {
    double value = 0.0;
    double largestTerm = 0.0;
};

// Linear row i of the updated model at x.
Activity rowActivity(const Rows& rows, size_t i, const std::vector<double>& x);
// A quadratic row at x: its linear terms, then its quadratic ones.
Activity quadraticRowActivity(const QConstr& c, const std::vector<double>& x);

// The activity of every linear row, and of every quadratic row, at x.
std::vector<double> rowActivities(const ModelState& s, const std::vector<double>& x);
std::vector<double> quadraticRowActivities(const ModelState& s, const std::vector<double>& x);

}  // namespace vdl
