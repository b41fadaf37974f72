// The one parameter table: every parameter's name, type, range, default,
// flags and help prose, in the library's index order.  Everything else about
// parameters (lookup, information, setting, files, logging, help texts) is
// driven from it.
//
//   PI(name, minimum, maximum, default, flags, purpose[, notes])   integer
//   PD(name, minimum, maximum, default, flags, purpose[, notes])   double;
//                                        INF bounds mean unbounded
//   PS(name, default, flags, purpose[, notes])                     string
//
// purpose and notes are the prose of the parameter's help text, with their
// line breaks; the type, range and default shown with them come from the row
// itself.  A purpose of nullptr: the parameter has no help text.
#pragma once

// Expands one row per parameter through the three macros the user passes in, so each use can pick
// the columns it needs, and a new row reaches them all. Row order fixes the index, so inserting or
// moving a row shifts the ones after it. INF, MAXINT, SILENT and OPAQUE must have a meaning where
// the table is expanded. The row macros must accept a missing notes argument. Every line but the
// last needs its backslash, and comments inside must use the block form, because a line comment
// would swallow all the rows joined after it.
#define VDL_PARAM_TABLE(PI, PD, PS)                                                         \
    /* termination */                                                                       \
    PI(BarIterLimit, 0, MAXINT, 1000, 0,                                                    \
       "Terminate after the specified number of barrier iterations have been\n"             \
       "performed while optimizing a model.")                                               \
    PD(Cutoff, -INF, INF, INF, 0,                                                           \
       "Solutions whose objective values are worse than the specified value\n"              \
       "are not wanted.  For a minimization model the optimization stops\n"                 \
       "once the best bound rises above the cutoff; for a maximization model\n"             \
       "once it falls below it.")                                                           \
    PD(IterationLimit, 0, INF, INF, 0,                                                      \
       "Terminate after the specified number of simplex iterations have been\n"             \
       "performed while optimizing a model.")                                               \
    PD(MemLimit, 0, INF, INF, 0,                                                            \
       "Limits the total memory (in GB) available to the optimizer.  A\n"                   \
       "request for more memory than this returns an out-of-memory error.")                 \
    PD(NodeLimit, 0, INF, INF, 0,                                                           \
       "Terminate after the specified number of branch-and-bound nodes have\n"              \
       "been explored while optimizing a MIP model.")                                       \
    PD(SoftMemLimit, 0, INF, INF, 0,                                                        \
       "Terminate the optimization once the total memory used (in GB)\n"                    \
       "exceeds the specified value.  Unlike MemLimit, the optimization\n"                  \
       "stops cleanly with a memory-limit status.")                                         \
    PI(SolutionLimit, 1, MAXINT, MAXINT, 0,                                                 \
       "Terminate after the specified number of feasible solutions have been\n"             \
       "found while optimizing a MIP model.")                                               \
    PD(TimeLimit, 0, INF, INF, 0,                                                           \
       "Terminate after the specified amount of time (in seconds) has been\n"               \
       "spent optimizing a model.")                                                         \
    PD(WorkLimit, 0, INF, INF, 0,                                                           \
       "Terminate after the specified amount of work (in work units) has\n"                 \
       "been spent optimizing a model.  Work units are a deterministic\n"                   \
       "measure of effort that does not depend on the load of the machine.")                \
    PD(BestObjStop, -INF, INF, -INF, 0,                                                     \
       "Terminate as soon as a feasible solution is found whose objective\n"                \
       "value is at least as good as the specified value.")                                 \
    PD(BestBdStop, -INF, INF, INF, 0,                                                       \
       "Terminate as soon as the engine determines that the best bound on the\n"            \
       "objective value is at least as good as the specified value.")                       \
    /* tolerances */                                                                        \
    PD(BarConvTol, 0, 1, 1e-8, 0,                                                           \
       "The barrier algorithm terminates when the relative difference\n"                    \
       "between the primal and dual objective values is less than the\n"                    \
       "specified tolerance.")                                                              \
    PD(BarQCPConvTol, 0, 1, 1e-6, 0,                                                        \
       "The barrier algorithm terminates on a QCP model when the relative\n"                \
       "difference between the primal and dual objective values is less than\n"             \
       "the specified tolerance.")                                                          \
    PD(FeasibilityTol, 1e-9, 1e-2, 1e-6, 0,                                                 \
       "All constraints must be satisfied to within the specified tolerance\n"              \
       "(primal feasibility tolerance).")                                                   \
    PD(IntFeasTol, 1e-9, 1e-1, 1e-5, 0,                                                     \
       "An integer variable is considered integral when its value lies\n"                   \
       "within the specified tolerance of the nearest integer.")                            \
    PD(MarkowitzTol, 1e-4, 0.999, 0.0078125, 0,                                             \
       "The threshold pivoting tolerance used to limit numerical error in\n"                \
       "the simplex factorizations.  Larger values give more stable but\n"                  \
       "denser factors.")                                                                   \
    PD(MIPGap, 0, INF, 1e-4, 0,                                                             \
       "The MIP solver terminates when the relative gap between the best\n"                 \
       "bound and the objective value of the best solution found is less\n"                 \
       "than the specified value.")                                                         \
    PD(MIPGapAbs, 0, INF, 1e-10, 0,                                                         \
       "The MIP solver terminates when the absolute gap between the best\n"                 \
       "bound and the objective value of the best solution found is less\n"                 \
       "than the specified value.")                                                         \
    PD(OptimalityTol, 1e-9, 1e-2, 1e-6, 0,                                                  \
       "Reduced costs must all be smaller than the specified tolerance in\n"                \
       "the improving direction for a basis to be optimal (dual feasibility\n"              \
       "tolerance).")                                                                       \
    PD(PSDTol, 0, INF, 1e-6, 0,                                                             \
       "The tolerance used to decide whether the quadratic objective of a\n"                \
       "model is positive semi-definite.  Larger values accept matrices with\n"             \
       "small negative eigenvalues.")                                                       \
    /* simplex */                                                                           \
    PI(InfUnbdInfo, 0, 1, 0, 0,                                                             \
       "Set to 1 to compute additional information (a Farkas proof or an\n"                 \
       "unbounded ray) for infeasible or unbounded LP models.")                             \
    PI(LPWarmStart, 0, 2, 1, 0,                                                             \
       "Controls how a warm start (a basis or start vector) is used when an\n"              \
       "LP model is solved again: 0 ignores it, 1 uses it for the original\n"               \
       "model, 2 uses it for the presolved model.")                                         \
    PI(NetworkAlg, -1, 1, -1, 0,                                                            \
       "Controls the use of the network simplex algorithm for LP models that\n"             \
       "have a network structure.",                                                         \
       /* notes */ "Value 0 never uses the network algorithm and value 1 tries it first.\n" \
       "The default -1 value lets the engine decide.  The network algorithm\n"              \
       "only applies to pure network LP models.")                                           \
    PI(NormAdjust, -1, 3, -1, 0,                                                            \
       "Chooses the pricing norm of the simplex algorithms.  The default -1\n"              \
       "value chooses automatically; values 0 to 3 select a specific norm.")                \
    PD(ObjScale, -1, INF, 0, 0,                                                             \
       "Divides the objective coefficients by the specified value to avoid\n"               \
       "numerical issues.  A negative value scales by the largest objective\n"              \
       "coefficient raised to that power; 0 chooses automatically.")                        \
    PD(PerturbValue, 0, INF, 0.0002, 0,                                                     \
       "The magnitude of the simplex perturbation, applied when progress\n"                 \
       "stalls on a degenerate model.")                                                     \
    PI(Quad, -1, 1, -1, 0,                                                                  \
       "Enables or disables quad precision computation in the simplex\n"                    \
       "algorithm.  The default -1 value lets the engine decide.")                          \
    PI(ScaleFlag, -1, 3, -1, 0,                                                             \
       "Controls model scaling.  Value 0 turns scaling off, values 1 to 3\n"                \
       "apply increasingly aggressive scaling, and the default -1 value\n"                  \
       "chooses automatically.")                                                            \
    PI(Sifting, -1, 2, -1, 0,                                                               \
       "Controls the use of sifting within the dual simplex algorithm for\n"                \
       "models with many more variables than constraints: 0 off, 1 moderate,\n"             \
       "2 aggressive, -1 automatic.")                                                       \
    PI(SiftMethod, -1, 2, -1, 0,                                                            \
       "The LP method used to solve the sub-problems of sifting: 0 primal\n"                \
       "simplex, 1 dual simplex, 2 barrier, -1 automatic.")                                 \
    PI(SimplexPricing, -1, 3, -1, 0,                                                        \
       "Chooses the variable pricing strategy of the simplex algorithm: 0\n"                \
       "partial pricing, 1 steepest edge, 2 Devex, 3 quick-start steepest\n"                \
       "edge, -1 automatic.")                                                               \
    /* barrier */                                                                           \
    PI(BarCorrectors, -1, MAXINT, -1, 0,                                                    \
       "Limits the number of central corrections performed in each barrier\n"               \
       "iteration.  The default -1 value chooses automatically.")                           \
    PI(BarHomogeneous, -1, 1, -1, 0,                                                        \
       "Controls the use of the homogeneous barrier algorithm, which detects\n"             \
       "infeasibility and unboundedness more reliably: 0 off, 1 on, -1\n"                   \
       "automatic.")                                                                        \
    PI(BarOrder, -1, 1, -1, 0,                                                              \
       "Chooses the fill-reducing ordering of the barrier algorithm: 0\n"                   \
       "approximate minimum degree, 1 nested dissection, -1 automatic.")                    \
    PI(Crossover, -1, 4, -1, 0,                                                             \
       "Determines the crossover strategy used to turn the barrier solution\n"              \
       "of an LP model into a basic solution.  Value 0 disables crossover;\n"               \
       "values 1 to 4 choose the order of the primal and dual pushes; -1\n"                 \
       "chooses automatically.")                                                            \
    PI(CrossoverBasis, -1, 1, -1, 0,                                                        \
       "Chooses how crossover builds its initial basis: 0 quickly, 1 with\n"                \
       "more care for numerical stability, -1 automatically.")                              \
    PI(QCPDual, 0, 1, 0, 0,                                                                 \
       "Set to 1 to compute dual values for QCP models.  Computing them\n"                  \
       "takes extra time.")                                                                 \
    /* MIP */                                                                               \
    PI(BranchDir, -1, 1, 0, 0,                                                              \
       "Chooses which child node is explored first after branching: -1 the\n"               \
       "down branch, 1 the up branch, 0 automatically.")                                    \
    PI(DegenMoves, -1, MAXINT, -1, 0,                                                       \
       "Limits the number of degenerate simplex moves performed to improve\n"               \
       "the root relaxation of a MIP model.  The default -1 value chooses\n"                \
       "automatically.")                                                                    \
    PI(ConcurrentJobs, 0, MAXINT, 0, 0,                                                     \
       "Enables distributed concurrent optimization, which solves one model\n"              \
       "with different settings on the given number of machines.")                          \
    PI(ConcurrentMIP, 1, 64, 1, 0,                                                          \
       "Solves a MIP model with the given number of independent concurrent\n"               \
       "solves, each with its own settings; the first to finish wins.")                     \
    PI(Disconnected, -1, 2, -1, 0,                                                          \
       "Controls how strongly the MIP solver exploits independent components\n"             \
       "of a model: 0 off, 1 moderate, 2 aggressive, -1 automatic.")                        \
    PI(DistributedMIPJobs, 0, MAXINT, 0, 0, nullptr)                                        \
    PD(Heuristics, 0, 1, 0.05, 0,                                                           \
       "Determines the fraction of the MIP solving time spent in heuristics\n"              \
       "that look for feasible solutions.  Larger values find more and\n"                   \
       "better solutions at the cost of slower progress in the best bound.")                \
    PD(ImproveStartGap, 0, INF, 0, 0,                                                       \
       "The MIP solver switches to a search for better solutions, instead of\n"             \
       "proving optimality, once the relative gap falls below the specified\n"              \
       "value.")                                                                            \
    PD(ImproveStartNodes, 0, INF, INF, 0,                                                   \
       "The MIP solver switches to a search for better solutions, instead of\n"             \
       "proving optimality, after the specified number of nodes have been\n"                \
       "explored.")                                                                         \
    PD(ImproveStartTime, 0, INF, INF, 0,                                                    \
       "The MIP solver switches to a search for better solutions, instead of\n"             \
       "proving optimality, after the specified time (in seconds).")                        \
    PI(MinRelNodes, -1, MAXINT, -1, 0,                                                      \
       "The number of nodes explored by the minimum relaxation heuristic\n"                 \
       "when no feasible solution is found at the root.  The default -1\n"                  \
       "value chooses automatically.")                                                      \
    PI(MIPFocus, 0, 3, 0, 0,                                                                \
       "Sets the focus of the MIP solver: 0 balances finding solutions and\n"               \
       "proving optimality, 1 focuses on finding feasible solutions, 2 on\n"                \
       "proving optimality, 3 on moving the best bound.")                                   \
    PI(MIQCPMethod, -1, 1, -1, 0,                                                           \
       "Chooses the method for MIQCP models: 0 solves continuous QCP\n"                     \
       "relaxations at each node, 1 uses linearized outer approximations, -1\n"             \
       "chooses automatically.")                                                            \
    PI(NLPHeur, 0, 1, 1, 0,                                                                 \
       "Controls the nonlinear heuristic for non-convex quadratic models: 0\n"              \
       "off, 1 on.")                                                                        \
    PS(NodefileDir, ".", 0,                                                                 \
       "The directory in which MIP node files are written.")                                \
    PD(NodefileStart, 0, INF, INF, 0,                                                       \
       "When the memory used to store MIP tree nodes exceeds the specified\n"               \
       "amount (in GB), nodes are compressed and written to disk.")                         \
    PI(NodeMethod, -1, 2, -1, 0,                                                            \
       "The algorithm used to solve the node relaxations of a MIP model: 0\n"               \
       "primal simplex, 1 dual simplex, 2 barrier, -1 automatic.")                          \
    PI(NonConvex, -1, 2, -1, 0,                                                             \
       "Controls how non-convex quadratic objectives and constraints are\n"                 \
       "handled: 0 and 1 refuse them, 2 solves them globally, -1 chooses\n"                 \
       "automatically (a global solve).")                                                   \
    PD(NoRelHeurTime, 0, INF, 0, 0,                                                         \
       "Limits the time (in seconds) spent in the no-relaxation heuristic,\n"               \
       "which looks for solutions before the root relaxation is solved.")                   \
    PD(NoRelHeurWork, 0, INF, 0, 0,                                                         \
       "Limits the work (in work units) spent in the no-relaxation\n"                       \
       "heuristic, which looks for solutions before the root relaxation is\n"               \
       "solved.")                                                                           \
    PI(OBBT, -1, 3, -1, 0,                                                                  \
       "Controls the aggressiveness of optimality-based bound tightening,\n"                \
       "which strengthens variable bounds by solving auxiliary problems.",                  \
       /* notes */ "Value 0 disables bound tightening.  Level 1 applies it conservatively,\n"\
       "while level 2 applies it aggressively and level 3 applies it very\n"                \
       "aggressively.  The default -1 value is an automatic setting.")                      \
    PI(PartitionPlace, 0, 31, 15, 0,                                                        \
       "Controls where the partition heuristic runs, as a sum of flags: 16\n"               \
       "before the root relaxation, 8 at the start of the root cut loop, 4\n"               \
       "at its end, 2 at the nodes, 1 when the search ends.")                               \
    PI(PumpPasses, -1, MAXINT, -1, 0,                                                       \
       "The number of passes of the feasibility pump heuristic.  The default\n"             \
       "-1 value chooses automatically.")                                                   \
    PI(RINS, -1, MAXINT, -1, 0,                                                             \
       "The frequency (in nodes) at which the RINS heuristic runs.  Value 0\n"              \
       "disables it; the default -1 value chooses automatically.")                          \
    PS(SolFiles, "", 0,                                                                     \
       "When set, every new MIP solution found is written to a file whose\n"                \
       "name starts with the specified text.")                                              \
    PI(SolutionNumber, 0, MAXINT, 0, SILENT,                                                \
       "Selects which solution of the solution pool the solution attributes\n"              \
       "(such as Xn) refer to.")                                                            \
    PI(SubMIPNodes, -1, MAXINT, 500, 0,                                                     \
       "Limits the number of nodes explored by the sub-MIP heuristics such\n"               \
       "as RINS.")                                                                          \
    PI(Symmetry, -1, 2, -1, 0,                                                              \
       "Controls symmetry detection: 0 off, 1 conservative, 2 aggressive, -1\n"             \
       "automatic.")                                                                        \
    PI(VarBranch, -1, 3, -1, 0,                                                             \
       "Chooses the branching variable selection strategy: 0 pseudo reduced\n"              \
       "cost, 1 pseudo shadow price, 2 maximum infeasibility, 3 strong\n"                   \
       "branching, -1 automatic.")                                                          \
    PI(ZeroObjNodes, -1, MAXINT, -1, 0,                                                     \
       "The number of nodes explored by the zero objective heuristic.  The\n"               \
       "default -1 value chooses automatically.")                                           \
    /* tuning */                                                                            \
    PI(TuneCriterion, -1, 3, -1, 0,                                                         \
       "Chooses what the tuning tool tries to improve: 0 the time to solve,\n"              \
       "1 the optimality gap, 2 the best solution, 3 the best bound; -1\n"                  \
       "chooses automatically.")                                                            \
    PI(TuneJobs, 0, MAXINT, 0, 0,                                                           \
       "Enables distributed tuning on the given number of machines.")                       \
    PI(TuneMetric, -1, 1, -1, 0,                                                            \
       "Chooses how the results of several trials are combined into one\n"                  \
       "score: 0 the average, 1 the maximum, -1 automatically.")                            \
    PI(TuneOutput, 0, 3, 2, 0,                                                              \
       "Controls the amount of output of the tuning tool: 0 none, 1 each\n"                 \
       "improved parameter set, 2 every trial summary, 3 every trial in\n"                  \
       "detail.")                                                                           \
    PI(TuneResults, -2, MAXINT, -2, 0,                                                      \
       "The number of improved parameter sets returned by the tuning tool.\n"               \
       "The value -1 returns every set that improves on the baseline, and\n"                \
       "the default -2 value returns the sets that trade off best.")                        \
    PD(TuneTimeLimit, -1, INF, -1, 0,                                                       \
       "Limits the total time (in seconds) spent by the tuning tool.  The\n"                \
       "default -1 value chooses automatically.")                                           \
    PI(TuneTrials, 1, MAXINT, 3, 0,                                                         \
       "The number of trials run for each parameter set, to limit the effect\n"             \
       "of random variation.")                                                              \
    PD(TuneCleanup, 0, 1, 0, 0,                                                             \
       "The fraction of the tuning time spent in a final cleanup step that\n"               \
       "removes parameter changes which do not help.")                                      \
    PD(TuneTargetMIPGap, 0, INF, 0, 0,                                                      \
       "The tuning tool stops once a parameter set reaches this optimality\n"               \
       "gap.")                                                                              \
    PD(TuneTargetTime, 0, INF, 0.005, 0,                                                    \
       "The tuning tool stops once a parameter set solves the model within\n"               \
       "this time (in seconds).")                                                           \
    /* solution pool */                                                                     \
    PI(PoolSearchMode, 0, 2, 0, 0,                                                          \
       "Chooses how the MIP search fills the solution pool: 0 keeps the\n"                  \
       "solutions found on the way to an optimal one, 1 looks for more\n"                   \
       "solutions without a guarantee, 2 looks for the best PoolSolutions\n"                \
       "solutions.")                                                                        \
    PI(PoolSolutions, 1, MAXINT, 10, 0,                                                     \
       "The number of MIP solutions kept in the solution pool.")                            \
    PD(PoolGap, 0, INF, INF, 0,                                                             \
       "Solutions whose objective values are worse than that of the best\n"                 \
       "solution by more than this relative gap are not kept in the solution\n"             \
       "pool.")                                                                             \
    PD(PoolGapAbs, 0, INF, INF, 0,                                                          \
       "Solutions whose objective values are worse than that of the best\n"                 \
       "solution by more than this absolute gap are not kept in the solution\n"             \
       "pool.")                                                                             \
    /* MIP cuts */                                                                          \
    PI(BQPCuts, -1, 2, -1, 0,                                                               \
       "Controls the generation of boolean quadric polytope cuts.",                         \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(Cuts, -1, 3, -1, 0,                                                                  \
       "Specify the level of aggressiveness of overall cut generation.",                    \
       /* notes */ "Value 0 disables all cuts.  Level 1 applies cuts conservatively,\n"     \
       "while level 2 applies them aggressively and level 3 applies them\n"                 \
       "very aggressively.  The default -1 value is an automatic setting.  Note\n"          \
       "that the individual cut parameters (e.g., CliqueCuts) override the Cuts\n"          \
       "setting.")                                                                          \
    PI(CliqueCuts, -1, 2, -1, 0,                                                            \
       "Controls the generation of clique cuts.",                                           \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(CoverCuts, -1, 2, -1, 0,                                                             \
       "Controls the generation of cover cuts.",                                            \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(FlowCoverCuts, -1, 2, -1, 0,                                                         \
       "Controls the generation of flow cover cuts.",                                       \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(FlowPathCuts, -1, 2, -1, 0,                                                          \
       "Controls the generation of flow path cuts.",                                        \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(GUBCoverCuts, -1, 2, -1, 0,                                                          \
       "Controls the generation of GUB cover cuts.",                                        \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(ImpliedCuts, -1, 2, -1, 0,                                                           \
       "Controls the generation of implied bound cuts.",                                    \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(InfProofCuts, -1, 2, -1, 0,                                                          \
       "Controls the generation of infeasibility proof cuts.",                              \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(MIPSepCuts, -1, 2, -1, 0,                                                            \
       "Controls the generation of MIP separation cuts.",                                   \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(MIRCuts, -1, 2, -1, 0,                                                               \
       "Controls the generation of mixed integer rounding cuts.",                           \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(ModKCuts, -1, 2, -1, 0,                                                              \
       "Controls the generation of mod-k cuts.",                                            \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(NetworkCuts, -1, 2, -1, 0,                                                           \
       "Controls the generation of network cuts.",                                          \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(ProjImpliedCuts, -1, 2, -1, 0,                                                       \
       "Controls the generation of projected implied bound cuts.",                          \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(PSDCuts, -1, 2, -1, 0,                                                               \
       "Controls the generation of positive semi-definite cuts.",                           \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(LiftProjectCuts, -1, 2, -1, 0,                                                       \
       "Controls the generation of lift-and-project cuts.",                                 \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(RelaxLiftCuts, -1, 2, -1, 0,                                                         \
       "Controls the generation of relax-and-lift cuts.",                                   \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(RLTCuts, -1, 2, -1, 0,                                                               \
       "Controls the generation of RLT cuts.",                                              \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(StrongCGCuts, -1, 2, -1, 0,                                                          \
       "Controls the generation of strong Chvatal-Gomory cuts.",                            \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(SubMIPCuts, -1, 2, -1, 0,                                                            \
       "Controls the generation of sub-MIP cuts.",                                          \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(ZeroHalfCuts, -1, 2, -1, 0,                                                          \
       "Controls the generation of zero-half cuts.",                                        \
       /* notes */ "Value 0 disables these cuts.  Level 1 generates them moderately and\n"  \
       "level 2 aggressively.  The default -1 value is an automatic setting.\n"             \
       "This parameter overrides the Cuts setting.")                                        \
    PI(CutAggPasses, -1, MAXINT, -1, 0,                                                     \
       "Limits the number of constraint aggregation passes performed while\n"               \
       "generating cuts.",                                                                  \
       /* notes */ "Value 0 disables aggregation.  The default -1 value is an automatic\n"  \
       "setting.  This parameter overrides the Cuts setting.")                              \
    PI(CutPasses, -1, MAXINT, -1, 0,                                                        \
       "Limits the number of cutting plane passes performed at the root\n"                  \
       "node.",                                                                             \
       /* notes */ "The default -1 value is an automatic setting.  Larger values give\n"    \
       "tighter root relaxations at the cost of more time at the root.")                    \
    PI(GomoryPasses, -1, MAXINT, -1, 0,                                                     \
       "Limits the number of Gomory cut passes performed at the root node.",                \
       /* notes */ "Value 0 disables Gomory cuts.  The default -1 value is an automatic\n"  \
       "setting.  This parameter overrides the Cuts setting.")                              \
    /* distributed and remote services */                                                   \
    PS(WorkerPassword, "", OPAQUE,                                                          \
       "The password of the distributed worker pool.")                                      \
    PS(WorkerPool, "", 0,                                                                   \
       "The distributed worker pool used for distributed algorithms.")                      \
    PS(QuellixServer, "", 0,                                                                \
       "The address of the remote solve server (or a comma-separated list of\n"             \
       "servers) used to solve models remotely.")                                           \
    PS(ServerPassword, "", OPAQUE,                                                          \
       "The password of the remote solve server.")                                          \
    PI(ServerTimeout, 1, MAXINT, 60, 0,                                                     \
       "Limits the time (in seconds) to wait for a response of the remote\n"                \
       "solve server before the connection is considered lost.")                            \
    PS(QSRouter, "", 0,                                                                     \
       "The address of the router of the remote solve server.")                             \
    PS(QSGroup, "", 0,                                                                      \
       "The group of server nodes on which remote jobs run.")                               \
    PI(QSPriority, -100, 100, 0, 0,                                                         \
       "The priority of remote jobs in the server queue; jobs with higher\n"                \
       "priorities run first.  A priority of 100 runs the job at once.")                    \
    PD(QSQueueTimeout, -1, INF, -1, 0,                                                      \
       "Limits the time (in seconds) a remote job waits in the server queue.\n"             \
       "The default -1 value waits without limit.")                                         \
    PI(QSTLSInsecure, 0, 1, 0, 0,                                                           \
       "Set to 1 to skip the checking of the server certificates of\n"                      \
       "encrypted connections.  Use this only on a trusted network.")                       \
    PS(QSAppName, "", 0,                                                                    \
       "The application name sent to the remote solve server.")                             \
    PI(QSClientLog, 0, 3, 0, 0,                                                             \
       "Controls the logging of the client of the remote solve server: 0\n"                 \
       "off, 1 errors, 2 warnings, 3 everything.")                                          \
    PI(QSIdleTimeout, 0, MAXINT, 1800, 0,                                                   \
       "Closes the remote session after it has been idle for the specified\n"               \
       "time (in seconds).")                                                                \
    PS(CloudPool, "", 0,                                                                    \
       "The cloud pool used for cloud-based optimization.")                                 \
    PS(CloudHost, "", 0, nullptr)                                                           \
    PS(JobID, "", 0, nullptr)                                                               \
    PS(QSAPIAccessID, "", OPAQUE,                                                           \
       "The access identifier of the API key of the server manager.")                       \
    PS(QSAPISecret, "", OPAQUE,                                                             \
       "The secret of the API key of the server manager.")                                  \
    PS(QSAuthToken, "", OPAQUE,                                                             \
       "The authentication token of the server manager.")                                   \
    PI(QSBatchMode, 0, 1, 0, 0,                                                             \
       "Set to 1 to build models for batch optimization on the server\n"                    \
       "instead of solving them at once.")                                                  \
    PS(QSManager, "", 0,                                                                    \
       "The address of the server manager.")                                                \
    PS(UserName, "", OPAQUE,                                                                \
       "The user name of the server manager.")                                              \
    /* other */                                                                             \
    PI(AggFill, -1, MAXINT, -1, 0,                                                          \
       "Limits the fill allowed when presolve aggregates variables.  The\n"                 \
       "default -1 value chooses automatically.")                                           \
    PI(Aggregate, 0, 2, 1, 0,                                                               \
       "Controls the aggregation of variables in presolve: 0 off, 1\n"                      \
       "moderate, 2 aggressive.")                                                           \
    PI(DisplayInterval, 1, MAXINT, 5, 0,                                                    \
       "The interval (in seconds) between log lines of the optimization.")                  \
    PI(DualReductions, 0, 1, 1, 0,                                                          \
       "Set to 0 to disable the dual reductions of presolve.  A model\n"                    \
       "reported as infeasible or unbounded can then be told apart.")                       \
    PD(FeasRelaxBigM, 0, INF, 1e6, 0,                                                       \
       "The big-M value used when a feasibility relaxation relaxes\n"                       \
       "constraints that cannot be relaxed directly.")                                      \
    PD(FuncPieceError, 1e-6, 1e6, 1e-3, 0,                                                  \
       "The largest absolute error allowed between a function and its\n"                    \
       "piecewise-linear approximation when FuncPieces is -1 or -2.")                       \
    PD(FuncPieceLength, 1e-5, 1e6, 1e-2, 0,                                                 \
       "The length of each piece of the piecewise-linear approximation of a\n"              \
       "function when FuncPieces is 1.")                                                    \
    PD(FuncPieceRatio, -1, 1, -1, 0,                                                        \
       "Places the piecewise-linear approximation of a function: 0 below it,\n"             \
       "1 above it, values in between a mix of both, -1 on the function at\n"               \
       "the breakpoints.")                                                                  \
    PI(FuncPieces, -MAXINT, MAXINT, 0, 0,                                                   \
       "Chooses how functions are approximated: values of 2 or more give the\n"             \
       "number of pieces, 1 uses FuncPieceLength, -1 and -2 bound the error\n"              \
       "by FuncPieceError, 0 chooses automatically.")                                       \
    PD(FuncMaxVal, 0, INF, 1e6, 0,                                                          \
       "The largest absolute value allowed for the variables of function\n"                 \
       "constraints; larger bounds are cut to it.")                                         \
    PI(IISMethod, -1, 3, -1, 0,                                                             \
       "Chooses the method used to compute an IIS: 0 and 1 are fast methods,\n"             \
       "2 finds a smaller IIS, 3 works on the LP relaxation; -1 chooses\n"                  \
       "automatically.")                                                                    \
    PI(IntegralityFocus, 0, 1, 0, 0,                                                        \
       "Set to 1 to make the MIP solver work harder to find solutions whose\n"              \
       "integer variables are exactly integral.")                                           \
    PI(JSONSolDetail, 0, 1, 0, 0,                                                           \
       "Controls the level of detail of JSON solutions: 0 the basic values,\n"              \
       "1 every available attribute.")                                                      \
    PI(LazyConstraints, 0, 1, 0, 0,                                                         \
       "Set to 1 when a callback adds lazy constraints, so that the\n"                      \
       "reductions that could cut off their solutions are not applied.")                    \
    PS(LogFile, "", 0,                                                                      \
       "Specifies the name of Vordal log file.")                                            \
    PI(LogToConsole, 0, 1, 1, 0,                                                            \
       "Set to 0 to stop the log from being written to the console.  The log\n"             \
       "file and log callbacks are not affected.")                                          \
    PI(Method, -1, 5, -1, 0,                                                                \
       "The algorithm used to solve continuous models or the root relaxation\n"             \
       "of a MIP model: 0 primal simplex, 1 dual simplex, 2 barrier, 3\n"                   \
       "concurrent, 4 deterministic concurrent, 5 deterministic concurrent\n"               \
       "simplex, -1 automatic.")                                                            \
    PI(NumericFocus, 0, 3, 0, 0,                                                            \
       "Sets the attention paid to numerical issues: 0 chooses\n"                           \
       "automatically, 1 to 3 take increasing care at the cost of speed.")                  \
    PI(MultiObjMethod, -1, 2, -1, 0,                                                        \
       "The algorithm used to warm start the later objectives of a\n"                       \
       "multi-objective LP: 0 primal simplex, 1 dual simplex, 2 barrier, -1\n"              \
       "automatic.")                                                                        \
    PI(MultiObjPre, -1, 2, -1, 0,                                                           \
       "Controls the presolve of multi-objective models: 0 off, 1\n"                        \
       "conservative, 2 aggressive, -1 automatic.")                                         \
    PI(IgnoreNames, 0, 1, 0, 0,                                                             \
       "Set to 1 to ignore the names of variables and constraints given when\n"             \
       "a model is built.")                                                                 \
    PI(ObjNumber, 0, MAXINT, 0, SILENT,                                                     \
       "Selects the objective of a multi-objective model that the ObjN\n"                   \
       "attributes refer to.")                                                              \
    PI(OutputFlag, 0, 1, 1, 0,                                                              \
       "Set to 0 to turn off all logging.  The log file, the console and log\n"             \
       "callbacks receive no output then.")                                                 \
    PI(PreCrush, 0, 1, 0, 0,                                                                \
       "Set to 1 to let presolve translate constraints on the original model\n"             \
       "into constraints on the presolved model, as user cuts added in a\n"                 \
       "callback need.")                                                                    \
    PI(PreDepRow, -1, 1, -1, 0,                                                             \
       "Controls the removal of dependent rows in presolve: 0 off, 1 on, -1\n"              \
       "automatic.")                                                                        \
    PI(PreDual, -1, 2, -1, 0,                                                               \
       "Controls whether presolve forms the dual of a continuous model: 0\n"                \
       "never, 1 always, 2 solves both the model and its dual, -1 automatic.")              \
    PI(PrePasses, -1, MAXINT, -1, 0,                                                        \
       "Limits the number of passes performed by presolve.  The default -1\n"               \
       "value chooses automatically.")                                                      \
    PI(PreQLinearize, -1, 2, -1, 0,                                                         \
       "Controls the linearization of quadratic terms of binary variables in\n"             \
       "presolve: 0 off, 1 strong, 2 compact, -1 automatic.")                               \
    PI(Presolve, -1, 2, -1, 0,                                                              \
       "Controls the presolve level: 0 off, 1 conservative, 2 aggressive, -1\n"             \
       "automatic.")                                                                        \
    PD(PreSOS1BigM, -1, 1e10, -1, 0,                                                        \
       "The largest big-M value allowed when presolve reformulates SOS1\n"                  \
       "constraints into binary form.  Value 0 disables the reformulation;\n"               \
       "-1 chooses automatically.")                                                         \
    PI(PreSOS1Encoding, -1, 3, -1, 0,                                                       \
       "Chooses the encoding used when presolve reformulates SOS1\n"                        \
       "constraints: values 0 to 3 select an encoding, -1 chooses\n"                        \
       "automatically.")                                                                    \
    PD(PreSOS2BigM, -1, 1e10, -1, 0,                                                        \
       "The largest big-M value allowed when presolve reformulates SOS2\n"                  \
       "constraints into binary form.  Value 0 disables the reformulation;\n"               \
       "-1 chooses automatically.")                                                         \
    PI(PreSOS2Encoding, -1, 3, -1, 0,                                                       \
       "Chooses the encoding used when presolve reformulates SOS2\n"                        \
       "constraints: values 0 to 3 select an encoding, -1 chooses\n"                        \
       "automatically.")                                                                    \
    PI(PreSparsify, -1, 2, -1, 0,                                                           \
       "Controls the sparsify reduction of presolve, which makes the\n"                     \
       "constraint matrix sparser: 0 off, 1 and 2 on, -1 automatic.")                       \
    PI(PreMIQCPForm, -1, 2, -1, 0,                                                          \
       "Chooses the form of presolved MIQCP models: 0 keeps quadratic\n"                    \
       "constraints, 1 and 2 reformulate them, -1 chooses automatically.")                  \
    PI(Record, 0, 1, 0, 0,                                                                  \
       "Set to 1 to record the calls made to the library in a file, so that\n"              \
       "a run can be replayed.")                                                            \
    PS(ResultFile, "", 0,                                                                   \
       "When set, the model is written to this file after optimization; the\n"              \
       "suffix of the name chooses the format.")                                            \
    PI(ScenarioNumber, 0, MAXINT, 0, SILENT,                                                \
       "Selects the scenario of a multi-scenario model that the ScenN\n"                    \
       "attributes refer to.")                                                              \
    PI(Seed, 0, MAXINT, 0, 0,                                                               \
       "Modifies the random number seed.  Different seeds give different but\n"             \
       "equally valid solution paths.")                                                     \
    PI(StartNodeLimit, -3, MAXINT, -1, 0,                                                   \
       "Limits the number of nodes explored to complete a partial MIP start.\n"             \
       "The value -2 only uses a complete start, -3 turns MIP starts off,\n"                \
       "and the default -1 value chooses automatically.")                                   \
    PI(StartNumber, 0, MAXINT, 0, SILENT,                                                   \
       "Selects the MIP start that the Start attribute refers to.")                         \
    PI(Threads, 0, 1024, 0, 0,                                                              \
       "Controls the number of threads applied to parallel algorithms.  The\n"              \
       "default 0 value uses as many threads as there are virtual\n"                        \
       "processors.")                                                                       \
    PI(UpdateMode, 0, 1, 1, 0,                                                              \
       "Determines how newly added variables and constraints can be used:\n"                \
       "with 1 they can be used at once, before the next model update; with\n"              \
       "0 only after it.")
