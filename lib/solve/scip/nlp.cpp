// The continuous convex QCP solved by the interior-point method (Ipopt)
// behind SCIP's NLP interface, without branch-and-bound: for a convex model
// its local optimum is the global one, and it gives constraint duals.
// A cone x'x <= t^2 (or x'x <= y z) over t >= 0 is passed as it is: its
// function is not convex, but the set it bounds is, and away from the apex
// its gradient is the set's outward normal, so a point where the method's
// optimality conditions hold is a global optimum there too.
//
// The interface always minimises, so a maximisation is solved negated.  Its
// duals λ satisfy ∇f + Σ λ_i ∇g_i - z_L + z_U = 0 for the minimised f, so
// the sensitivity of the objective to a row's right-hand side (Pi, QCPi) is
// -sense λ_i and to an active bound (RC) sense (z_L - z_U).
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

#include "store/errors.h"
#include "solve/scip/build.h"
#include "solve/convexity/convexity.h"
#include "solve/proof/dual_bound.h"

namespace vdl::scip {
namespace {

// The NLP problem, freed with the object.
class NlpProblem {
public:
    NlpProblem(Instance& inst, Nlpi* nlpi) : inst_(inst), nlpi_(nlpi) {
        VDL_SCIP_CALL(inst.api, SCIPcreateNlpiProblem, inst.get(), nlpi, &prob_, "vordal");
    }
    ~NlpProblem() {
        if (prob_) inst_.api.SCIPfreeNlpiProblem(inst_.get(), nlpi_, &prob_);
    }
    NlpProblem(const NlpProblem&) = delete;
    NlpProblem& operator=(const NlpProblem&) = delete;
    NlpiProblem* get() const { return prob_; }

private:
    Instance& inst_;
    Nlpi* nlpi_;
    NlpiProblem* prob_ = nullptr;
};

// scale * sum v x_i x_j over NLP variable indices; none when empty.
ExprRef quadraticExpr(ProblemBuilder& b, const QuadTerms& q, double scale) {
    if (q.size() == 0) return ExprRef(b.instance(), nullptr);
    std::vector<ExprRef> terms;
    std::vector<double> coefs;
    for (size_t k = 0; k < q.size(); ++k) {
        terms.push_back(b.product(b.index(q.row[k]), b.index(q.col[k])));
        coefs.push_back(scale * q.val[k]);
    }
    return b.sum(terms, std::move(coefs));
}

// All rows of the NLP: the translation's linear rows, then the quadratic constraints.
struct NlpRows {
    std::vector<double> lhs, rhs;
    RowWise terms;
    std::vector<ExprRef> exprs;  // none for a linear row
};

NlpRows collectRows(ProblemBuilder& b, const SolverLp& lp) {
    const Instance& inst = b.instance();
    NlpRows r;
    r.terms = rowWise(lp);
    for (size_t i = 0; i < lp.numRows(); ++i) {
        r.lhs.push_back(inst.bound(lp.rowLower[i]));
        r.rhs.push_back(inst.bound(lp.rowUpper[i]));
        r.exprs.emplace_back(inst, nullptr);
    }
    for (const QConstr& c : lp.quadraticRows) {
        r.lhs.push_back(inst.bound(c.sense == '<' ? -kInfinity : c.rhs));
        r.rhs.push_back(inst.bound(c.sense == '>' ? kInfinity : c.rhs));
        r.terms.ind.push_back(c.lind);
        r.terms.val.push_back(c.lval);
        r.exprs.push_back(quadraticExpr(b, c.q, 1.0));
    }
    return r;
}

int nlpStatus(int solstat, int termstat) {
    switch (solstat) {
        case kNlpGlobOpt:
        case kNlpLocOpt: return 2;
        case kNlpLocInfeasible:
        case kNlpGlobInfeasible: return 3;
        case kNlpUnbounded: return 5;
        default: break;
    }
    switch (termstat) {
        case kNlpTimeLimit: return 9;
        case kNlpIterLimit: return 7;
        case kNlpInterrupt: return 11;
        default: return solstat == kNlpFeasible ? 13 : 12;
    }
}

// Ipopt holds rows and bounds to an absolute tolerance, and relaxes both by
// up to that much to find an interior: a row whose terms are small at the
// optimum (a cone x'x <= t^2 with t = 0.05) is then violated by far more
// than the tolerance relative to its size.  The smallest size taken as a
// row's scale, so that a row near 0 asks for no impossible tolerance.
constexpr double kSmallestScale = 1e-5;

// Ipopt relaxes bounds and rows by about its tolerance, which moves an
// optimum with small curvature (the weights of a portfolio whose risk budget
// binds) by far more than that: it runs at this fraction of FeasibilityTol,
// and at FeasibilityTol itself when that run ends without an optimum.
constexpr double kTighter = 1e-2;
// Below this fraction of FeasibilityTol its optimum is no longer reliable.
constexpr double kTightest = 1e-4;

// x moved into the columns' bounds, which Ipopt relaxed.
void clipToBounds(const SolverLp& lp, std::vector<double>& x) {
    for (size_t j = 0; j < x.size(); ++j) x[j] = std::max(lp.colLower[j], std::min(lp.colUpper[j], x[j]));
}

// The row of x whose violation is largest relative to the row's size at x
// (its largest term, or its violated side when that is smaller and not 0):
// that ratio and the row's scale.
struct WorstRow {
    double relative = 0.0, scale = 1.0;
};
WorstRow worstRelativeViolation(const SolverLp& lp, const NlpRows& rows, const std::vector<double>& x) {
    WorstRow worst;
    for (size_t i = 0; i < rows.lhs.size(); ++i) {
        double activity = 0.0, largest = 0.0;
        auto add = [&](double term) {
            activity += term;
            largest = std::max(largest, std::fabs(term));
        };
        if (i < lp.numRows()) {
            for (size_t k = 0; k < rows.terms.ind[i].size(); ++k) add(rows.terms.val[i][k] * x[rows.terms.ind[i][k]]);
        } else {
            const QConstr& c = lp.quadraticRows[i - lp.numRows()];
            for (size_t k = 0; k < c.lind.size(); ++k) add(c.lval[k] * x[c.lind[k]]);
            for (size_t k = 0; k < c.q.size(); ++k) add(c.q.val[k] * x[c.q.row[k]] * x[c.q.col[k]]);
        }
        // A side other than 0 sizes the row too (x'Qx <= 0.0025 is held to
        // 0.0025 FeasibilityTol, however large its single terms).
        const double violation = std::max({0.0, rows.lhs[i] - activity, activity - rows.rhs[i]});
        const double side = violation == rows.lhs[i] - activity ? rows.lhs[i] : rows.rhs[i];
        const double scale = std::max(side != 0.0 ? std::min(largest, std::fabs(side)) : largest, kSmallestScale);
        if (violation / scale > worst.relative) worst = {violation / scale, scale};
    }
    return worst;
}

// One run of the interior-point method on the problem at feasibility
// tolerance feasTol: its VDL status, and its point moved into the bounds
// with the duals it has (empty when none) when it has a point.
struct NlpRun {
    int status = 12;
    int iterations = 0;
    std::optional<std::vector<double>> x;
    std::vector<double> rowDual, lbDual, ubDual;
    bool capIsUsers = false;  // the iteration cap is a BarIterLimit the user set
    // A run that settles the model: an optimum, or a limit reached.  The
    // method's own iteration cap (where it ends unbounded and infeasible
    // models) leaves the model to branch-and-bound; only a BarIterLimit the
    // user set is the model's limit.
    bool decided() const { return status == 2 || (status == 7 && capIsUsers) || status == 9 || status == 11; }
};

// The problem the interior-point method solves, built afresh for each run
// (a run on a solved problem starts where the last one ended).
struct NlpInput {
    const SolverLp& lp;
    std::vector<double> lb, ub;
    NlpRows rows;
    std::vector<int> count;
    std::vector<int*> ind;
    std::vector<double*> val;
    std::vector<Expr*> exprs;
    std::vector<int> objInd;
    std::vector<double> objVal;
    ExprRef objExpr;
    // With a cone the method starts from 1 in every column's bounds: a
    // cone's gradient vanishes at its apex, where the method would start
    // (every column at 0 or its bound nearest 0), and from there it wanders
    // to its iteration limit.
    std::vector<double> guess;

