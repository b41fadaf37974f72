// The callback data handle: what a user callback may query (VDLcbget) and
// hand back (VDLcbsolution) during one event of a solve.
#pragma once
#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/handles.h"
#include "store/objects.h"

namespace vdl {

// Where codes delivered by this library.
enum Where : int {
    kPolling = 0, kPresolve = 1, kSimplex = 2, kMip = 3, kMipSol = 4, kMipNode = 5, kMessage = 6, kBarrier = 7,
    kMultiObj = 8, kIIS = 9
};

// What codes that carry values here.
enum What : int {
    kPreColDel = 1000, kPreRowDel = 1001,
    kSpxItrCnt = 2000, kSpxObjVal = 2001,
    kMipObjBst = 3000, kMipObjBnd = 3001, kMipNodCnt = 3002, kMipSolCnt = 3003, kMipCutCnt = 3004, kMipNodLft = 3005, kMipItrCnt = 3006,
    kMipSolSol = 4001, kMipSolObj = 4002, kMipSolObjBst = 4003, kMipSolObjBnd = 4004, kMipSolNodCnt = 4005,
    kMipSolSolCnt = 4006,
    kMipNodeStatus = 5001, kMipNodeRel = 5002, kMipNodeObjBst = 5003, kMipNodeObjBnd = 5004, kMipNodeNodCnt = 5005,
    kMipNodeSolCnt = 5006,
    kMsgString = 6001, kRuntime = 6002,
    kBarrierItrCnt = 7001, kBarrierPrimObj = 7002,
    kMultiObjObjCnt = 8001, kMultiObjSolCnt = 8002, kMultiObjSol = 8003,
    kIISConstrMin = 9001, kIISConstrMax = 9002, kIISConstrGuess = 9003,
    kIISBoundMin = 9004, kIISBoundMax = 9005, kIISBoundGuess = 9006,
};

// A cut or lazy row handed in by a callback, over the model's columns.
struct CallbackRow {
    std::vector<int> ind;
    std::vector<double> val;
    char sense;
    double rhs;
    // The row's violation at x (positive when violated).
    double violation(const std::vector<double>& x) const;
};

// Whether one of rows[from..] is violated at x by more than tol.
bool anyViolated(const std::vector<CallbackRow>& rows, const std::vector<double>& x, double tol, size_t from = 0);

// One per model, for the model's life; its pointer is handed to the user
// callback, which may use it only during the event that delivered it, so a
// pointer kept past its event is refused instead of read.
struct CallbackData : Handle {
    static constexpr Kind kKind = Kind::CbData;
    CallbackData() : Handle(kKind) {}

    VDLmodel* model = nullptr;
    int where = -1;
    bool inEvent = false;
    bool delivered = false;  // an event has been delivered with it
    std::unordered_map<int, double> values;  // scalar items of the current event
    std::string message;                     // MSG_STRING
    std::vector<double> solution;            // MIPSOL_SOL, MULTIOBJ_SOL
    std::vector<double> nodeRel;             // MIPNODE_REL

    // A heuristic solution handed in by the user (VDLcbsolution), waiting
    // until the engine next takes one.
    std::vector<double> userSolution;
    bool hasUserSolution = false;

    // What the running solve takes from its events; the engine sets these
    // before its run and collects the rows after each event.
    bool takesLazy = false, takesCuts = false, takesProceed = false;
    // What the engine taking the rows accepts in one (beyond the library's
    // own rules): coefficients and right-hand sides below these magnitudes.
    // Checked when a row is handed in, so that the callback hears of a row
    // the engine would refuse instead of the solve failing later.
    struct RowLimits {
        const char* engine = "";
        double coefficient = VDL_INFINITY, rhs = VDL_INFINITY;
    } rowLimits;
    bool proceed = false;  // VDLcbproceed asked to leave the current phase
    std::vector<CallbackRow> lazyRows, cuts;
    size_t lazyRowsTaken = 0;  // lazy rows the running solve has taken in all
    // Every lazy row the engines took during the running optimize: the rows
    // belong to the model, so each later road of the solve (a second
    // opinion, a re-solve) starts with them, and a callback need not hand a
    // row in twice.
    std::vector<CallbackRow> solveLazyRows;
    // The last incumbent of a HiGHS run shown to the callback, and the last
    // one that the lazy rows handed in so far do not cut off (the re-solve
    // loop's next start).
    std::vector<double> shown, accepted;
    double acceptedObjective = 0.0;
    // The objectives of the level of a multi-objective solve that is
    // running, empty when none is; stopLevel is set by VDLcbstoponemultiobj
    // and read by the run's stop checks, which HiGHS may make on its threads.
    std::vector<int> levelObjectives;
    std::atomic<bool> stopLevel{false};
};

// Delivers one event to the model's user callback on the calling thread; the
// event's values must be in `cb` already.  Returns the callback's result.
int deliverEvent(VDLmodel* model, CallbackData& cb, int where);

}  // namespace vdl
