// VDLtunemodel / VDLgettuneresult: a bounded search over the few settings
// that matter for the engine that solves the model (HiGHS, or SCIP through
// its parameter table), each tried TuneTrials times (with different seeds)
// and timed, a model with several objectives by its whole hierarchical
// solve; the best settings become the results, as the library's
// parameters.
//
// TuneTimeLimit bounds the whole search (-1: ten times the baseline's time,
// at least one second); parameters fixed with VDLfixtuneparam are never
// changed; TuneResults caps the number of results kept (-2, -1: all that
// beat the current settings, else at most that many; the best settings are
// always kept when any are).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "store/attrs.h"
#include "store/errors.h"
#include "derive/derive.h"
#include "solve/engine.h"
#include "solve/highs/highs_run.h"
#include "solve/services/private_solve.h"
#include "store/env.h"

namespace vdl {
namespace {

struct Candidate {
    const char* label;
    std::vector<std::pair<ParamId, double>> settings;
};

// What a MIP search on either engine takes: presolve, heuristics, symmetry.
void searchCandidates(std::vector<Candidate>& c) {
    c.push_back({"no heuristics", {{ParamId::Heuristics, 0.0}}});
    c.push_back({"more heuristics", {{ParamId::Heuristics, 0.3}}});
    c.push_back({"symmetry detection off", {{ParamId::Symmetry, 0}}});
    c.push_back({"more heuristics, presolve off", {{ParamId::Heuristics, 0.3}, {ParamId::Presolve, 0}}});
}

// HiGHS's settings by model class; every SCIP model is solved by a search.
std::vector<Candidate> candidatesFor(EngineId engine, ModelClass kind) {
    std::vector<Candidate> c = {{"current settings", {}}, {"presolve off", {{ParamId::Presolve, 0}}}};
    if (engine != EngineId::Highs || kind == ModelClass::MIP) {
        searchCandidates(c);
    } else if (kind == ModelClass::LP) {
        c.push_back({"primal simplex", {{ParamId::Method, 0}}});
        c.push_back({"dual simplex", {{ParamId::Method, 1}}});
        c.push_back({"barrier", {{ParamId::Method, 2}}});
        c.push_back({"barrier, presolve off", {{ParamId::Method, 2}, {ParamId::Presolve, 0}}});
    }
    return c;
}

// A candidate's changes to the environment, or false when it would touch a
// fixed parameter or change nothing.
bool changesOf(const VDLenv* env, const Candidate& c, std::vector<ParamChange>& out) {
    const EnvState* s = envState(env);
    for (const auto& [id, value] : c.settings) {
        if (s->tuneFixed[static_cast<int>(id)]) return false;
        if (s->params[static_cast<int>(id)].num == value) continue;
        ParamChange change{id, {}};
        change.value.num = value;
        out.push_back(change);
    }
    return !out.empty() || c.settings.empty();
}

// Outcome of the trials of one setting: solved ones first, then by time (or
// by gap when unsolved).
struct Score {
    bool solved = true;
    double time = 0.0, gap = 0.0;
    bool operator<(const Score& o) const {
        if (solved != o.solved) return solved;
        return solved ? time < o.time : (gap != o.gap ? gap < o.gap : time < o.time);
    }
};

using Clock = std::chrono::steady_clock;

// One trial's outcome: status, run time and gap (0 when none).
struct Trial {
    int status = 0;
    double runtime = 0.0, gap = 0.0;
};
// Solves the model once with the parameters of env, within timeLimit seconds.
using TrialFn = std::function<int(VDLenv* env, double timeLimit, Trial& out)>;

// A trial on HiGHS: the translated model on an instance of its own.
TrialFn highsTrial(VDLmodel* model, const Translation& t) {
    return [model, &t](VDLenv* env, double timeLimit, Trial& out) {
        Highs highs;
        if (int rc = loadHighs(model, highs, t.lp, t.kind, env)) return rc;
        highs.setOptionValue("output_flag", false);
        highs.setOptionValue("time_limit", timeLimit);
        const RunOutcome run = runHighs(model, highs, t.kind, env, false);
        out.status = statusCode(highs, run, t.kind, env);
        out.runtime = run.runtime;
        out.gap = t.kind == ModelClass::MIP ? highs.getInfo().mip_gap : 0.0;
        return 0;
    };
}

// A trial on whichever engine the model needs (SCIP), or of every level of
// a model with several objectives, through the library's own solve of a
// private copy: its Runtime is that of the whole solve.
TrialFn modelTrial(VDLmodel* model) {
    return [model](VDLenv* env, double timeLimit, Trial& out) {
        if (int rc = setParams(env, {{ParamId::TimeLimit, {timeLimit, {}}}, {ParamId::OutputFlag, {0.0, {}}}}, false))
            return rc;
        Solution sol;
        if (int rc = solvePrivately(model, committedCopy(*model->state), env, false, sol)) return rc;
        const double* gap = sol.modelValue("MIPGap");
        out.status = static_cast<int>(*sol.modelValue("Status"));
        out.runtime = *sol.modelValue("Runtime");
        out.gap = gap ? *gap : 0.0;
        return 0;
    };
}

struct Tuner {
    VDLmodel* model;
    TrialFn trial;
    Clock::time_point start = Clock::now();
    double budget = 0.0;

