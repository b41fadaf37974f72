// The user callback's plugins in a SCIP instance: a constraint handler that
// shows every candidate solution to the callback (MIPSOL) and enforces the
// lazy rows it hands in, a separator that shows node relaxations (MIPNODE)
// and adds its cuts, and an event handler for PRESOLVE and SIMPLEX events.
#pragma once
#include "solve/scip/engine.h"

namespace vdl::scip {

// Installs the plugins when the model has a user callback (before
// SCIPsolve); their data lives until the instance is freed.
void installCallbackPlugins(Instance& inst, const Problem& p, EventSink& sink);

// Hands the model's MIP start (Start values) to SCIP before its search
// (start.cpp).
void passStart(VDLmodel* model, Instance& inst, const Problem& p);

// Hands a multi-objective level the last level's point x (all the solver
// model's columns, holding the kept rows) as its start (start.cpp).
void passLevelStart(Instance& inst, const Problem& p, const SolverLp& lp, const std::vector<double>& x);

}  // namespace vdl::scip
