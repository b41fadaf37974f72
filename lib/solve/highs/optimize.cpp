// The HiGHS engine: the updated model solved by HiGHS, and its outcome
// (highs/results.cpp) written back as attributes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "solve/engine.h"
#include "solve/run/callback.h"
#include "solve/proof/check_clock.h"
#include "solve/proof/dual_bound.h"
#include "solve/proof/solution_check.h"
#include "store/errors.h"
#include "solve/highs/results.h"
#include "solve/highs/unbounded.h"
#include "solve/highs/warm.h"
#include "solve/highs/kept.h"
#include "solve/highs/range_fold.h"

namespace vdl {
namespace {

// The MIP start: Start values given for some or all variables.
void passStart(VDLmodel* model, Highs& highs) {
    const MipStart start = mipStart(*model->state);
    std::vector<HighsInt> index(start.index.begin(), start.index.end());
    if (!index.empty()) highs.setSolution(static_cast<HighsInt>(index.size()), index.data(), start.value.data());
}

// The model's HiGHS instance for one solve, with default options and zeroed
// clocks (HiGHS's run clock adds up over runs, and its time limit reads that
// clock).  It keeps the model and basis of its last solve, from which the
// next solve starts (warm.h) and the sensitivity ranges are read
// (settleSensitivity).  When the solve is done the instance drops its callback
// and falls silent; an instance that fails to is not kept.
class ReusedHighs {
public:
    explicit ReusedHighs(SolveState& state) : state_(state) {
        Highs& highs = keptHighs(state_).highs;
        // HiGHS prints its banner at the first call of many of its methods
        // while its output is on, to the console by default: the reset
        // happens silent and leaves the output off until our options apply.
        highs.setOptionValue("output_flag", false);
        highs.resetOptions();
        highs.setOptionValue("output_flag", false);
        highs.zeroAllClocks();
    }
    ~ReusedHighs() {
        try {
            Highs& highs = state_.highs->highs;
            highs.setCallback(static_cast<HighsCallbackFunctionType>(nullptr), nullptr);
            highs.setOptionValue("output_flag", false);
        } catch (...) {
            state_.highs.reset();
        }
    }
    ReusedHighs(const ReusedHighs&) = delete;
    ReusedHighs& operator=(const ReusedHighs&) = delete;
    KeptHighs& kept() { return *state_.highs; }
    Highs& get() { return state_.highs->highs; }

private:
    SolveState& state_;
};

}  // namespace

// A Highs instance with our options and the model loaded; output stays off
// while the model is passed, so only the run's own log is routed.
int loadHighs(VDLmodel* model, Highs& highs, HighsModel&& hm, ModelClass kind, const VDLenv* paramEnv) {
    highs.setOptionValue("output_flag", false);
    if (highs.passModel(std::move(hm)) == HighsStatus::kError)
        return fail(model, VDL_ERROR_INTERNAL, "HiGHS refused the model");
    applyParams(highs, paramEnv, kind);
    return 0;
}

namespace {

// HiGHS adds 1e-7 (its default) to a QP's Hessian diagonal, which moves
// the optimum of an objective with small curvature far beyond the
// tolerances (weights 3e-2 off where the curvature is 1e-3).  Without it
// HiGHS fails on a Hessian that is flat in some direction, so it is left
// out only where the Hessian is definite over every column.  The curvature
// is the model's memo of its objective, found by the engine choice.
double qpRegularization(VDLmodel* model, const SolverLp& lp, const VDLenv* paramEnv) {
    const QuadraticCurvature& c =
        solveState(model).objectiveCurvature.of(lp.quadratic, lp.sense, dblParam(paramEnv, ParamId::PSDTol));
    const bool definite = c.curvature == Curvature::Positive && static_cast<size_t>(c.columns) == lp.numCols();
    return definite ? 0.0 : 1e-7;
}

}  // namespace

int loadHighs(VDLmodel* model, Highs& highs, const SolverLp& lp, ModelClass kind, const VDLenv* paramEnv) {
    if (int rc = loadHighs(model, highs, toHighs(lp), kind, paramEnv)) return rc;
    if (kind == ModelClass::QP)
        highs.setOptionValue("qp_regularization_value", qpRegularization(model, lp, paramEnv));
    return 0;
}

namespace {

// HiGHS behind the engine interface: today's road, the model handed over in
// bulk and solved on the model's reused instance.
class HighsEngine : public Engine {
public:
    HighsEngine(VDLmodel* model, bool safer, bool withoutPresolve)
        : model_(model), safer_(safer), withoutPresolve_(withoutPresolve), reused_(coldIf(model, safer)) {}

