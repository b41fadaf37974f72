// What the store asks of the solving side: the solve state every model
// holds, whether a long call runs on a model, and the results measured on
// their first read.  Declared here and defined under solve/ (solve_state.cpp,
// quality.cpp, highs/ranging.cpp): the store needs none of its headers.
#pragma once
#include "vordal.h"

namespace vdl {

struct ModelState;
struct SolveState;

// A model's solve state (solve/solve.h), made with the model and freed with it.
SolveState* newSolveState(VDLmodel* model);
struct SolveStateDelete {
    void operator()(SolveState* state) const;
};

// Whether a solve, IIS search, tuning run or batch submission runs on the
// model (another thread's call): freeing or updating it then is refused.
bool solveRunning(VDLmodel* model);
int refuseWhileSolving(VDLmodel* model);
// While a long call runs, the model (its stored elements, results, error
// message and environment) belongs to the thread running it: the solve reads
// the model and writes its results without a lock.  Every call from any other
// thread is refused then, except VDLterminate; the callbacks run on the
// solving thread.
bool solvingElsewhere(VDLmodel* model);
int refuseOtherThreadWhileSolving(VDLmodel* model);

// Gives a copy of the model what the user set for the model's solves and a
// copy keeps: the tuning results and signal handling.  The copy solves on its
// own: busy mark, callback, interrupts and environments stay with the model.
void copySolveSettings(VDLmodel* model, VDLmodel* copy);

// Stores the quality attributes (BoundVio ... IntVioSum, MaxVio) of the
// model's solution when a solve left them owed (Solution::qualityDue).
// Measuring takes a pass over the model, which most solves never need, so it
// waits for the first read; the solution is dropped by any update that
// changes the model, so the measures are those of the model as solved.
void settleQuality(ModelState& s);

// Stores the sensitivity ranges (SAObjLow ... SARHSUp) and the condition
// numbers of the final basis (Kappa, KappaExact) of an LP solved to
// optimality, when a solve left them owed (Solution::sensitivityDue).  The
// solver derives them from the basis it kept after the solve, which costs
// more than most solves need, so this waits for the first read; the
// solution, and the flag with it, is dropped by any update that changes the
// model.  What the solver cannot give stays unavailable.
void settleSensitivity(VDLmodel* model);

}  // namespace vdl
