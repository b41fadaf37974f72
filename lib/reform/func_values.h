// The functions f of the constraints y = f(x) that are approximated
// (POLY and EXP .. LOGISTIC): their values, curvature and domains.
#pragma once
#include <string>
#include <vector>

#include "store/model.h"

namespace vdl {

class UnivariateFunction {
public:
    // `g` has the layout of store/genconstr_func.h.
    explicit UnivariateFunction(const GenConstr& g);

    double value(double x) const;
    // f''(x): its sign tells where f is convex or concave.
    double curvature(double x) const;
    // The points strictly inside (lo, hi) where f changes between convex and
    // concave, ascending.
    std::vector<double> inflections(double lo, double hi) const;
    // Empty when f is defined and smooth on all of [lo, hi], else why not.
    std::string domainFault(double lo, double hi) const;

private:
    int type_;
    double a_ = 0.0;
    std::vector<double> p_;  // polynomial coefficients, highest power first
};

}  // namespace vdl