    // The matrix the kept instance holds, for a warm re-solve that passes
    // only changes (warm.h): the translation need not build it again.
    void prepare(Translation& t) const override {
        const SolveState& state = solveState(model_);
        if (!state.highs) return;
        const KeptHighs& kept = *state.highs;
        const HighsSparseMatrix& a = kept.highs.getLp().a_matrix_;
        if (!kept.holdsGiven || !a.isColwise() || settingsOf(model_).lpWarmStart == 0) return;
        t.held = Translation::HeldMatrix{a.start_.data(), a.index_.data(), a.value_.data(),
                                         static_cast<size_t>(a.num_col_), static_cast<size_t>(a.num_row_)};
    }

    int load(Translation& t) override {
        t_ = &t;
        const ModelState& s = *model_->state;
        levels_ = objectiveLevels(s, t);
        // A QP's checks read the solver model after the run (solveOnce);
        // any other model's arrays HiGHS takes over.
        handedOver_ = t.kind != ModelClass::QP;
        if (int rc = loadForResolve(model_, reused_.kept(), t, handedOver_)) return rc;
        if (t.kind == ModelClass::MIP) relaxHugeIntegerBounds(reused_.get());
        // A user's callback reads the engine's columns as they are: their
        // range variables stay columns.
        if (t.kind == ModelClass::MIP && levels_.empty() && !solveState(model_).callback &&
            !fold_.apply(reused_.get(), s.kind(ElemKind::Var).count))
            return fail(model_, VDL_ERROR_INTERNAL, "HiGHS refused a range row in its two-sided form");
        // HiGHS's active-set QP method can cycle without end: it gets a
        // budget of its own, and a QP it fails goes to another road.
        budgeted_ = t.kind == ModelClass::QP && settingsOf(model_).iterationLimit >= kInfinity;
        roadOptions();
        // HiGHS's clock runs only while it solves: the translation's time is taken off its limit.
        const double timeLimit = timeLeft(model_);
        if (timeLimit < kInfinity) reused_.get().setOptionValue("time_limit", timeLimit);
        if (t.kind == ModelClass::MIP) passStart(model_, reused_.get());
        return 0;
    }

    int run() override {
        Highs& highs = reused_.get();
        const bool lazy = solveState(model_).cbdata->takesLazy;
        // Rows added by the levels or the lazy loop leave the instance
        // holding more than the solver model it was given.
        if (!levels_.empty() || lazy) reused_.kept().holdsGiven = false;
        if (!levels_.empty()) {
            HighsLevelsOutcome levels = solveLevels(model_, highs, t_->kind, levels_, [this](const VDLenv* env) {
                Highs& h = reused_.get();
                h.resetOptions();
                applyParams(h, env, t_->kind);
                roadOptions();
            });
            run_ = std::move(levels.last);
            levelsX_ = std::move(levels.x);
            levelsEnv_ = std::move(levels.env);
            levelsStatus_ = levels.status;
        } else {
            const bool fromBasis = highs.getBasis().valid;
            run_ = lazy ? solveWithLazyRows(model_, highs, t_->kind, lazy_)
                        : runHighs(model_, highs, t_->kind, model_->state->env);
            if (fromBasis && !lazy && t_->kind == ModelClass::LP &&
                statusCode(highs, run_, t_->kind, model_->state->env) == VDL_UNBOUNDED)
                confirmUnbounded(model_, highs, model_->state->env, run_, timeLeft(model_));
        }
        if (levels_.empty() && !lazy && !safer_ && t_->kind != ModelClass::MIP &&
            statusCode(highs, run_, t_->kind, model_->state->env) == VDL_INFEASIBLE)
            confirmInfeasible(model_, highs, t_->kind, model_->state->env, run_, timeLeft(model_), &farkas_);
        if (levels_.empty() && !lazy) {
            const int status = statusCode(highs, run_, t_->kind, model_->state->env);
            if (status == VDL_INF_OR_UNBD || (status == VDL_NUMERIC && t_->kind != ModelClass::MIP))
                settleFailedRun(highs);
        }
        if (lazy_.rowRefused)
            return fail(model_, VDL_ERROR_INTERNAL, "HiGHS refused a lazy constraint handed in by the callback");
        // A QP HiGHS's solver refuses (it has called rank-deficient convex
        // Hessians non-convex) goes to another road like one it fails.
        const HighsModelStatus ms = highs.getModelStatus();
        if (run_.status == HighsStatus::kError && !settled_ && t_->kind != ModelClass::QP &&
            (ms == HighsModelStatus::kNotset || ms == HighsModelStatus::kModelError || ms == HighsModelStatus::kLoadError))
            return fail(model_, VDL_ERROR_INTERNAL, "HiGHS failed to solve the model (%s)",
                        highs.modelStatusToString(ms).c_str());
        return 0;
    }