    double remaining() const {
        return budget - std::chrono::duration<double>(Clock::now() - start).count();
    }

    // One candidate's trials in an environment of its own; false when the
    // budget ran out before all trials were made.
    bool trySettings(const std::vector<ParamChange>& changes, int trials, Score& score) {
        const OwnedEnv owned(copyEnv(model->state->env));
        VDLenv* env = owned.get();
        if (!env) throw std::bad_alloc();
        setParams(env, changes, false);
        const double timeLimit = dblParam(env, ParamId::TimeLimit);
        bool complete = true;
        for (int k = 0; k < trials; ++k) {
            if (remaining() <= 0.0 || solveState(model).terminate.load()) {
                complete = false;
                break;
            }
            setParams(env, {{ParamId::Seed, {static_cast<double>(k), {}}}}, false);
            Trial run;
            if (trial(env, std::min(timeLimit, std::max(remaining(), 0.0)), run)) break;
            score.solved = score.solved && run.status >= 2 && run.status <= 5;
            score.time += run.runtime / trials;
            score.gap = std::max(score.gap, run.gap);
        }
        return complete;
    }
};

std::string describe(const Score& s) {
    char buf[96];
    if (s.solved) std::snprintf(buf, sizeof buf, "%.3fs", s.time);
    else std::snprintf(buf, sizeof buf, "unsolved (gap %.4g, %.3fs)", s.gap, s.time);
    return buf;
}

// The search over the candidates with `trial`, its results kept on the model.
void tuneWith(VDLmodel* model, const std::vector<Candidate>& candidates, TrialFn trial) {
    ModelState& s = *model->state;
    const int trials = std::max(1, intParam(s.env, ParamId::TuneTrials));
    const int keep = intParam(s.env, ParamId::TuneResults);
    const double limit = dblParam(s.env, ParamId::TuneTimeLimit);
    Tuner tuner{model, std::move(trial)};
    tuner.budget = limit >= 0 ? limit : kInfinity;

    logModel(model, "Tuning: trying " + std::to_string(candidates.size()) + " settings, " + std::to_string(trials) +
                        " trial(s) each");
    Score baseline;
    tuner.trySettings({}, trials, baseline);
    if (limit < 0) tuner.budget = std::max(1.0, 10.0 * baseline.time);
    logModel(model, "  current settings: " + describe(baseline));

    std::vector<std::pair<Score, std::vector<ParamChange>>> found;
    found.push_back({baseline, {}});
    for (size_t k = 1; k < candidates.size(); ++k) {
        std::vector<ParamChange> changes;
        if (!changesOf(s.env, candidates[k], changes)) continue;
        Score score;
        if (!tuner.trySettings(changes, trials, score)) {
            logModel(model, "Tuning: time limit reached");
            break;
        }
        logModel(model, std::string("  ") + candidates[k].label + ": " + describe(score));
        found.push_back({score, std::move(changes)});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::vector<ParamChange>> results;
    for (auto& [score, changes] : found) {
        const bool best = results.empty();
        if (!best && !(score < baseline)) break;
        if (keep >= 0 && static_cast<int>(results.size()) >= keep) break;
        results.push_back(std::move(changes));
    }
    logModel(model, "Tuning: " + std::to_string(results.size()) + " result(s)");
    solveState(model).tuneResults = std::move(results);
    s.solution.setModel("TuneResultCount", static_cast<double>(solveState(model).tuneResults.size()));
}

int tuneModel(VDLmodel* model) {
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    return guarded(model, [&] {
        EngineChoice choice;
        if (int rc = chooseEngine(model, choice)) return rc;
        Translation t;
        if (choice.engine != EngineId::Highs) t.takes = scipTakes();
        if (int rc = translate(model, t, Purpose::Tune)) return rc;
        // The trials of a model that SCIP solves, or that has several
        // objectives, solve the model as it is; the translation tells the
        // model class and checks what the engine refuses.
        if (choice.engine != EngineId::Highs || choice.shape.multipleObjectives)
            tuneWith(model, candidatesFor(choice.engine, t.kind), modelTrial(model));
        else
            tuneWith(model, candidatesFor(EngineId::Highs, t.kind), highsTrial(model, t));
        return 0;
    });
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLtunemodel(VDLmodel* model) {
    if (int rc = checkModel(model)) return rc;
    return tuneModel(model);
}

int VDLgettuneresult(VDLmodel* model, int i) {
    if (int rc = checkModel(model)) return rc;
    const auto& results = solveState(model).tuneResults;
    if (i < 0 || static_cast<size_t>(i) >= results.size())
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Tuning result %d is not available (%zu results)", i,
                    results.size());
    const int rc = setParams(model->state->env, results[i]);
    if (rc) return fail(model, rc, "%s", VDLgeterrormsg(model->state->env));
    return 0;
}

}  // extern "C"
