// The per-model solve state and the calls that manage it without solving:
// VDLreset and the concurrent and multi-objective environments.
#include <algorithm>

#include "store/attrs.h"
#include "solve/run/callback.h"
#include "store/errors.h"
#include "store/log.h"
#include "solve/solve.h"

namespace vdl {
namespace {

// Environment `num` of the list, made on first request (with those before
// it) as a copy of the model's environment; 0 or the refusal: a bad model
// or a negative number, a multi-objective number past the model's
// objectives, those set since the update included (a level per objective
// at most), and while another thread
// solves the model (a multi-objective solve reads its list).  Out of
// memory, the copies made by this call go again.
int envOf(VDLmodel* model, int num, std::vector<OwnedEnv> SolveState::*list, VDLenv** envP) {
    *envP = nullptr;
    if (int rc = checkModel(model)) return rc;
    if (int rc = refuseOtherThreadWhileSolving(model)) return rc;
    if (num < 0) return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Environment number %d is negative", num);
    const size_t objectives = std::max<size_t>({1, model->state->objectives.size(), model->state->objectivesQueued});
    if (list == &SolveState::multiobjEnvs && static_cast<size_t>(num) >= objectives)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT,
                    "Multi-objective environment %d is past the model's %zu objective(s)", num, objectives);
    std::vector<OwnedEnv>& envs = solveState(model).*list;
    const size_t had = envs.size();
    try {
        while (envs.size() <= static_cast<size_t>(num)) {
            OwnedEnv copy(copyEnv(model->state->env, model));
            if (!copy) throw std::bad_alloc();
            envs.push_back(std::move(copy));
        }
    } catch (const std::bad_alloc&) {
        envs.erase(envs.begin() + static_cast<std::ptrdiff_t>(had), envs.end());
        return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    }
    *envP = envs[num].get();
    return 0;
}

VDLenv* envOrNull(VDLmodel* model, int num, std::vector<OwnedEnv> SolveState::*list) {
    VDLenv* env = nullptr;
    envOf(model, num, list, &env);
    return env;
}

int discard(VDLmodel* model, std::vector<OwnedEnv> SolveState::*list) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = refuseOtherThreadWhileSolving(model)) return rc;
    (solveState(model).*list).clear();
    return 0;
}

// Inputs of a solve that VDLreset with clearall drops: starts and bases.
const char* const kSolveInputs[] = {"Start", "PStart", "DStart", "VBasis", "CBasis", "NumStart"};

}  // namespace

SolveState::SolveState() : cbdata(new CallbackData()) {}

SolveState::~SolveState() { retire(cbdata); }

SolveState* newSolveState(VDLmodel* model) {
    auto* state = new SolveState();
    state->cbdata->model = model;
    return state;
}

void SolveStateDelete::operator()(SolveState* state) const { delete state; }

SolveState& solveState(VDLmodel* model) { return *model->solve; }

CurvatureMemo& rowCurvature(VDLmodel* model, size_t i) {
    std::vector<CurvatureMemo>& memos = solveState(model).rowCurvatures;
    // One memo per constraint the model has: those of deleted ones go.
    memos.resize(std::max(i + 1, model->state->kind(ElemKind::QConstr).count));
    return memos[i];
}

void copySolveSettings(VDLmodel* model, VDLmodel* copy) {
    const SolveState& from = solveState(model);
    SolveState& to = solveState(copy);
    to.tuneResults = from.tuneResults;
    to.signalHandling = from.signalHandling;
}

BusyGuard::BusyGuard(VDLmodel* model) {
    SolveState& st = solveState(model);
    if (st.busy.exchange(true)) {
        rc_ = refuseWhileSolving(model);
        return;
    }
    state_ = &st;
    st.owner.store(std::this_thread::get_id());
    st.terminate.store(false);
    readSettings(model);
}

BusyGuard::~BusyGuard() {
    if (!state_) return;
    state_->owner.store(std::thread::id());
    state_->busy.store(false);
}

const SolveSettings& settingsOf(VDLmodel* model) { return solveState(model).settings; }

void readSettings(VDLmodel* model) { solveState(model).settings = SolveSettings(model->state->env); }

bool solveRunning(VDLmodel* model) { return solveState(model).busy.load(); }

int refuseWhileSolving(VDLmodel* model) {
    if (!solveRunning(model)) return 0;
    return fail(model, VDL_ERROR_OPTIMIZATION_IN_PROGRESS, "Optimization in progress on this model");
}

bool solvingElsewhere(VDLmodel* model) {
    return solveRunning(model) && solveState(model).owner.load() != std::this_thread::get_id();
}

int refuseOtherThreadWhileSolving(VDLmodel* model) {
    if (!solvingElsewhere(model)) return 0;
    return refuseWhileSolving(model);
}

void logModel(VDLmodel* model, const std::string& line) { logLine(model->state->env, line); }

}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLreset(VDLmodel* model, int clearall) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = refuseWhileSolving(model)) return rc;
    ModelState& s = *model->state;
    s.solution.clear();
    // The next solve starts from scratch: not from the kept instance's basis.
    solveState(model).highs.reset();
    if (clearall) {
        for (const char* name : kSolveInputs) {
            const int id = attrId(name);
            s.kind(attrDef(id).kind).extras.erase(id);
        }
    }
    return 0;
}

VDLenv* VDLgetconcurrentenv(VDLmodel* model, int num) { return envOrNull(model, num, &SolveState::concurrentEnvs); }

int VDLdiscardconcurrentenvs(VDLmodel* model) { return discard(model, &SolveState::concurrentEnvs); }

VDLenv* VDLgetmultiobjenv(VDLmodel* model, int num) { return envOrNull(model, num, &SolveState::multiobjEnvs); }

int VDLgetsolveenv(VDLmodel* model, int multiobj, int num, VDLenv** envP) {
    VDLenv* env = nullptr;
    const int rc = envOf(model, num, multiobj ? &SolveState::multiobjEnvs : &SolveState::concurrentEnvs, &env);
    if (envP) *envP = env;
    return rc;
}

int VDLdiscardmultiobjenvs(VDLmodel* model) { return discard(model, &SolveState::multiobjEnvs); }

}  // extern "C"