    void results(Solution& sol) override {
        const ModelState& s = *model_->state;
        Highs& highs = reused_.get();
        int status = settled_        ? settled_
                     : levelsStatus_ ? levelsStatus_
                                     : statusCode(highs, run_, t_->kind, levelsEnv_ ? levelsEnv_.get() : s.env);
        if ((status == VDL_OPTIMAL || status == VDL_INFEASIBLE) && t_->kind == ModelClass::MIP && levels_.empty() &&
            !solveState(model_).cbdata->takesLazy)
            status = checkedMipStatus(highs, status);
        refuted_ = status == VDL_OPTIMAL && t_->kind == ModelClass::MIP && levels_.empty() &&
                   !solveState(model_).cbdata->takesLazy && optimumImprovable(highs);
        // A continuous optimum stands on the certificate of HiGHS's duals.
        const bool uncertified = status == VDL_OPTIMAL && t_->kind != ModelClass::MIP && levels_.empty() &&
                                 !solveState(model_).cbdata->takesLazy && !highsOptimumCertified(model_, highs) &&
                                 !qpCertifiedAtPoint(highs);
        if (uncertified) status = VDL_NUMERIC;
        status_ = status;
        why_ = uncertified ? "its optimum has no certificate from its duals"
               : refuted_  ? "a column in no row improves the MIP optimum it claimed"
               : budgeted_ && !settled_ && status == VDL_ITERATION_LIMIT
                   ? "its QP method used up the iteration budget it is given"
               : status == VDL_NUMERIC
                   ? std::string(run_.status == HighsStatus::kError ? "it ended with an error"
                                                                    : "it ended with numerical trouble") +
                         " (HiGHS: " + highs.modelStatusToString(highs.getModelStatus()) + ")"
                   : "";
        EngineResult r = highsResult(s, highs, *t_, run_, status);
        r.certified = (settled_ == VDL_INFEASIBLE || farkas_) && status == VDL_INFEASIBLE;
        const bool rejectedPoint = offerRejectedPoint(highs, r);
        completeFolded(highs.getLp(), r);
        if (rejectedPoint && !checkSolution(s, settingsOf(model_), *r.x, t_->approximationError).feasible) {
            r.primal = false;
            r.x.reset();
        }
        if (!levels_.empty()) reportObjectiveValues(s, *t_, levelsX_, r);
        reportAcceptedSolution(lazy_, r);
        if (settingsOf(model_).infUnbdInfo == 1) reportCertificates(highs, r);
        writeResults(s, std::move(r), sol);
    }

    // A model HiGHS failed, an optimum without a certificate, or a QP that
    // ran out of the budget it was given, is for another road to solve.
    bool unsettled() const override {
        return status_ == VDL_NUMERIC || refuted_ || (budgeted_ && !settled_ && status_ == VDL_ITERATION_LIMIT);
    }

