// The conic interior-point method (ipm.h) behind the engine
// interface: the road of continuous convex models with quadratic rows or
// cones, and the road after HiGHS for an LP or convex QP whose optimum
// HiGHS's duals do not certify.  Its optimum is reported only with the
// certificate its duals give (dual_bound.h); without one, or on a model it
// cannot take or does not finish, the road ends unsettled and the next
// road solves the model.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "solve/proof/check_clock.h"
#include "solve/proof/claims.h"
#include "solve/conic/form.h"
#include "solve/conic/ipm.h"
#include "solve/conic/substitute.h"
#include "solve/proof/dual_bound.h"
#include "solve/run/run_events.h"
#include "solve/engine_result.h"
#include "solve/engine.h"
#include "store/errors.h"

namespace vdl {
namespace {

using Clock = std::chrono::steady_clock;

// One solve of `lp` by the method: the outcome as an engine result over
// all the solver model's columns (x), certified or not.
struct ConicOutcome {
    EngineResult result;
    bool unsettled = true;
    std::string why;        // why it ended unsettled, in words
    std::vector<double> x;  // every column of the solver model, at an optimum
    // Ended at an optimum within its tolerance whose duals gave no
    // certificate, left for a run to a tighter tolerance.
    bool uncertifiedOptimum = false;
};

// What the method's ending means, in words a user can act on.
std::string endingText(const ConicSolution& sol, double tolerance) {
    char text[160];
    switch (sol.status) {
        case ConicStatus::Optimal:
            std::snprintf(text, sizeof text, "within its tolerance %.0e", tolerance);
            break;
        case ConicStatus::ReducedAccuracy:
            std::snprintf(text, sizeof text, "progress ended at %.1e of its tolerance %.0e", sol.accuracy, tolerance);
            break;
        case ConicStatus::IterationLimit: return "at the iteration limit";
        case ConicStatus::TimeLimit: return "at the time limit";
        case ConicStatus::Interrupted: return "interrupted";
        default:
            std::snprintf(text, sizeof text,
                          "no optimum: progress ended at %.1e of its tolerance %.0e (an infeasible or unbounded "
                          "model, or numerical trouble)",
                          sol.accuracy, tolerance);
    }
    return text;
}

// The quadratic rows' duals (QCPi) from the multipliers: the sensitivity of
// the objective to each row's right-hand side.  A cone's is read from its
// dual's head against the point's (a cone at its apex: 0).
std::vector<double> quadraticDuals(const SolverLp& lp, const ConicMap& map, const Multipliers& mult,
                                   const ConicProblem& p, const std::vector<double>& x) {
    std::vector<double> qcpi(lp.quadraticRows.size(), 0.0);
    for (size_t k = 0; k < qcpi.size(); ++k) {
        const double side = lp.quadraticRows[k].sense == '>' ? -1.0 : 1.0;
        double mu = mult.quadratic[k];
        const bool cone = map.quadKind[k] == ConicMap::QuadKind::SecondOrder || map.quadKind[k] == ConicMap::QuadKind::Rotated;
        if (cone && !mult.cone[k].empty()) {
            // s0 = h0 - G0 x at x; u = kappa mu J s (kappa 2 for a second-order cone, 1/2 rotated).
            const int r = map.quadStart[k];
            double s0 = p.h[r];
            for (int q = p.gStart[r]; q < p.gStart[r + 1]; ++q) s0 -= p.gValue[q] * x[p.gIndex[q]];
            const double kappa = map.quadKind[k] == ConicMap::QuadKind::SecondOrder ? 2.0 : 0.5;
            mu = s0 > 1e-12 ? mult.cone[k][0] / (kappa * s0) : 0.0;
        }
        qcpi[k] = -lp.sense * side * mu;
    }
    return qcpi;
}

// The duals z with those of inactive rows and cones set to 0: an orthant
// row whose slack exceeds its dual, a cone whose slack is further inside it
// (s0 - |s1|) than its dual reaches (z0 + |z1|).  Complementarity leaves
// such duals at rounding size, where they still count: a column without an
// upper bound that only an inactive cone reaches gets a reduced cost of
// -1e-9, and its Lagrangian bound is -infinity.  0 is in every dual cone,
// so the cleared duals bound the objective too.
std::vector<double> complementaryDuals(const ConicProblem& p, const ConicSolution& sol) {
    std::vector<double> z = sol.z;
    if (sol.s.size() != z.size()) return z;
    const size_t cones = p.zero + p.nonneg;
    for (size_t i = p.zero; i < cones; ++i)
        if (sol.s[i] > z[i]) z[i] = 0.0;
    size_t at = cones;
    for (int size : p.socs) {
        auto tail = [&](const std::vector<double>& v) {
            double sum = 0.0;
            for (size_t k = at + 1; k < at + static_cast<size_t>(size); ++k) sum += v[k] * v[k];
            return std::sqrt(sum);
        };
        if (sol.s[at] - tail(sol.s) > z[at] + tail(z))
            std::fill(z.begin() + static_cast<std::ptrdiff_t>(at), z.begin() + static_cast<std::ptrdiff_t>(at + size), 0.0);
        at += static_cast<size_t>(size);
    }
    return z;
}

// A point of reduced accuracy within this residual of the rows (relative
// to their right-hand sides) is taken as the method's answer, for its
// certificate to decide.
constexpr double kStalledResidual = 1e-7;

// Whether the method finds a point of the model with its objective left
// out (a model without an objective is never unbounded, so that run asks
// for no further point).
bool pointWithoutObjective(VDLmodel* model, const SolverLp& lp) {
    const bool objective = lp.quadratic.size() > 0 ||
                           std::any_of(lp.cost.begin(), lp.cost.end(), [](double c) { return c != 0.0; });
    if (!objective) return false;
    SolverLp feasibility = lp;
    std::fill(feasibility.cost.begin(), feasibility.cost.end(), 0.0);
    feasibility.quadratic = QuadTerms();
    feasibility.offset = 0.0;
    std::vector<double> x;
    if (!solveConvexByConic(model, feasibility, std::min(timeLeft(model), 60.0), x)) return false;
    if (!checkSolution(*model->state, settingsOf(model), x, {}).feasible) return false;
    logModel(model, "Conic interior point: a point of the model, found without its objective");
    return true;
}

// The method ended without an optimum.  Its duals, scaled to size 1, may
// prove the model infeasible: with the objective left out, a Lagrangian
// bound above 0 leaves no point.  When the last point holds the rows, a
// model whose objective improves along a ray of its relaxation (searched
// with that point's direction) is unbounded.  Anything else is for the
// next road.
void settleUnfinished(VDLmodel* model, const SolverLp& lp, const ConicProblem& p, const ConicMap& map,
                      const ConicSolution& sol,
                      EngineResult& r, bool& unsettled) {
    if (sol.x.size() != lp.numCols()) return;
    double largest = 0.0;
    for (double v : sol.z) largest = std::max(largest, std::fabs(v));
    if (largest > 0.0 && std::isfinite(largest)) {
        std::vector<double> z = sol.z;
        for (double& v : z) v /= largest;
        BoundInput feasibility = boundInput(lp, sol.x);
        const InfiniteSides sides(lp);
        sides.apply(feasibility);
        feasibility.objective = 0.0;
        std::fill(feasibility.gradient.begin(), feasibility.gradient.end(), 0.0);
        const double tol = settingsOf(model).feasibilityTol;
        if (lagrangianBound(feasibility, multipliersOf(lp, p, map, z)) > tol) {
            logModel(model, "Conic interior point: its duals prove that the rows and bounds admit no point");
            r.status = VDL_INFEASIBLE;
            r.certified = true;
            unsettled = false;
            return;
        }
    }
    // Unbounded needs an improving ray (the run's point gives its
    // direction: a run on an unbounded model goes away along one) and a
    // point of the model: the last one when it holds the model (a run that
    // failed at once keeps the starting point, whose slacks make every row's
    // residual 0), else one the method finds without the objective.
    const auto begun = Clock::now();
    const double budget = std::min(timeLeft(model), 10.0);
    const bool ray = improvingRay(model, lp, budget, &sol.x) == Verdict::Yes;
    const bool lastHolds = sol.primalResidual <= kStalledResidual &&
                           checkSolution(*model->state, settingsOf(model), sol.x, {}).feasible;
    const bool point = ray && (lastHolds || pointWithoutObjective(model, lp));
    r.runtime += std::chrono::duration<double>(Clock::now() - begun).count();
    if (!point) return;
    logModel(model, "Conic interior point: the objective improves without limit along a ray: unbounded");
    r.status = VDL_UNBOUNDED;
    unsettled = false;
}

// One run of the method to `tolerance`.  With `mayTighten`, an optimum
// without a certificate ends the run at once (uncertifiedOptimum), for the
// caller to run again to a tighter tolerance.
ConicOutcome solveByConicTo(VDLmodel* model, const SolverLp& lp, double timeLimit, double tolerance, bool mayTighten,
                            size_t userCols, size_t userRows, size_t userQRows, EventSink& sink) {
    const Clock::time_point begun = Clock::now();
    ConicOutcome out;
    EngineResult& r = out.result;
    r.status = VDL_NUMERIC;
    r.quadraticRows = !lp.quadraticRows.empty();
    ConicProblem problem;
    ConicMap map;
    if (!conicForm(lp, settingsOf(model).psdTol, problem, map, &out.why)) {
        logModel(model, "Conic interior point: " + out.why);
        return out;
    }
    ConicSettings settings;
    settings.timeLimit = timeLimit;
    settings.tolerance = tolerance;
    const bool iterLimitSet = settingsOf(model).barIterLimitSet();
    if (iterLimitSet) settings.maxIterations = settingsOf(model).barIterLimit;
    settings.stop = [&sink] { return stopRequested(sink); };
    // Each iteration is a BARRIER event (its objective in the model's sense).
    settings.progress = [&](int iteration, double objective) {
        if (sink.wantsEvents()) {
            deliverPolling(sink);
            startEvent(sink);
            sink.cb.values[kBarrierItrCnt] = iteration;
            sink.cb.values[kBarrierPrimObj] = lp.sense * objective + lp.offset;
            deliver(sink, kBarrier);
        }
        return stopRequested(sink);
    };
    // Columns an equation defines (cone members over columns of their own)
    // are taken out for the method and put back in its answer.
    ConicProblem reduced;
    DefinedColumns defined;
    const bool substituted = substituteDefinedColumns(problem, reduced, defined);
    const ConicProblem& solved = substituted ? reduced : problem;
    // Every column fixed or defined, and no row left: the method has nothing
    // to factor (an empty system); the next road takes the model.
    if (solved.n == 0 && solved.numRows() == 0) {
        out.why = "every column is fixed and no row is left";
        logModel(model, "Conic interior point: " + out.why + "; nothing to solve");
        return out;
    }
    ConicSolution sol = solveConic(solved, settings);
    if (substituted) expandSolution(problem, defined, sol);
    r.runtime = std::chrono::duration<double>(Clock::now() - begun).count();
    r.barrierIterations = sol.iterations;
    char line[200];
    std::snprintf(line, sizeof line,
                  "Conic interior point: %zu columns (%zu defined by equations taken out), %zu rows (%zu in %zu "
                  "second-order cones), %d iterations in %.2f s: ",
                  problem.n, defined.defined.size(), problem.numRows(),
                  problem.numRows() - problem.zero - problem.nonneg, problem.socs.size(), sol.iterations, r.runtime);
    deliverLog(sink, line + endingText(sol, settings.tolerance) + "\n");
    switch (sol.status) {
        case ConicStatus::TimeLimit:
            r.status = VDL_TIME_LIMIT;
            out.unsettled = false;
            return out;
        case ConicStatus::Interrupted:
            r.status = VDL_INTERRUPTED;
            out.unsettled = false;
            return out;
        case ConicStatus::IterationLimit:
            if (iterLimitSet) {
                r.status = VDL_ITERATION_LIMIT;
                out.unsettled = false;
                return out;
            }
            break;
        default: break;
    }
    // A point within the reduced tolerance counts when it holds the rows.
    const bool finished = sol.status == ConicStatus::Optimal ||
                          (sol.status == ConicStatus::ReducedAccuracy && sol.primalResidual <= kStalledResidual);
    // The point, moved into the columns' bounds (within the method's tolerance of them).
    std::vector<double> x = sol.x;
    for (size_t j = 0; j < x.size(); ++j) x[j] = std::max(lp.colLower[j], std::min(lp.colUpper[j], x[j]));
    BoundInput in = boundInput(lp, x);
    const InfiniteSides sides(lp);
    sides.apply(in);
    Multipliers mult = multipliersOf(lp, problem, map, sol.z);
    if (const Multipliers cleared = multipliersOf(lp, problem, map, complementaryDuals(problem, sol));
        lagrangianBound(in, cleared) > lagrangianBound(in, mult))
        mult = cleared;
    // Where its duals prove too little (a model with no interior, whose
    // duals grow), those of the LP linearised at its point are asked for.
    const char* engine = "The conic interior-point method";
    if (!finished ||
        (!optimumCertified(model, in, mult, engine) &&
         !certifiedByLinearisation(model, lp, x, std::min(timeLeft(model), std::max(0.5, r.runtime)), engine))) {
        out.why = finished ? "its optimum has no certificate"
                           : "it ended without an optimum (" + endingText(sol, settings.tolerance) + ")";
        if (finished && mayTighten) {
            out.uncertifiedOptimum = true;
            return out;
        }
        settleUnfinished(model, lp, problem, map, sol, r, out.unsettled);
        return out;
    }
    if (sol.status == ConicStatus::ReducedAccuracy) {
        std::snprintf(line, sizeof line, "Conic interior point: reached %.1e of its tolerance %.0e; the certificate holds",
                      sol.accuracy, settings.tolerance);
        logModel(model, line);
    }
    out.unsettled = false;
    r.status = VDL_OPTIMAL;
    // Duals whose bound meets the objective prove it bounded too: no ray to seek.
    r.certified = true;
    r.primal = true;
    r.objective = in.objective;
    r.bound = in.objective;
    // Duals as the other roads give them: always without quadratic rows,
    // with QCPDual 1 otherwise.
    if (lp.quadraticRows.empty() || settingsOf(model).qcpDual == 1) {
        std::vector<double> reduced;
        lagrangianBound(in, mult, &reduced);
        std::vector<double> pi(userRows), rc(userCols);
        for (size_t i = 0; i < userRows; ++i) pi[i] = lp.sense * mult.row[i];
        for (size_t j = 0; j < userCols; ++j) rc[j] = lp.sense * reduced[j];
        r.pi = std::move(pi);
        r.rc = std::move(rc);
        if (!lp.quadraticRows.empty()) {
            std::vector<double> qcpi = quadraticDuals(lp, map, mult, problem, x);
            qcpi.resize(userQRows);
            r.qcpi = std::move(qcpi);
        }
    }
    out.x = x;
    x.resize(userCols);
    r.x = std::move(x);
    return out;
}

// The method to BarConvTol; an optimum whose duals prove it only to within
// rounding (reduced costs of 1e-9 on columns without the bound they need,
// at a cone's boundary) is solved once more to a hundredth of it, whose
// duals are that much closer.
ConicOutcome solveByConic(VDLmodel* model, const SolverLp& lp, double timeLimit, size_t userCols, size_t userRows,
                          size_t userQRows, EventSink& sink) {
    const double tolerance = settingsOf(model).barConvTol;
    const Clock::time_point begun = Clock::now();
    ConicOutcome out =
        solveByConicTo(model, lp, timeLimit, tolerance, true, userCols, userRows, userQRows, sink);
    if (!out.uncertifiedOptimum) return out;
    const double spent = std::chrono::duration<double>(Clock::now() - begun).count();
    logModel(model, "Conic interior point: solving again to a hundredth of its tolerance, for a certificate");
    ConicOutcome again = solveByConicTo(model, lp, timeLimit - spent, tolerance * 1e-2, false, userCols, userRows,
                                        userQRows, sink);
    again.result.runtime += spent;
    return again;
}

class ConicEngine : public Engine {
public:
    explicit ConicEngine(VDLmodel* model) : model_(model) {}

