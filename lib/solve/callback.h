// The callback data handle: what a user callback may query (VDLcbget) and
// hand back (VDLcbsolution) during one event of a solve.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "store/handles.h"
#include "store/objects.h"

namespace vdl {

// Where codes delivered by this library.
enum Where : int { kPolling = 0, kSimplex = 2, kMip = 3, kMipSol = 4, kMessage = 6, kBarrier = 7, kIIS = 9 };

// What codes that carry values here.
enum What : int {
    kSpxItrCnt = 2000, kSpxObjVal = 2001,
    kMipObjBst = 3000, kMipObjBnd = 3001, kMipNodCnt = 3002, kMipSolCnt = 3003, kMipItrCnt = 3006,
    kMipSolSol = 4001, kMipSolObj = 4002, kMipSolObjBst = 4003, kMipSolObjBnd = 4004, kMipSolNodCnt = 4005,
    kMipSolSolCnt = 4006,
    kMsgString = 6001, kRuntime = 6002,
    kBarrierItrCnt = 7001, kBarrierPrimObj = 7002,
    kIISConstrMin = 9001, kIISConstrMax = 9002, kIISConstrGuess = 9003,
    kIISBoundMin = 9004, kIISBoundMax = 9005, kIISBoundGuess = 9006,
};

// Live only while an event is being delivered, so a pointer kept past its
// event is refused instead of read.
struct CallbackData : Handle {
    static constexpr Kind kKind = Kind::CbData;
    CallbackData() : Handle(kKind) { alive = false; }

    VDLmodel* model = nullptr;
    int where = -1;
    std::unordered_map<int, double> values;  // scalar items of the current event
    std::string message;                     // MSG_STRING
    std::vector<double> solution;            // MIPSOL_SOL

    // A heuristic solution handed in by the user (VDLcbsolution), waiting
    // until HiGHS next asks for one.
    std::vector<double> userSolution;
    bool hasUserSolution = false;
};

// Delivers one event to the model's user callback on the calling thread; the
// event's values must be in `cb` already.  Returns the callback's result.
int deliverEvent(VDLmodel* model, CallbackData& cb, int where);

}  // namespace vdl