    std::string unsettledReason() const override { return why_; }

private:
    // HiGHS keeps the last incumbent it rejected on its own absolute
    // tolerance (IntFeasTol, on rows whose terms reach 1e6) and then may
    // call the MIP infeasible.  Such a point goes with the claim when it
    // passes the library's check (relative to each row's largest term), for
    // the claim's second opinion (settleInfeasibleMip).  Whether one was put.
    bool offerRejectedPoint(const Highs& highs, EngineResult& r) const {
        const HighsSolution& x = highs.getSolution();
        const size_t n = model_->state->kind(ElemKind::Var).count;
        if (r.status != VDL_INFEASIBLE || r.certified || r.primal || t_->kind != ModelClass::MIP ||
            !levels_.empty() || solveState(model_).cbdata->takesLazy || !x.value_valid || x.col_value.size() < n)
            return false;
        r.primal = true;
        r.objective = highs.getInfo().objective_function_value;
        r.x = std::vector<double>(x.col_value.begin(), x.col_value.begin() + static_cast<std::ptrdiff_t>(n));
        return true;
    }

    // A QP's duals hold only to HiGHS's dual tolerance (1e-7 absolute, far
    // from rounding where the objective is small): those of the LP
    // linearised at its point are asked for, within as long as the solve took.
    bool qpCertifiedAtPoint(Highs& highs) {
        if (t_->kind != ModelClass::QP) return false;
        const double budget = std::min(timeLeft(model_), std::max(0.5, run_.runtime));
        return certifiedByLinearisation(model_, t_->lp, highs.getSolution().col_value, budget, "HiGHS");
    }

    // The range variables the MIP search had inside their rows, valued from
    // them in every solution; the rows' activities follow from the values.
    void completeFolded(const HighsLp& lp, EngineResult& r) const {
        if (fold_.empty()) return;
        if (r.x) fold_.complete(lp, *r.x);
        for (PoolSolution& p : r.found) fold_.complete(lp, p.x);
        r.rowActivity.reset();
    }

    // An infeasible or unbounded LP of the user's rows and columns alone
    // gets HiGHS's dual or primal ray, each reported once it is checked.
    void reportCertificates(Highs& highs, EngineResult& r) {
        if (t_->kind != ModelClass::LP || t_->auxiliaries || !levels_.empty()) return;
        const ModelState& s = *model_->state;
        const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
        if (static_cast<size_t>(highs.getNumCol()) != n || static_cast<size_t>(highs.getNumRow()) != m) return;
        const double tol = settingsOf(model_).feasibilityTol;
        // HiGHS's ray of the run, else of a run of the simplex method alone
        // (presolve may settle a model without one).
        std::optional<Highs> plain;
        auto plainRun = [&]() -> Highs& {
            plain.emplace();
            HighsModel hm;
            hm.lp_ = highs.getLp();
            if (loadHighs(model_, *plain, std::move(hm), ModelClass::LP, s.env) == 0) {
                plain->setOptionValue("output_flag", false);
                plain->setOptionValue("time_limit", timeLeft(model_));
                settlingOptions(*plain, ModelClass::LP);
                runHighs(model_, *plain, ModelClass::LP, s.env, false);
            }
            return *plain;
        };
        if (r.status == VDL_INFEASIBLE) {
            std::optional<FarkasCertificate> farkas = farkas_;
            if (!farkas) farkas = farkasCertificate(model_, highs, tol, timeLeft(model_));
            if (!farkas) farkas = farkasCertificate(plainRun(), tol);
            if (farkas) {
                r.farkasDual = std::move(farkas->y);
                r.farkasProof = farkas->violation;
            } else {
                logModel(model_, "No checked Farkas certificate of the infeasible model: FarkasDual not available");
            }
        } else if (r.status == VDL_UNBOUNDED) {
            r.unbdRay = checkedPrimalRay(highs, tol);
            if (!r.unbdRay) r.unbdRay = checkedPrimalRay(plainRun(), tol);
            if (!r.unbdRay) logModel(model_, "No checked improving ray of the unbounded model: UnbdRay not available");
        }
    }

    // The options this road sets over the parameters' own.
    void roadOptions() {
        Highs& highs = reused_.get();
        // Without presolve a MIP search need not end (free integer
        // columns), so the safer road keeps a MIP's presolve.
        if (safer_ && t_->kind != ModelClass::MIP) settlingOptions(highs, t_->kind);
        if (t_->kind == ModelClass::MIP && (withoutPresolve_ || presolveCutsOff(*model_->state, highs.getLp())))
            highs.setOptionValue("presolve", "off");
        if (budgeted_) boundQpIterations(highs, t_->lp);
    }