    void prepare(Translation& t) const override {
        t.takes.engine = "the conic interior-point method";
        t.takes.quadraticRows = true;
        t.takes.multipleObjectives = false;
    }

    int load(Translation& t) override {
        t_ = &t;
        return 0;
    }

    int run() override {
        const ModelState& s = *model_->state;
        SignalScope signals(solveState(model_).signalHandling);
        EventSink sink(model_, solveState(model_), *solveState(model_).cbdata);
        outcome_ = solveByConic(model_, t_->lp, timeLeft(model_), s.kind(ElemKind::Var).count,
                                s.kind(ElemKind::Constr).count, s.kind(ElemKind::QConstr).count, sink);
        return 0;
    }

    void results(Solution& sol) override { writeResults(*model_->state, outcome_.result, sol); }

    bool unsettled() const override { return outcome_.unsettled; }
    std::string unsettledReason() const override { return outcome_.why; }

private:
    VDLmodel* model_;
    Translation* t_ = nullptr;
    ConicOutcome outcome_;
};

}  // namespace

std::unique_ptr<Engine> makeConicEngine(VDLmodel* model) { return std::make_unique<ConicEngine>(model); }

bool solveConvexByConic(VDLmodel* model, const SolverLp& lp, double timeLimit, std::vector<double>& x) {
    EventSink sink(model, solveState(model), *solveState(model).cbdata);
    sink.userEvents = false;  // a solve on the side
    ConicOutcome out = solveByConic(model, lp, timeLimit, lp.numCols(), lp.numRows(), lp.quadraticRows.size(), sink);
    // A check that ran this solve then knows it was cut short.
    if (out.result.status == VDL_TIME_LIMIT) noteTimeRanOut();
    if (out.result.status != VDL_OPTIMAL) return false;
    x = std::move(out.x);
    return true;
}

}  // namespace vdl
