// The parameters a solve's roads decide by (tolerances, limits, the choice
// of road), read from the model's environment once, when a long call on the
// model begins (BusyGuard, derived models), into one value the roads
// read: settingsOf(model).  The engines still take their own parameters
// through their tables, from the environment they are handed (a level's own,
// with several objectives).
#pragma once

#include "vordal.h"

namespace vdl {

struct SolveSettings {
    double feasibilityTol = 0.0, intFeasTol = 0.0, optimalityTol = 0.0, psdTol = 0.0;
    double timeLimit = 0.0, iterationLimit = 0.0;
    double mipGap = 0.0, mipGapAbs = 0.0;
    double barConvTol = 0.0, barQCPConvTol = 0.0;
    int barIterLimit = 0;
    int presolve = 0, method = 0, nonConvex = 0;
    int lazyConstraints = 0, infUnbdInfo = 0, qcpDual = 0, lpWarmStart = 0;
    int poolSolutions = 0, solutionLimit = 0;

    // Every parameter at its default.
    SolveSettings();
    explicit SolveSettings(const VDLenv* env);

    // Whether BarIterLimit was set away from its default (a cap of the user's).
    bool barIterLimitSet() const;
};

}  // namespace vdl