    // HiGHS ended a model infeasible-or-unbounded, or a continuous one with
    // a solve error (seen on LPs with free columns and presolve off): its
    // rows and bounds settle it when they admit no point (a Farkas
    // certificate), and a continuous model when they admit one along with an
    // improving ray.
    void settleFailedRun(Highs& highs) {
        const auto begun = std::chrono::steady_clock::now();
        const CheckClock clock(model_, std::max(0.5, run_.runtime));
        const Verdict feasible = relaxationFeasible(model_, highs.getLp(), clock.left());
        if (feasible == Verdict::No) {
            logModel(model_, "HiGHS did not settle the model; its rows and bounds admit no point (Farkas certificate)");
            settled_ = VDL_INFEASIBLE;
        } else if (feasible == Verdict::Yes && t_->kind != ModelClass::MIP && solverLp() &&
                   improvingRay(model_, *solverLp(), clock.left()) == Verdict::Yes) {
            logModel(model_, "HiGHS did not settle the model; it has a point and an improving ray: unbounded");
            settled_ = VDL_UNBOUNDED;
        }
        run_.runtime += secondsSince(begun);
    }

    // HiGHS 1.15.1's MIP presolve has cut off the optimum of small MIPs
    // with semi-continuous or semi-integer columns, or with the big-M forms
    // of SOS, general constraints and piecewise-linear objectives (seen with
    // continuous columns that the rows make integral): a feasible model
    // called infeasible, a worse point reported optimal.  The fault lies in
    // reductions that no presolve_rule_off bit turns off, so such MIPs are
    // solved without presolve; not where an integer column lacks a finite
    // bound, as a search without presolve need not end there.
    static bool presolveCutsOff(const ModelState& s, const HighsLp& lp) {
        const ModelShape shape = shapeOf(s);
        return (shape.semiColumns || shape.reformulated()) && !anyInfiniteColumnBound(lp, true);
    }

    // HiGHS 1.15.1's MIP search without presolve has pruned the root node
    // of a feasible MIP (with a semi-continuous column, a row's side one
    // feasibility tolerance off a value it reaches) and called the point its
    // feasibility-jump heuristic found optimal.  Columns in no row that sit
    // off the bound their costs prefer can move there, breaking nothing:
    // when that gains more than the MIP gap allows, the claimed optimum is
    // refuted and the model goes to another road.
    bool optimumImprovable(Highs& highs) const {
        std::string presolve;
        double absGap = 0.0, relGap = 0.0;
        if (highs.getOptionValue("presolve", presolve) != HighsStatus::kOk || presolve != "off" ||
            highs.getOptionValue("mip_abs_gap", absGap) != HighsStatus::kOk ||
            highs.getOptionValue("mip_rel_gap", relGap) != HighsStatus::kOk)
            return false;
        const double gain = emptyColumnsGain(highs.getLp(), highs.getSolution().col_value,
                                             settingsOf(model_).feasibilityTol);
        if (gain <= std::max(absGap, relGap * std::fabs(highs.getInfo().objective_function_value))) return false;
        logModel(model_, "HiGHS called a point optimal that columns in no row, moved to the bounds their costs "
                         "prefer, improve: not optimal");
        return true;
    }

    // What moving the columns in no row (not semi-continuous or
    // semi-integer) to the finite bounds their costs prefer gains on x.
    static double emptyColumnsGain(const HighsLp& lp, const std::vector<double>& x, double tol) {
        if (x.size() != static_cast<size_t>(lp.num_col_)) return 0.0;
        const double sense = lp.sense_ == ObjSense::kMinimize ? 1.0 : -1.0;
        double gain = 0.0;
        for (HighsInt j = 0; j < lp.num_col_; ++j) {
            const double cost = sense * lp.col_cost_[j];
            if (cost == 0.0 || lp.a_matrix_.start_[j] != lp.a_matrix_.start_[j + 1]) continue;
            const HighsVarType type = lp.integrality_.empty() ? HighsVarType::kContinuous : lp.integrality_[j];
            if (type == HighsVarType::kSemiContinuous || type == HighsVarType::kSemiInteger) continue;
            double best = cost > 0.0 ? lp.col_lower_[j] : lp.col_upper_[j];
            if (std::fabs(best) >= kHighsInf) continue;  // an unbounded MIP is checkedMipStatus's
            if (type == HighsVarType::kInteger) best = cost > 0.0 ? std::ceil(best - tol) : std::floor(best + tol);
            gain += std::max(0.0, cost * (x[j] - best));
        }
        return gain;
    }

