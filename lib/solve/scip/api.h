// Our own declarations of the part of SCIP's C API the library uses.  The
// pyscipopt wheel ships SCIP's shared library without headers, so the types,
// enum values and signatures below are written from SCIP 10.0's documented
// interface; only sizes, order and values matter.  The functions are
// resolved at run time (library.cpp) into one table, `scipApi()`.
#pragma once
#include <cstdint>
#include <cstdio>

namespace vdl::scip {

extern "C" {
using Real = double;
using Bool = unsigned int;  // SCIP_Bool is 4 bytes, not C++ bool
using Longint = long long;
using Retcode = int;        // SCIP_RETCODE; 1 is success
using EventType = uint64_t;

// These types stay incomplete on purpose: the code handles them through pointers that SCIP hands
// out, so their layout is not needed. Keeping them distinct still pays, since passing a Cons*
// where a Var* belongs fails to compile.
struct Scip;
// Original and transformed variables share this type, so the compiler cannot tell them apart.
// SCIPgetTransformedVar leads from the first to the second. A variable made with
// SCIPcreateVarBasic holds a reference that SCIPreleaseVar gives back.
struct Var;
// One handle covers every kind of constraint. The getters for a kind, such as SCIPgetVarsLinear or
// SCIPgetVarsKnapsack, expect a constraint of that kind, so ask for the handler's name through
// SCIPconsGetHdlr and SCIPconshdlrGetName first.
struct Cons;
// Ownership depends on the source: a solution from SCIPcreateSol is the caller's until it is freed
// or handed over, while those from SCIPgetBestSol and SCIPgetSols stay SCIP's. The calls ending in
// SolFree take a Sol** because they free the solution, so it must not be freed again.
struct Sol;
// Expressions are reference counted. A sum or product holds its own references to its children, so
// the caller releases each child it created once the parent exists, and later the parent too.
struct Expr;
// Carries the void* given to SCIPincludeEventhdlrBasic; a callback gets its own state back through
// SCIPeventhdlrGetData rather than through a global.
struct Eventhdlr;
// Belongs to SCIP and is meant for use during the callback it is passed to; copy out what is
// needed later.
struct Event;
// Reference counted as well: SCIPsetMessagehdlr makes the solver hold its own reference, so the
// creator still calls SCIPmessagehdlrRelease for the first one.
struct Msghdlr;
// An interface to an NLP solver, looked up by name with SCIPfindNlpi. The result is null when no
// solver of that name is included, so test it before creating a problem.
struct Nlpi;
// Tied to the Nlpi that created it: each later call takes both, and they must be the same pair,
// down to SCIPfreeNlpiProblem.
struct NlpiProblem;
// Found in two roles: the library's own handler, whose data comes back through
// SCIPconshdlrGetData, and SCIP's built-in ones, whose names identify a constraint read back.
struct Conshdlr;
// Handed to SCIPcreateEmptyRowSepa as the origin of a cut, and gives a separator callback its own
// state through SCIPsepaGetData.
struct Sepa;
// A cut takes a fixed order of calls: create the empty row, add its variables, add the row to the
// solver, then release it. The Bool* of SCIPaddRow reports that the cut proved the node
// infeasible, which the callback has to pass on.
struct Row;
// Identifies an expression's operator by name. Check it before calling a getter such as
// SCIPgetExponentExprPow, which expects a node of its own operator.
struct Exprhdlr;

// SCIP_NLPPARAM, passed by value: layout must match exactly (72 bytes).
struct NlpParam {
    // Five doubles fill bytes 0 to 39. Their order matters as much as their type, because SCIP
    // reads them by position and not by name.
    Real lobjlimit, feastol, opttol, solvertol, timelimit;
    // Bytes 40 to 43.
    int iterlimit;
    // Takes bytes 44 and 45; two bytes of padding follow, so that the next int starts at 48.
    unsigned short verblevel;
    // An int in bytes 48 to 51, ahead of the two flags.
    int fastfail;
    // Four bytes each, at 52 and 56. With C++ bool they would shrink to two bytes, caller would
    // move from 64 to 56, and the struct would be 64 bytes instead of 72.
    Bool expectinfeas, warmstart;
    // A pointer needs 8-byte alignment, so bytes 60 to 63 are padding and this one takes 64 to 71,
    // which completes the 72.
    const char* caller;
};

// SCIP_NLPSTATISTICS.
struct NlpStatistics {
    // Four bytes of padding follow this int, so the doubles start at byte 8 and the struct takes
    // 40 bytes.
    int niterations;
    // SCIPgetNlpiStatistics writes through a pointer to this struct. Dropping a field as unused
    // would let SCIP write past its end.
    Real totaltime, evaltime, consviol, boundviol;
};

using EventExec = Retcode (*)(Scip*, Eventhdlr*, Event*, void*);
using EventInit = Retcode (*)(Scip*, Eventhdlr*);
using MessageOut = void (*)(Msghdlr*, FILE*, const char*);
using MessageFree = Retcode (*)(Msghdlr*);
using ErrorPrinter = void (*)(void*, FILE*, const char*);
// Plugin callbacks (plugins.cpp); results are SCIP_RESULT values.
using ConsEnfoLp = Retcode (*)(Scip*, Conshdlr*, Cons**, int, int, Bool, int*);
using ConsEnfoPs = Retcode (*)(Scip*, Conshdlr*, Cons**, int, int, Bool, Bool, int*);
using ConsCheck = Retcode (*)(Scip*, Conshdlr*, Cons**, int, Sol*, Bool, Bool, Bool, Bool, int*);
using ConsLock = Retcode (*)(Scip*, Conshdlr*, Cons*, int, int, int);
using ConsFree = Retcode (*)(Scip*, Conshdlr*);
using SepaExecLp = Retcode (*)(Scip*, Sepa*, int*, Bool, int);
}

// Passing by value leaves no room for a mismatch: the callee would read shifted fields. The check
// sees the size alone, though; swapping feastol and opttol keeps 72 bytes, so the order has to be
// kept by hand.
static_assert(sizeof(NlpParam) == 72, "SCIP_NLPPARAM layout");

// Success is 1, not 0, so a return code must be compared with kOkay; a plain truth test would take
// success for failure and 0 for success. The library's own callbacks return these codes to SCIP
// too. kNoMemory has a name so that running out of memory can be told from other errors.
enum : int { kOkay = 1, kNoMemory = -1 };  // SCIP_OKAY, SCIP_NOMEMORY
// The result of SCIPgetStatus. It arrives as a plain int and the numbers have gaps, so a switch
// over it needs a default branch.
enum Status : int {
    // The values 1 to 4 are conclusions about the problem and 0 means there is none yet.
    // kStatusInfOrUnbd says one of the two holds without saying which, so it must not be reported
    // as either.
    kStatusUnknown = 0, kStatusOptimal = 1, kStatusInfeasible = 2, kStatusUnbounded = 3, kStatusInfOrUnbd = 4,
    // The values 10 and 11 are stops from outside: an interrupt, such as one asked for with
    // SCIPinterruptSolve, and a termination signal to the process. From 20 on a limit ended the
    // search. The plain node limit counts the current run, the total one also the runs before a
    // restart.
    kStatusUserInterrupt = 10, kStatusTerminate = 11, kStatusNodeLimit = 20, kStatusTotalNodeLimit = 21,
    // A stall limit counts nodes since the last better solution, not all nodes. After any limit a
    // feasible solution may or may not exist, so ask SCIPgetNSols before reading one.
    kStatusStallNodeLimit = 22, kStatusTimeLimit = 23, kStatusMemLimit = 24, kStatusGapLimit = 25,
    // The primal and dual limits are reached by bounds. The two solution limits count differently:
    // one counts every solution found, the other only improvements on the best.
    kStatusPrimalLimit = 26, kStatusDualLimit = 27, kStatusSolLimit = 28, kStatusBestSolLimit = 29,
    // The search ended because it used up its allowed restarts; as with the other limits, this
    // proves nothing about the problem.
    kStatusRestartLimit = 30
};
// Stage numbers grow in the order a solve passes through them, with further stages between the
// ones named here. Many SCIP calls are allowed in certain stages only, so code run from a callback
// asks SCIPgetStage first.
enum Stage : int { kStagePresolving = 5, kStageSolving = 9, kStageSolved = 10 };
// Continuous is 3, not 2, so these values cannot index a table of three entries.
enum VarType : int { kBinary = 0, kInteger = 1, kContinuous = 3 };
// Passed to SCIPchgVarImplType to take back a mark of implied integrality; that call's Bool*
// reports whether the change made the problem infeasible.
enum ImplIntType : int { kImplIntNone = 0 };  // SCIP_IMPLINTTYPE: not implied integral
// In a bound disjunction kLower stands for x >= bound and kUpper for x <= bound. Types {kLower,
// kUpper} with bounds {3, 1} therefore mean: the first variable is at least 3, or the second is at
// most 1.
enum BoundType : int { kLower = 0, kUpper = 1 };
// SCIP_SETPPCTYPE: sum = 1, sum <= 1, sum >= 1.
enum SetppcType : int { kPartitioning = 0, kPacking = 1, kCovering = 2 };
// Decides how a variable read back after presolve gets its value. Loose and column variables are
// still in the problem and have one of their own; a fixed one has equal bounds. An aggregated one
// is scalar * other + constant: scalar 2, constant 1 and other 3 give 7.
enum VarStatus : int { kVarLoose = 1, kVarColumn = 2, kVarFixed = 3, kVarAggregated = 4,
                       // A multi-aggregated variable is the sum of its scalars times its
                       // variables, plus a constant. A negated one is constant - other: constant 1
                       // and other 0 give 1. The variables referred to can themselves be
                       // aggregated, so resolving them may take several steps.
                       kVarMultAggr = 5, kVarNegated = 6 };  // SCIP_VARSTATUS
// The signs also work as a factor that turns either sense into minimising: when maximising, 5 and
// 3 become -5 and -3, and the better 5 is the smaller.
enum ObjSense : int { kMaximize = -1, kMinimize = 1 };
// Used for both SCIPsetHeuristics and SCIPsetPresolving. Switching a part off takes 3; passing 0
// restores the defaults instead. Such a call writes many parameters at once, so single ones have
// to be set after it.
enum ParamSetting : int { kSettingDefault = 0, kSettingAggressive = 1, kSettingFast = 2, kSettingOff = 3 };
// What SCIPgetLPSolstat returns for the current LP. Ask it before using SCIPgetLPObjval as a
// relaxation value. The numbers are a separate set from Status: optimal is 1 in both.
enum LpSolStat : int { kLpOptimal = 1, kLpInfeasible = 2, kLpUnbounded = 3, kLpObjLimit = 4, kLpIterLimit = 5,
                       // The same limit has another number here than in Status, 6 against
                       // kStatusTimeLimit's 23, so the two enums must not be mixed.
                       kLpTimeLimit = 6 };  // SCIP_LPSOLSTAT
// The first three values come with a feasible point, so a test for <= kNlpFeasible accepts exactly
// them. kNlpLocOpt is optimal only near the point; on a nonconvex problem it gives a solution but
// no bound.
enum NlpSolStat : int { kNlpGlobOpt = 0, kNlpLocOpt = 1, kNlpFeasible = 2, kNlpLocInfeasible = 3,
                        // Only the global form of infeasibility is a proof. kNlpLocInfeasible says
                        // the solver got stuck at an infeasible point, and a start elsewhere may
                        // still succeed.
                        kNlpGlobInfeasible = 4, kNlpUnbounded = 5, kNlpUnknown = 6 };
// Says why the NLP solver stopped, while NlpSolStat says what it has. Both are needed: an
// iteration limit (2) can still come with a feasible point (also 2). Here 0 is the normal end,
// unlike a Retcode.
enum NlpTermStat : int { kNlpOkay = 0, kNlpTimeLimit = 1, kNlpIterLimit = 2, kNlpLobjLimit = 3, kNlpInterrupt = 4 };

// Event types are bit masks. Several can be joined with | in one SCIPcatchEvent call, and the
// handler tests the type it gets with &.
constexpr EventType kEventPresolveRound = 0x40000;
// Three bits joined: 0x100000 | 0x200000 | 0x400000 = 0x700000. A single event carries one of
// them, so test type & kEventNodeSolved for nonzero; comparing with == would miss each one.
constexpr EventType kEventNodeSolved = 0x700000;  // feasible | infeasible | branched
// Covers the later LPs of a node but not its first, which has its own bit below.
constexpr EventType kEventLpSolved = 0x4000000;
// Joined with the bit above it gives 0x2000000 | 0x4000000 = 0x6000000, which is needed to see
// every LP solved.
constexpr EventType kEventFirstLpSolved = 0x2000000;
// The first LP of a node and every later one.
constexpr EventType kEventLpEvent = kEventFirstLpSolved | kEventLpSolved;
// Fires for a solution better than all before it, not for each one found. SCIPeventGetSol returns
// the solution that belongs to the event.
constexpr EventType kEventBestSolFound = 0x10000000;

// The table of functions: X(return type, name, parameter list).
#define VDL_SCIP_FUNCTIONS(X)                                                                                      \
    X(int, SCIPmajorVersion, (void))                                                                              \
    X(int, SCIPminorVersion, (void))                                                                              \
    X(int, SCIPtechVersion, (void))                                                                               \
    X(Retcode, SCIPcreate, (Scip**))                                                                              \
    X(Retcode, SCIPfree, (Scip**))                                                                                \
    X(Retcode, SCIPincludeDefaultPlugins, (Scip*))                                                                \
    X(Retcode, SCIPcreateProbBasic, (Scip*, const char*))                                                        \
    X(Retcode, SCIPsetObjsense, (Scip*, int))                                                                     \
    X(Retcode, SCIPaddOrigObjoffset, (Scip*, Real))                                                              \
    X(Retcode, SCIPsetObjlimit, (Scip*, Real))                                                                    \
    X(Real, SCIPinfinity, (Scip*))                                                                                \
    X(Real, SCIPfeastol, (Scip*))                                                                                 \
    X(Real, SCIPdualfeastol, (Scip*))                                                                             \
    X(Retcode, SCIPcreateVarBasic, (Scip*, Var**, const char*, Real, Real, Real, int))                            \
    X(Retcode, SCIPaddVar, (Scip*, Var*))                                                                         \
    X(Retcode, SCIPreleaseVar, (Scip*, Var**))                                                                    \
    X(Retcode, SCIPgetNegatedVar, (Scip*, Var*, Var**))                                                           \
    X(Retcode, SCIPmarkDoNotAggrVar, (Scip*, Var*))                                                               \
    X(Retcode, SCIPmarkDoNotMultaggrVar, (Scip*, Var*))                                                           \
    X(Retcode, SCIPchgVarImplType, (Scip*, Var*, int, Bool*))                                                     \
    X(Retcode, SCIPcreateConsBasicLinear, (Scip*, Cons**, const char*, int, Var**, Real*, Real, Real))            \
    X(Retcode, SCIPcreateConsBasicQuadraticNonlinear,                                                             \
      (Scip*, Cons**, const char*, int, Var**, Real*, int, Var**, Var**, Real*, Real, Real))                      \
    X(Retcode, SCIPcreateConsBasicNonlinear, (Scip*, Cons**, const char*, Expr*, Real, Real))                     \
    X(Retcode, SCIPcreateConsBasicSOS1, (Scip*, Cons**, const char*, int, Var**, Real*))                          \
    X(Retcode, SCIPcreateConsBasicSOS2, (Scip*, Cons**, const char*, int, Var**, Real*))                          \
    X(Retcode, SCIPcreateConsBasicIndicator, (Scip*, Cons**, const char*, Var*, int, Var**, Real*, Real))         \
    X(Retcode, SCIPcreateConsBasicBounddisjunction, (Scip*, Cons**, const char*, int, Var**, int*, Real*))        \
    X(Retcode, SCIPcreateConsBasicAnd, (Scip*, Cons**, const char*, Var*, int, Var**))                            \
    X(Retcode, SCIPcreateConsBasicOr, (Scip*, Cons**, const char*, Var*, int, Var**))                             \
    X(Retcode, SCIPaddCons, (Scip*, Cons*))                                                                       \
    X(Retcode, SCIPreleaseCons, (Scip*, Cons**))                                                                  \
    X(Retcode, SCIPcreateExprVar, (Scip*, Expr**, Var*, void*, void*))                                            \
    X(Retcode, SCIPcreateExprVaridx, (Scip*, Expr**, int, void*, void*))                                          \
    X(Retcode, SCIPcreateExprSum, (Scip*, Expr**, int, Expr**, Real*, Real, void*, void*))                        \
    X(Retcode, SCIPcreateExprProduct, (Scip*, Expr**, int, Expr**, Real, void*, void*))                           \
    X(Retcode, SCIPcreateExprPow, (Scip*, Expr**, Expr*, Real, void*, void*))                                     \
    X(Retcode, SCIPcreateExprAbs, (Scip*, Expr**, Expr*, void*, void*))                                           \
    X(Retcode, SCIPreleaseExpr, (Scip*, Expr**))                                                                  \
    X(Retcode, SCIPsetIntParam, (Scip*, const char*, int))                                                        \
    X(Retcode, SCIPsetRealParam, (Scip*, const char*, Real))                                                      \
    X(Retcode, SCIPsetLongintParam, (Scip*, const char*, Longint))                                                \
    X(Retcode, SCIPsetBoolParam, (Scip*, const char*, Bool))                                                      \
    X(Retcode, SCIPsetCharParam, (Scip*, const char*, char))                                                      \
    X(Retcode, SCIPsetStringParam, (Scip*, const char*, const char*))                                             \
    X(Retcode, SCIPsetHeuristics, (Scip*, int, Bool))                                                             \
    X(Retcode, SCIPsetPresolving, (Scip*, int, Bool))                                                             \
    X(Retcode, SCIPsolve, (Scip*))                                                                                \
    X(int, SCIPgetStatus, (Scip*))                                                                                \
    X(Sol*, SCIPgetBestSol, (Scip*))                                                                              \
    X(int, SCIPgetNSols, (Scip*))                                                                                 \
    X(Sol**, SCIPgetSols, (Scip*))                                                                                \
    X(Real, SCIPgetSolVal, (Scip*, Sol*, Var*))                                                                   \
    X(Real, SCIPgetSolOrigObj, (Scip*, Sol*))                                                                     \
    X(Real, SCIPgetPrimalbound, (Scip*))                                                                          \
    X(Real, SCIPgetDualbound, (Scip*))                                                                            \
    X(Longint, SCIPgetNNodes, (Scip*))                                                                            \
    X(Longint, SCIPgetNTotalNodes, (Scip*))                                                                       \
    X(Longint, SCIPgetNLPIterations, (Scip*))                                                                     \
    X(Longint, SCIPgetNBestSolsFound, (Scip*))                                                                    \
    X(Longint, SCIPgetNSolsFound, (Scip*))                                                                    \
    X(Retcode, SCIPinterruptSolve, (Scip*))                                                                       \
    X(Retcode, SCIPcreateSol, (Scip*, Sol**, void*))                                                              \
    X(Retcode, SCIPcreateOrigSol, (Scip*, Sol**, void*))                                                          \
    X(Retcode, SCIPcreatePartialSol, (Scip*, Sol**, void*))                                                       \
    X(Retcode, SCIPfreeSol, (Scip*, Sol**))                                                                       \
    X(int, SCIPgetObjsense, (Scip*))                                                              \
    X(Retcode, SCIPsetSolVal, (Scip*, Sol*, Var*, Real))                                                          \
    X(Retcode, SCIPaddSolFree, (Scip*, Sol**, Bool*))                                                             \
    X(Retcode, SCIPincludeEventhdlrBasic, (Scip*, Eventhdlr**, const char*, const char*, EventExec, void*))       \
    X(Retcode, SCIPsetEventhdlrInit, (Scip*, Eventhdlr*, EventInit))                                              \
    X(void*, SCIPeventhdlrGetData, (Eventhdlr*))                                                                  \
    X(Retcode, SCIPcatchEvent, (Scip*, EventType, Eventhdlr*, void*, int*))                                       \
    X(EventType, SCIPeventGetType, (Event*))                                                                      \
    X(Sol*, SCIPeventGetSol, (Event*))                                                                            \
    X(Retcode, SCIPmessagehdlrCreate,                                                                             \
      (Msghdlr**, Bool, const char*, Bool, MessageOut, MessageOut, MessageOut, MessageFree, void*))               \
    X(Retcode, SCIPsetMessagehdlr, (Scip*, Msghdlr*))                                                             \
    X(Retcode, SCIPmessagehdlrRelease, (Msghdlr**))                                                               \
    X(void*, SCIPmessagehdlrGetData, (Msghdlr*))                                                                  \
    X(void, SCIPmessageSetErrorPrinting, (ErrorPrinter, void*))                                                   \
    X(void, SCIPsetMessagehdlrQuiet, (Scip*, Bool))                                                               \
    X(Nlpi*, SCIPfindNlpi, (Scip*, const char*))                                                                  \
    X(Retcode, SCIPcreateNlpiProblem, (Scip*, Nlpi*, NlpiProblem**, const char*))                                 \
    X(Retcode, SCIPfreeNlpiProblem, (Scip*, Nlpi*, NlpiProblem**))                                                \
    X(Retcode, SCIPaddNlpiVars, (Scip*, Nlpi*, NlpiProblem*, int, const Real*, const Real*, const char**))        \
    X(Retcode, SCIPaddNlpiConstraints,                                                                            \
      (Scip*, Nlpi*, NlpiProblem*, int, const Real*, const Real*, const int*, int* const*, Real* const*, Expr**,  \
       const char**))                                                                                             \
    X(Retcode, SCIPsetNlpiObjective, (Scip*, Nlpi*, NlpiProblem*, int, const int*, const Real*, Expr*, Real))     \
    X(Retcode, SCIPsolveNlpiParam, (Scip*, Nlpi*, NlpiProblem*, NlpParam))                                        \
    X(Retcode, SCIPsetNlpiInitialGuess, (Scip*, Nlpi*, NlpiProblem*, Real*, Real*, Real*, Real*))                 \
    X(int, SCIPgetNlpiSolstat, (Scip*, Nlpi*, NlpiProblem*))                                                      \
    X(int, SCIPgetNlpiTermstat, (Scip*, Nlpi*, NlpiProblem*))                                                     \
    X(Retcode, SCIPgetNlpiSolution, (Scip*, Nlpi*, NlpiProblem*, Real**, Real**, Real**, Real**, Real*))          \
    X(Retcode, SCIPgetNlpiStatistics, (Scip*, Nlpi*, NlpiProblem*, NlpStatistics*))                              \
    X(Retcode, SCIPincludeConshdlrBasic,                                                                          \
      (Scip*, Conshdlr**, const char*, const char*, int, int, int, Bool, ConsEnfoLp, ConsEnfoPs, ConsCheck,      \
       ConsLock, void*))                                                                                          \
    X(Retcode, SCIPsetConshdlrFree, (Scip*, Conshdlr*, ConsFree))                                                 \
    X(void*, SCIPconshdlrGetData, (Conshdlr*))                                                                    \
    X(Retcode, SCIPcreateCons,                                                                                    \
      (Scip*, Cons**, const char*, Conshdlr*, void*, Bool, Bool, Bool, Bool, Bool, Bool, Bool, Bool, Bool, Bool)) \
    X(Retcode, SCIPaddVarLocksType, (Scip*, Var*, int, int, int))                                                 \
    X(Bool, SCIPconsIsOriginal, (Cons*))                                                                          \
    X(Retcode, SCIPgetTransformedVar, (Scip*, Var*, Var**))                                                       \
    X(Retcode, SCIPincludeSepaBasic,                                                                              \
      (Scip*, Sepa**, const char*, const char*, int, int, Real, Bool, Bool, SepaExecLp, void*, void*))            \
    X(void*, SCIPsepaGetData, (Sepa*))                                                                            \
    X(Retcode, SCIPcreateEmptyRowSepa, (Scip*, Row**, Sepa*, const char*, Real, Real, Bool, Bool, Bool))          \
    X(Retcode, SCIPaddVarsToRow, (Scip*, Row*, int, Var**, Real*))                                                \
    X(Retcode, SCIPaddRow, (Scip*, Row*, Bool, Bool*))                                                            \
    X(Retcode, SCIPreleaseRow, (Scip*, Row**))                                                                    \
    X(int, SCIPgetLPSolstat, (Scip*))                                                                             \
    X(Real, SCIPgetLPObjval, (Scip*))                                                                             \
    X(Real, SCIPretransformObj, (Scip*, Real))                                                                    \
    X(int, SCIPgetNNodesLeft, (Scip*))                                                                            \
    X(int, SCIPgetNCutsApplied, (Scip*))                                                                          \
    X(Retcode, SCIPtrySolFree, (Scip*, Sol**, Bool, Bool, Bool, Bool, Bool, Bool*))                               \
    X(int, SCIPgetNVars, (Scip*))                                                                                 \
    X(int, SCIPgetNOrigVars, (Scip*))                                                                             \
    X(int, SCIPgetNConss, (Scip*))                                                                                \
    X(int, SCIPgetNOrigConss, (Scip*))                                                                            \
    X(int, SCIPgetStage, (Scip*))                                                                                 \
    X(Bool, SCIPinProbing, (Scip*))                                                                               \
    X(Retcode, SCIPendProbing, (Scip*))                                                                           \
    X(Bool, SCIPinDive, (Scip*))                                                                                  \
    X(Retcode, SCIPendDive, (Scip*))                                                                              \
    VDL_SCIP_READBACK_FUNCTIONS(X)

// Reading the transformed problem back after SCIPpresolve (presolve.cpp).
#define VDL_SCIP_READBACK_FUNCTIONS(X)                                                                             \
    X(Retcode, SCIPpresolve, (Scip*))                                                                             \
    X(Var**, SCIPgetVars, (Scip*))                                                                                \
    X(Cons**, SCIPgetConss, (Scip*))                                                                              \
    X(Conshdlr*, SCIPconsGetHdlr, (Cons*))                                                                        \
    X(const char*, SCIPconshdlrGetName, (Conshdlr*))                                                              \
    X(const char*, SCIPconsGetName, (Cons*))                                                                      \
    X(Real, SCIPvarGetLbGlobal, (Var*))                                                                           \
    X(Real, SCIPvarGetUbGlobal, (Var*))                                                                           \
    X(int, SCIPvarGetType, (Var*))                                                                                \
    X(Real, SCIPvarGetObj, (Var*))                                                                                \
    X(int, SCIPvarGetStatus, (Var*))                                                                              \
    X(Var*, SCIPvarGetAggrVar, (Var*))                                                                            \
    X(Real, SCIPvarGetAggrScalar, (Var*))                                                                         \
    X(Real, SCIPvarGetAggrConstant, (Var*))                                                                       \
    X(int, SCIPvarGetMultaggrNVars, (Var*))                                                                       \
    X(Var**, SCIPvarGetMultaggrVars, (Var*))                                                                      \
    X(Real*, SCIPvarGetMultaggrScalars, (Var*))                                                                   \
    X(Real, SCIPvarGetMultaggrConstant, (Var*))                                                                   \
    X(Var*, SCIPvarGetNegationVar, (Var*))                                                                        \
    X(Real, SCIPvarGetNegationConstant, (Var*))                                                                   \
    X(int, SCIPgetNVarsLinear, (Scip*, Cons*))                                                                    \
    X(Var**, SCIPgetVarsLinear, (Scip*, Cons*))                                                                   \
    X(Real*, SCIPgetValsLinear, (Scip*, Cons*))                                                                   \
    X(Real, SCIPgetLhsLinear, (Scip*, Cons*))                                                                     \
    X(Real, SCIPgetRhsLinear, (Scip*, Cons*))                                                                     \
    X(Expr*, SCIPgetExprNonlinear, (Cons*))                                                                       \
    X(Real, SCIPgetLhsNonlinear, (Cons*))                                                                         \
    X(Real, SCIPgetRhsNonlinear, (Cons*))                                                                         \
    X(Exprhdlr*, SCIPexprGetHdlr, (Expr*))                                                                        \
    X(const char*, SCIPexprhdlrGetName, (Exprhdlr*))                                                              \
    X(int, SCIPexprGetNChildren, (Expr*))                                                                         \
    X(Expr**, SCIPexprGetChildren, (Expr*))                                                                       \
    X(Real*, SCIPgetCoefsExprSum, (Expr*))                                                                        \
    X(Real, SCIPgetConstantExprSum, (Expr*))                                                                      \
    X(Real, SCIPgetCoefExprProduct, (Expr*))                                                                      \
    X(Real, SCIPgetExponentExprPow, (Expr*))                                                                      \
    X(Real, SCIPgetValueExprValue, (Expr*))                                                                       \
    X(Var*, SCIPgetVarExprVar, (Expr*))                                                                           \
    X(int, SCIPgetNVarsSOS1, (Scip*, Cons*))                                                                      \
    X(Var**, SCIPgetVarsSOS1, (Scip*, Cons*))                                                                     \
    X(Real*, SCIPgetWeightsSOS1, (Scip*, Cons*))                                                                  \
    X(int, SCIPgetNVarsSOS2, (Scip*, Cons*))                                                                      \
    X(Var**, SCIPgetVarsSOS2, (Scip*, Cons*))                                                                     \
    X(Real*, SCIPgetWeightsSOS2, (Scip*, Cons*))                                                                  \
    X(Var*, SCIPgetBinaryVarIndicator, (Cons*))                                                                   \
    X(Var*, SCIPgetSlackVarIndicator, (Cons*))                                                                    \
    X(int, SCIPgetNVarsBounddisjunction, (Scip*, Cons*))                                                          \
    X(Var**, SCIPgetVarsBounddisjunction, (Scip*, Cons*))                                                         \
    X(int*, SCIPgetBoundtypesBounddisjunction, (Scip*, Cons*))                                                    \
    X(Real*, SCIPgetBoundsBounddisjunction, (Scip*, Cons*))                                                       \
    X(Var*, SCIPgetResultantAnd, (Scip*, Cons*))                                                                  \
    X(int, SCIPgetNVarsAnd, (Scip*, Cons*))                                                                       \
    X(Var**, SCIPgetVarsAnd, (Scip*, Cons*))                                                                      \
    X(Var*, SCIPgetResultantOr, (Scip*, Cons*))                                                                   \
    X(int, SCIPgetNVarsOr, (Scip*, Cons*))                                                                        \
    X(Var**, SCIPgetVarsOr, (Scip*, Cons*))                                                                       \
    X(int, SCIPgetNVarsSetppc, (Scip*, Cons*))                                                                    \
    X(Var**, SCIPgetVarsSetppc, (Scip*, Cons*))                                                                   \
    X(int, SCIPgetTypeSetppc, (Scip*, Cons*))                                                                     \
    X(int, SCIPgetNVarsLogicor, (Scip*, Cons*))                                                                   \
    X(Var**, SCIPgetVarsLogicor, (Scip*, Cons*))                                                                  \
    X(int, SCIPgetNVarsKnapsack, (Scip*, Cons*))                                                                  \
    X(Var**, SCIPgetVarsKnapsack, (Scip*, Cons*))                                                                 \
    X(Longint*, SCIPgetWeightsKnapsack, (Scip*, Cons*))                                                           \
    X(Longint, SCIPgetCapacityKnapsack, (Scip*, Cons*))                                                           \
    X(Var*, SCIPgetVarVarbound, (Scip*, Cons*))                                                                   \
    X(Var*, SCIPgetVbdvarVarbound, (Scip*, Cons*))                                                                \
    X(Real, SCIPgetVbdcoefVarbound, (Scip*, Cons*))                                                               \
    X(Real, SCIPgetLhsVarbound, (Scip*, Cons*))                                                                   \
    X(Real, SCIPgetRhsVarbound, (Scip*, Cons*))

// One function pointer per entry of the list, each named after the library's symbol, so a call
// reads like ordinary SCIP code: api->SCIPsolve(scip). The pointers start null and must be filled
// before use.
struct Api {
// Turns an entry into a member: X(Real, SCIPinfinity, (Scip*)) becomes Real(*SCIPinfinity)(Scip*)
// = nullptr. The parameter list keeps its own parentheses so that its commas do not split the
// macro's arguments.
#define VDL_SCIP_DECLARE(ret, name, args) ret(*name) args = nullptr;
    // The readback functions become members as well, because the main list ends by expanding
    // theirs. A new function needs one entry in a list; its return type and parameters must match
    // SCIP's exactly, since a function found by name at run time is not checked by the compiler.
    VDL_SCIP_FUNCTIONS(VDL_SCIP_DECLARE)
#undef VDL_SCIP_DECLARE
};

// The loaded library's functions, or null when it cannot be loaded; *why
// then says what failed, and *outOfMemory whether memory ran out.  Loaded
// once per process, on first need (again after a failure for want of memory).
const Api* scipApi(const char** why, bool* outOfMemory = nullptr);

}  // namespace vdl::scip
