// What kind of model the updated model is: the one classification of the
// stored model that the engine choice, the translation, the solution check,
// the model attributes (IsMIP, IsQP, IsQCP) and the derived models share.
// The solver model's own class (solve.h's ModelClass) follows from it plus
// the reformulations, and the engine choice's road from it plus convexity.
#pragma once
#include "store/model.h"

namespace vdl {

struct ModelShape {
    bool discreteColumns = false;     // binary, integer, semi-continuous or semi-integer
    bool semiColumns = false;         // semi-continuous or semi-integer
    bool logical = false;             // SOS or general constraints
    bool pwlObjective = false;        // piecewise-linear objective terms
    bool quadraticObjective = false;  // terms in the quadratic objective
    bool quadraticRows = false;
    bool multipleObjectives = false;

    // Solved as a MIP whatever the engine (IsMIP).
    bool integer() const { return discreteColumns || logical; }
    // Reformulated with auxiliaries on an engine without those kinds.
    bool reformulated() const { return logical || pwlObjective; }
};

ModelShape shapeOf(const ModelState& s);

}  // namespace vdl