    NlpInput(ProblemBuilder& b, const SolverLp& in, double psdTol)
        : lp(in), rows(collectRows(b, in)), objExpr(quadraticExpr(b, in.quadratic, in.sense)) {
        const Instance& inst = b.instance();
        const size_t n = lp.numCols(), m = rows.lhs.size();
        for (size_t j = 0; j < n; ++j) {
            lb.push_back(inst.bound(lp.colLower[j]));
            ub.push_back(inst.bound(lp.colUpper[j]));
            if (lp.cost[j] != 0.0) {
                objInd.push_back(static_cast<int>(j));
                objVal.push_back(lp.sense * lp.cost[j]);
            }
        }
        for (size_t i = 0; i < m; ++i) {
            count.push_back(static_cast<int>(rows.terms.ind[i].size()));
            ind.push_back(rows.terms.ind[i].data());
            val.push_back(rows.terms.val[i].data());
            exprs.push_back(rows.exprs[i].get());
        }
        if (std::any_of(lp.quadraticRows.begin(), lp.quadraticRows.end(),
                        [&](const QConstr& c) { return !qconstrFunctionConvex(c, psdTol); }))
            for (size_t j = 0; j < n; ++j) guess.push_back(std::max(lb[j], std::min(ub[j], 1.0)));
    }
};

void fillProblem(Instance& inst, Nlpi* nlpi, NlpiProblem* prob, NlpInput& in) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    const int n = static_cast<int>(in.lb.size()), m = static_cast<int>(in.count.size());
    VDL_SCIP_CALL(api, SCIPaddNlpiVars, scip, nlpi, prob, n, in.lb.data(), in.ub.data(), nullptr);
    VDL_SCIP_CALL(api, SCIPaddNlpiConstraints, scip, nlpi, prob, m, in.rows.lhs.data(), in.rows.rhs.data(),
                  in.count.data(), in.ind.data(), in.val.data(), in.exprs.data(), nullptr);
    VDL_SCIP_CALL(api, SCIPsetNlpiObjective, scip, nlpi, prob, static_cast<int>(in.objInd.size()), in.objInd.data(),
                  in.objVal.data(), in.objExpr.get(), in.lp.sense * in.lp.offset);
    if (!in.guess.empty())
        VDL_SCIP_CALL(api, SCIPsetNlpiInitialGuess, scip, nlpi, prob, in.guess.data(), nullptr, nullptr, nullptr);
}

NlpRun runNlp(VDLmodel* model, Instance& inst, Nlpi* nlpi, NlpInput& in, double feasTol, Clock::time_point start,
              double timeLimit) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    const SolverLp& lp = in.lp;
    NlpProblem problem(inst, nlpi);
    NlpiProblem* prob = problem.get();
    fillProblem(inst, nlpi, prob, in);
    const SolveSettings& settings = settingsOf(model);
    const double left = timeLimit - std::chrono::duration<double>(Clock::now() - start).count();
    NlpParam param{-DBL_MAX,
                   feasTol,
                   settings.barQCPConvTol,
                   0.0,
                   timeLimit >= kInfinity ? DBL_MAX : std::max(left, 0.0),
                   settings.barIterLimit,
                   0,
                   0,
                   0,
                   0,
                   "vordal"};
    VDL_SCIP_CALL(api, SCIPsolveNlpiParam, scip, nlpi, prob, param);
    const int solstat = api.SCIPgetNlpiSolstat(scip, nlpi, prob);
    NlpRun run;
    run.status = nlpStatus(solstat, api.SCIPgetNlpiTermstat(scip, nlpi, prob));
    NlpStatistics stats{};
    VDL_SCIP_CALL(api, SCIPgetNlpiStatistics, scip, nlpi, prob, &stats);
    run.iterations = stats.niterations;
    run.capIsUsers = settings.barIterLimitSet();
    char line[128];
    std::snprintf(line, sizeof line, "Interior-point run: %d iterations, status %d, feasibility tolerance %g",
                  stats.niterations, run.status, feasTol);
    logModel(model, line);
    if (!run.decided() || solstat > kNlpFeasible || run.status == 5) return run;
    Real *x = nullptr, *rowDual = nullptr, *lbDual = nullptr, *ubDual = nullptr;
    Real objective = 0.0;
    VDL_SCIP_CALL(api, SCIPgetNlpiSolution, scip, nlpi, prob, &x, &rowDual, &lbDual, &ubDual, &objective);
    if (!x) throw CallFailed{kOkay, "SCIPgetNlpiSolution (a solution without values)"};
    run.x = std::vector<double>(x, x + lp.numCols());
    clipToBounds(lp, *run.x);
    const size_t rows = in.count.size();
    if (rowDual) run.rowDual.assign(rowDual, rowDual + rows);
    if (lbDual) run.lbDual.assign(lbDual, lbDual + lp.numCols());
    if (ubDual) run.ubDual.assign(ubDual, ubDual + lp.numCols());
    return run;
}

}  // namespace

