// The ray LP itself (ray_lp.cpp), below improvingRay (general_ray.cpp),
// which runs it once or more for the general constraints' choices.
#pragma once
#include "solve/proof/claims.h"
#include "solve/proof/general_directions.h"

namespace vdl {

// improvingRay's verdict over one ray LP: the general constraints that move
// along a ray as `generals` has them (general_directions.h), or (null) at
// direction 0.  *direction, when asked for: the improving direction found
// (empty where the search does not give one).
Verdict coneRay(VDLmodel* model, const SolverLp& lp, double timeLimit, const std::vector<double>* x,
                const GeneralDirections* generals, std::vector<double>* direction);

}  // namespace vdl