    // HiGHS's MIP presolve has called MIPs with an unbounded relaxation
    // optimal or infeasible.  With a feasible point such a MIP is unbounded;
    // with a feasible relaxation and no point it may be either.
    int checkedMipStatus(const Highs& highs, int status) {
        const HighsLp& lp = highs.getLp();
        if (!anyInfiniteColumnBound(lp)) return status;
        const auto begun = std::chrono::steady_clock::now();
        // The check may take as long as the solve took (at least half a
        // second), within TimeLimit; unsettled, HiGHS's finding stands.
        const CheckClock clock(model_, std::max(0.5, run_.runtime));
        int checked = status;
        if (solverLp() && improvingRay(model_, *solverLp(), clock.left()) == Verdict::Yes &&
            (status == VDL_OPTIMAL || relaxationFeasible(model_, lp, clock.left()) == Verdict::Yes)) {
            logModel(model_, std::string("The LP relaxation is unbounded: the MIP is not ") +
                                 (status == VDL_OPTIMAL ? "optimal" : "proven infeasible"));
            checked = status == VDL_OPTIMAL ? VDL_UNBOUNDED : VDL_INF_OR_UNBD;
        }
        run_.runtime += secondsSince(begun);
        return checked;
    }

    // The solver model, for the checks after a run.  When HiGHS took its
    // arrays over, the model (unchanged while it is solved) is translated
    // again; null when that fails.
    const SolverLp* solverLp() {
        if (!handedOver_) return &t_->lp;
        if (!again_) {
            again_.emplace();
            again_->takes = t_->takes;
            again_->objectiveChecked = true;
            translatedAgain_ = translate(model_, *again_, Purpose::Solve) == 0;
        }
        return translatedAgain_ ? &again_->lp : nullptr;
    }

    static double secondsSince(std::chrono::steady_clock::time_point begun) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    }

    // The model's solve state, its kept instance dropped for a cold start.
    static SolveState& coldIf(VDLmodel* model, bool cold) {
        SolveState& state = solveState(model);
        if (cold) state.highs.reset();
        return state;
    }

    VDLmodel* model_;
    bool safer_;
    bool withoutPresolve_;
    ReusedHighs reused_;
    Translation* t_ = nullptr;
    bool handedOver_ = false;  // HiGHS took the arrays of t_->lp over
    std::optional<Translation> again_;
    bool translatedAgain_ = false;
    std::vector<ObjectiveLevel> levels_;
    SolverPoint levelsX_;  // the levels' point, all columns
    OwnedEnv levelsEnv_;           // the last level's parameters
    int levelsStatus_ = 0;         // the levels' status in place of the last run's (0: none)
    LazyOutcome lazy_;
    RangeFold fold_;  // range variables inside their rows (a MIP)
    RunOutcome run_;
    bool budgeted_ = false;  // the QP runs within our iteration budget
    int settled_ = 0;        // the status the checks of a failed run settled on
    bool refuted_ = false;   // the claimed optimum refuted (optimumImprovable)
    std::string why_;        // why the run ended unsettled (unsettledReason)
    std::optional<FarkasCertificate> farkas_;  // the checked ray that confirmed an infeasible run
    int status_ = 0;         // the status reported
};

}  // namespace

std::unique_ptr<Engine> makeHighsEngine(VDLmodel* model, const EngineChoice& choice, bool safer) {
    return std::make_unique<HighsEngine>(model, safer, choice.withoutPresolve);
}

bool provenInfeasible(VDLmodel* model, const HighsLp& lp, ModelClass kind, double timeLimit, int* statusOut) {
    Highs highs;
    HighsModel hm;
    hm.lp_ = lp;
    const VDLenv* env = model->state->env;
    if (loadHighs(model, highs, std::move(hm), kind, env)) {
        *statusOut = 12;
        return false;
    }
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("time_limit", std::max(timeLimit, 0.0));
    const RunOutcome run = runHighs(model, highs, kind, env, false);
    *statusOut = statusCode(highs, run, kind, env);
    return *statusOut == 3 || *statusOut == 4;
}

}  // namespace vdl

