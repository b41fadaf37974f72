// Ruiz equilibration of the conic form's KKT data: columns scaled by D,
// rows of G by E (a second-order cone's rows by one factor, so that it stays
// the cone), the objective by a scalar, so that the entries of
// [P G'; G 0] and of the cost are near 1 in size:
//
//   P <- s D P D,  c <- s D c,  G <- E G D,  h <- E h.
//
// A point (x~, s~, z~) of the scaled form is (D x~, E^-1 s~, E z~ / s) of
// the given one.
#pragma once
#include <vector>

#include "solve/conic/form.h"

namespace vdl {

struct Equilibration {
    std::vector<double> d, e;
    double cost = 1.0;
};

Equilibration equilibrate(ConicProblem& p);

}  // namespace vdl
