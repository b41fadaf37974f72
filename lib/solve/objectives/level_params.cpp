// The parameters of one level of a multi-objective solve (solve/objectives/levels.h).
#include <algorithm>
#include <new>
#include <stdexcept>

#include "solve/engine.h"
#include "solve/objectives/levels.h"

namespace vdl {

// Beyond this a level's own TimeLimit is no limit (and no deadline overflows).
constexpr double kLongestLimit = 1e9;

// Starts from a copy of the model's environment and overlays the parameters set on the pass's
// environment, so the model's own environment stays unchanged.
LevelParams::LevelParams(VDLmodel* model, size_t level)
    : model_(model), env_(copyEnv(model->state->env)), own_(kNumParams, false) {
    if (!env_) throw std::bad_alloc();
    const std::vector<OwnedEnv>& passes = solveState(model).multiobjEnvs;
    const EnvState* pass = level < passes.size() ? envState(passes[level].get()) : nullptr;
    // Without an environment for this level, own_ stays all false, so ownLimit() is false for
    // every status and timeLeft() is the solve's.
    if (!pass) return;
    // Copied: a callback may change or discard the pass's environment while the level runs.
    own_ = pass->setHere;
    EnvState& merged = *envState(env_.get());
    for (int i = 0; i < kNumParams; ++i)
        if (own_[i]) merged.params[i] = pass->params[i];
    anyOwn_ = std::find(own_.begin(), own_.end(), true) != own_.end();
    if (!own(ParamId::TimeLimit)) return;
    const double limit = dblParam(env(), ParamId::TimeLimit);
    // With 100 s left to the solve, an own limit of 30 s comes first; with 20 s left it does not,
    // and running out of time then ends the solve, not just the level.
    ownTimeFirst_ = limit < kLongestLimit && limit < vdl::timeLeft(model);
    if (ownTimeFirst_)
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(limit));
}

double LevelParams::timeLeft() const {
    const double solveLeft = vdl::timeLeft(model_);
    if (!ownTimeFirst_) return solveLeft;
    const double own = std::chrono::duration<double>(deadline_ - std::chrono::steady_clock::now()).count();
    // A deadline already passed gives 0, not a negative time.
    return std::max(0.0, std::min(solveLeft, own));
}

void LevelParams::holdRowsWithin(double tol) {
    // The first level passes infinity, which lowers nothing. Later, a tol of 1e-5 lowers a
    // tolerance of 1e-4 but leaves 1e-6 alone.
    tol = std::max(tol, kFinestRowTol);
    for (ParamId id : {ParamId::FeasibilityTol, ParamId::IntFeasTol}) {
        if (!(tol < dblParam(env(), id))) continue;
        if (setParams(env_.get(), {{id, {tol, {}}}}, false)) throw std::runtime_error("Tolerance out of range");
        // Only anyOwn_ changes: own_ still marks just the pass's parameters.
        anyOwn_ = true;
    }
}

bool LevelParams::ownLimit(int status) const {
    switch (status) {
        case VDL_ITERATION_LIMIT: return own(ParamId::IterationLimit) || own(ParamId::BarIterLimit);
        case VDL_NODE_LIMIT: return own(ParamId::NodeLimit);
        case VDL_TIME_LIMIT: return ownTimeFirst_;
        case VDL_SOLUTION_LIMIT: return own(ParamId::SolutionLimit);
        case VDL_USER_OBJ_LIMIT: return own(ParamId::BestObjStop) || own(ParamId::BestBdStop);
        default: return false;
    }
}

}  // namespace vdl
