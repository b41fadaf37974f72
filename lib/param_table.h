// The one parameter table: every parameter's name, type, range, default and
// flags, in the library's index order.  Everything else about parameters
// (lookup, information, setting, files, logging) is driven from it.
//
//   PI(name, minimum, maximum, default, flags)   integer parameter
//   PD(name, minimum, maximum, default, flags)   double parameter; INF bounds
//                                                 mean unbounded
//   PS(name, default, flags)                     string parameter
#pragma once

// The user passes three macros, and each row expands to a call of the one for its type. The rows
// have no separators, so those macros must supply any comma or semicolon. MAXINT, INF, SILENT and
// OPAQUE are resolved where the table is expanded and must be defined there. Row order matters: a
// row inserted in the middle shifts the index of every later one. Ranges include their ends, as
// Cutoff defaults to INF, its own maximum. Every line but the last needs its backslash, and
// comments must use the block form, since a line comment would swallow all rows after it.
#define VDL_PARAM_TABLE(PI, PD, PS)                        \
    /* termination */                                      \
    PI(BarIterLimit, 0, MAXINT, 1000, 0)                   \
    PD(Cutoff, -INF, INF, INF, 0)                          \
    PD(IterationLimit, 0, INF, INF, 0)                     \
    PD(MemLimit, 0, INF, INF, 0)                           \
    PD(NodeLimit, 0, INF, INF, 0)                          \
    PD(SoftMemLimit, 0, INF, INF, 0)                       \
    PI(SolutionLimit, 1, MAXINT, MAXINT, 0)                \
    PD(TimeLimit, 0, INF, INF, 0)                          \
    PD(WorkLimit, 0, INF, INF, 0)                          \
    PD(BestObjStop, -INF, INF, -INF, 0)                    \
    PD(BestBdStop, -INF, INF, INF, 0)                      \
    /* tolerances */                                       \
    PD(BarConvTol, 0, 1, 1e-8, 0)                          \
    PD(BarQCPConvTol, 0, 1, 1e-6, 0)                       \
    PD(FeasibilityTol, 1e-9, 1e-2, 1e-6, 0)                \
    PD(IntFeasTol, 1e-9, 1e-1, 1e-5, 0)                    \
    PD(MarkowitzTol, 1e-4, 0.999, 0.0078125, 0)            \
    PD(MIPGap, 0, INF, 1e-4, 0)                            \
    PD(MIPGapAbs, 0, INF, 1e-10, 0)                        \
    PD(OptimalityTol, 1e-9, 1e-2, 1e-6, 0)                 \
    PD(PSDTol, 0, INF, 1e-6, 0)                            \
    /* simplex */                                          \
    PI(InfUnbdInfo, 0, 1, 0, 0)                            \
    PI(LPWarmStart, 0, 2, 1, 0)                            \
    PI(NetworkAlg, -1, 1, -1, 0)                           \
    PI(NormAdjust, -1, 3, -1, 0)                           \
    PD(ObjScale, -1, INF, 0, 0)                            \
    PD(PerturbValue, 0, INF, 0.0002, 0)                    \
    PI(Quad, -1, 1, -1, 0)                                 \
    PI(ScaleFlag, -1, 3, -1, 0)                            \
    PI(Sifting, -1, 2, -1, 0)                              \
    PI(SiftMethod, -1, 2, -1, 0)                           \
    PI(SimplexPricing, -1, 3, -1, 0)                       \
    /* barrier */                                          \
    PI(BarCorrectors, -1, MAXINT, -1, 0)                   \
    PI(BarHomogeneous, -1, 1, -1, 0)                       \
    PI(BarOrder, -1, 1, -1, 0)                             \
    PI(Crossover, -1, 4, -1, 0)                            \
    PI(CrossoverBasis, -1, 1, -1, 0)                       \
    PI(QCPDual, 0, 1, 0, 0)                                \
    /* MIP */                                              \
    PI(BranchDir, -1, 1, 0, 0)                             \
    PI(DegenMoves, -1, MAXINT, -1, 0)                      \
    PI(ConcurrentJobs, 0, MAXINT, 0, 0)                    \
    PI(ConcurrentMIP, 1, 64, 1, 0)                         \
    PI(Disconnected, -1, 2, -1, 0)                         \
    PI(DistributedMIPJobs, 0, MAXINT, 0, 0)                \
    PD(Heuristics, 0, 1, 0.05, 0)                          \
    PD(ImproveStartGap, 0, INF, 0, 0)                      \
    PD(ImproveStartNodes, 0, INF, INF, 0)                  \
    PD(ImproveStartTime, 0, INF, INF, 0)                   \
    PI(MinRelNodes, -1, MAXINT, -1, 0)                     \
    PI(MIPFocus, 0, 3, 0, 0)                               \
    PI(MIQCPMethod, -1, 1, -1, 0)                          \
    PI(NLPHeur, 0, 1, 1, 0)                                \
    PS(NodefileDir, ".", 0)                                \
    PD(NodefileStart, 0, INF, INF, 0)                      \
    PI(NodeMethod, -1, 2, -1, 0)                           \
    PI(NonConvex, -1, 2, -1, 0)                            \
    PD(NoRelHeurTime, 0, INF, 0, 0)                        \
    PD(NoRelHeurWork, 0, INF, 0, 0)                        \
    PI(OBBT, -1, 3, -1, 0)                                 \
    PI(PartitionPlace, 0, 31, 15, 0)                       \
    PI(PumpPasses, -1, MAXINT, -1, 0)                      \
    PI(RINS, -1, MAXINT, -1, 0)                            \
    PS(SolFiles, "", 0)                                    \
    PI(SolutionNumber, 0, MAXINT, 0, SILENT)               \
    PI(SubMIPNodes, -1, MAXINT, 500, 0)                    \
    PI(Symmetry, -1, 2, -1, 0)                             \
    PI(VarBranch, -1, 3, -1, 0)                            \
    PI(ZeroObjNodes, -1, MAXINT, -1, 0)                    \
    /* tuning */                                           \
    PI(TuneCriterion, -1, 3, -1, 0)                        \
    PI(TuneJobs, 0, MAXINT, 0, 0)                          \
    PI(TuneMetric, -1, 1, -1, 0)                           \
    PI(TuneOutput, 0, 3, 2, 0)                             \
    PI(TuneResults, -2, MAXINT, -2, 0)                     \
    PD(TuneTimeLimit, -1, INF, -1, 0)                      \
    PI(TuneTrials, 1, MAXINT, 3, 0)                        \
    PD(TuneCleanup, 0, 1, 0, 0)                            \
    PD(TuneTargetMIPGap, 0, INF, 0, 0)                     \
    PD(TuneTargetTime, 0, INF, 0.005, 0)                   \
    /* solution pool */                                    \
    PI(PoolSearchMode, 0, 2, 0, 0)                         \
    PI(PoolSolutions, 1, MAXINT, 10, 0)                    \
    PD(PoolGap, 0, INF, INF, 0)                            \
    PD(PoolGapAbs, 0, INF, INF, 0)                         \
    /* MIP cuts */                                         \
    PI(BQPCuts, -1, 2, -1, 0)                              \
    PI(Cuts, -1, 3, -1, 0)                                 \
    PI(CliqueCuts, -1, 2, -1, 0)                           \
    PI(CoverCuts, -1, 2, -1, 0)                            \
    PI(FlowCoverCuts, -1, 2, -1, 0)                        \
    PI(FlowPathCuts, -1, 2, -1, 0)                         \
    PI(GUBCoverCuts, -1, 2, -1, 0)                         \
    PI(ImpliedCuts, -1, 2, -1, 0)                          \
    PI(InfProofCuts, -1, 2, -1, 0)                         \
    PI(MIPSepCuts, -1, 2, -1, 0)                           \
    PI(MIRCuts, -1, 2, -1, 0)                              \
    PI(ModKCuts, -1, 2, -1, 0)                             \
    PI(NetworkCuts, -1, 2, -1, 0)                          \
    PI(ProjImpliedCuts, -1, 2, -1, 0)                      \
    PI(PSDCuts, -1, 2, -1, 0)                              \
    PI(LiftProjectCuts, -1, 2, -1, 0)                      \
    PI(RelaxLiftCuts, -1, 2, -1, 0)                        \
    PI(RLTCuts, -1, 2, -1, 0)                              \
    PI(StrongCGCuts, -1, 2, -1, 0)                         \
    PI(SubMIPCuts, -1, 2, -1, 0)                           \
    PI(ZeroHalfCuts, -1, 2, -1, 0)                         \
    PI(CutAggPasses, -1, MAXINT, -1, 0)                    \
    PI(CutPasses, -1, MAXINT, -1, 0)                       \
    PI(GomoryPasses, -1, MAXINT, -1, 0)                    \
    /* distributed and remote services */                  \
    PS(WorkerPassword, "", OPAQUE)                         \
    PS(WorkerPool, "", 0)                                  \
    PS(QuellixServer, "", 0)                               \
    PS(ServerPassword, "", OPAQUE)                         \
    PI(ServerTimeout, 1, MAXINT, 60, 0)                    \
    PS(QSRouter, "", 0)                                    \
    PS(QSGroup, "", 0)                                     \
    PI(QSPriority, -100, 100, 0, 0)                        \
    PD(QSQueueTimeout, -1, INF, -1, 0)                     \
    PI(QSTLSInsecure, 0, 1, 0, 0)                          \
    PS(QSAppName, "", 0)                                   \
    PI(QSClientLog, 0, 3, 0, 0)                            \
    PI(QSIdleTimeout, 0, MAXINT, 1800, 0)                  \
    PS(CloudPool, "", 0)                                   \
    PS(CloudHost, "", 0)                                   \
    PS(JobID, "", 0)                                       \
    PS(QSAPIAccessID, "", OPAQUE)                          \
    PS(QSAPISecret, "", OPAQUE)                            \
    PS(QSAuthToken, "", OPAQUE)                            \
    PI(QSBatchMode, 0, 1, 0, 0)                            \
    PS(QSManager, "", 0)                                   \
    PS(UserName, "", OPAQUE)                               \
    /* other */                                            \
    PI(AggFill, -1, MAXINT, -1, 0)                         \
    PI(Aggregate, 0, 2, 1, 0)                              \
    PI(DisplayInterval, 1, MAXINT, 5, 0)                   \
    PI(DualReductions, 0, 1, 1, 0)                         \
    PD(FeasRelaxBigM, 0, INF, 1e6, 0)                      \
    PD(FuncPieceError, 1e-6, 1e6, 1e-3, 0)                 \
    PD(FuncPieceLength, 1e-5, 1e6, 1e-2, 0)                \
    PD(FuncPieceRatio, -1, 1, -1, 0)                       \
    PI(FuncPieces, -MAXINT, MAXINT, 0, 0)                  \
    PD(FuncMaxVal, 0, INF, 1e6, 0)                         \
    PI(IISMethod, -1, 3, -1, 0)                            \
    PI(IntegralityFocus, 0, 1, 0, 0)                       \
    PI(JSONSolDetail, 0, 1, 0, 0)                          \
    PI(LazyConstraints, 0, 1, 0, 0)                        \
    PS(LogFile, "", 0)                                     \
    PI(LogToConsole, 0, 1, 1, 0)                           \
    PI(Method, -1, 5, -1, 0)                               \
    PI(NumericFocus, 0, 3, 0, 0)                           \
    PI(MultiObjMethod, -1, 2, -1, 0)                       \
    PI(MultiObjPre, -1, 2, -1, 0)                          \
    PI(IgnoreNames, 0, 1, 0, 0)                            \
    PI(ObjNumber, 0, MAXINT, 0, SILENT)                    \
    PI(OutputFlag, 0, 1, 1, 0)                             \
    PI(PreCrush, 0, 1, 0, 0)                               \
    PI(PreDepRow, -1, 1, -1, 0)                            \
    PI(PreDual, -1, 2, -1, 0)                              \
    PI(PrePasses, -1, MAXINT, -1, 0)                       \
    PI(PreQLinearize, -1, 2, -1, 0)                        \
    PI(Presolve, -1, 2, -1, 0)                             \
    PD(PreSOS1BigM, -1, 1e10, -1, 0)                       \
    PI(PreSOS1Encoding, -1, 3, -1, 0)                      \
    PD(PreSOS2BigM, -1, 1e10, -1, 0)                       \
    PI(PreSOS2Encoding, -1, 3, -1, 0)                      \
    PI(PreSparsify, -1, 2, -1, 0)                          \
    PI(PreMIQCPForm, -1, 2, -1, 0)                         \
    PI(Record, 0, 1, 0, 0)                                 \
    PS(ResultFile, "", 0)                                  \
    PI(ScenarioNumber, 0, MAXINT, 0, SILENT)               \
    PI(Seed, 0, MAXINT, 0, 0)                              \
    PI(StartNodeLimit, -3, MAXINT, -1, 0)                  \
    PI(StartNumber, 0, MAXINT, 0, SILENT)                  \
    PI(Threads, 0, 1024, 0, 0)                             \
    PI(UpdateMode, 0, 1, 1, 0)