int solveByNlp(VDLmodel* model, const SolverLp& lp, Instance& inst, double timeLimit, EngineResult& out,
               bool* decided) {
    const Api& api = inst.api;
    const Clock::time_point start = Clock::now();
    Nlpi* nlpi = api.SCIPfindNlpi(inst.get(), "ipopt");
    if (!nlpi) return fail(model, VDL_ERROR_NOT_SUPPORTED, "SCIP's interior-point solver (Ipopt) is not available");
    ProblemBuilder b(inst);
    NlpInput in(b, lp, settingsOf(model).psdTol);

    const SolveSettings& settings = settingsOf(model);
    const double feasTol = settings.feasibilityTol;
    NlpRun run = runNlp(model, inst, nlpi, in, feasTol * kTighter, start, timeLimit);
    int iterations = run.iterations;
    // A run stopped by the time limit or an interrupt ends the path: setting
    // the method up again alone takes seconds on a large model.
    if (run.status != VDL_OPTIMAL && run.status != VDL_TIME_LIMIT && run.status != VDL_INTERRUPTED) {
        run = runNlp(model, inst, nlpi, in, feasTol, start, timeLimit);
        iterations += run.iterations;
    }
    *decided = run.decided();
    if (!*decided) {
        logModel(model, "Solving by branch-and-bound instead");
        return 0;
    }
    if (run.x && run.status == 2) {
        // Held to the tolerance relative to each row's size: solved again
        // with the tolerance the worst row needs, when that run proves more.
        // A run's point is taken when it is closer to feasible.
        const WorstRow worst = worstRelativeViolation(lp, in.rows, *run.x);
        if (worst.relative > feasTol && std::chrono::duration<double>(Clock::now() - start).count() < timeLimit) {
            const double tolerance = std::max(feasTol * worst.scale / 10.0, feasTol * kTightest);
            NlpRun tighter = runNlp(model, inst, nlpi, in, tolerance, start, timeLimit);
            iterations += tighter.iterations;
            if (tighter.status == 2 && tighter.x &&
                worstRelativeViolation(lp, in.rows, *tighter.x).relative < worst.relative)
                run = std::move(tighter);
        }
    }
    // An optimum stands on the certificate of the method's multipliers;
    // without one the model is for another road.
    // Its multipliers hold only to its tolerance: where they prove too
    // little (a reduced cost of 1e-8 along a free column), those of the LP
    // linearised at its point are asked for.
    const char* engine = "The interior-point method behind SCIP";
    if (run.status == 2 && run.x &&
        (run.rowDual.size() != in.count.size() ||
         !optimumCertified(model, boundInput(lp, *run.x), gradientMultipliers(lp, *run.x, run.rowDual), engine)) &&
        !certifiedByLinearisation(model, lp, *run.x,
                                  timeLimit - std::chrono::duration<double>(Clock::now() - start).count(), engine))
        run.status = VDL_NUMERIC;
    out.status = run.status;
    out.runtime = std::chrono::duration<double>(Clock::now() - start).count();
    out.barrierIterations = iterations;
    out.quadraticRows = true;
    if (!run.x) return 0;
    out.primal = true;
    out.objective = objectiveAt(lp, *run.x);
    if (run.status == 2) out.bound = out.objective;
    out.x = std::move(run.x);
    if (settings.qcpDual != 1 || run.status != 2 || run.rowDual.empty()) return 0;
    const int n = static_cast<int>(lp.numCols()), m = static_cast<int>(in.count.size());
    const int linearRows = static_cast<int>(lp.numRows());
    const double sense = lp.sense;
    std::vector<double> pi(linearRows), qcpi(m - linearRows), rc(n);
    for (int i = 0; i < m; ++i) (i < linearRows ? pi[i] : qcpi[i - linearRows]) = -sense * run.rowDual[i];
    for (int j = 0; j < n; ++j)
        rc[j] = sense * ((run.lbDual.empty() ? 0.0 : run.lbDual[j]) - (run.ubDual.empty() ? 0.0 : run.ubDual[j]));
    out.pi = std::move(pi);
    out.qcpi = std::move(qcpi);
    out.rc = std::move(rc);
    return 0;
}

}  // namespace vdl::scip
