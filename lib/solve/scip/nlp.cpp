// The continuous convex QCP solved by the interior-point method (Ipopt)
// behind SCIP's NLP interface, without branch-and-bound: for a convex model
// its local optimum is the global one, and it gives constraint duals.
//
// The interface always minimises, so a maximisation is solved negated.  Its
// duals λ satisfy ∇f + Σ λ_i ∇g_i - z_L + z_U = 0 for the minimised f, so
// the sensitivity of the objective to a row's right-hand side (Pi, QCPi) is
// -sense λ_i and to an active bound (RC) sense (z_L - z_U).
#include <cfloat>
#include <climits>
#include <cmath>

#include "store/errors.h"
#include "solve/scip/build.h"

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

}  // namespace

int solveByNlp(VDLmodel* model, const Translation& t, Instance& inst, double timeLimit, EngineResult& out,
               bool* decided) {
    const Api& api = inst.api;
    Scip* scip = inst.get();
    const ModelState& s = *model->state;
    const SolverLp& lp = t.lp;
    const Clock::time_point start = Clock::now();
    Nlpi* nlpi = api.SCIPfindNlpi(scip, "ipopt");
    if (!nlpi) return fail(model, VDL_ERROR_NOT_SUPPORTED, "SCIP's interior-point solver (Ipopt) is not available");
    NlpProblem prob(inst, nlpi);
    const int n = static_cast<int>(lp.numCols());
    std::vector<double> lb(n), ub(n);
    for (int j = 0; j < n; ++j) {
        lb[j] = inst.bound(lp.colLower[j]);
        ub[j] = inst.bound(lp.colUpper[j]);
    }
    VDL_SCIP_CALL(api, SCIPaddNlpiVars, scip, nlpi, prob.get(), n, lb.data(), ub.data(), nullptr);

    ProblemBuilder b(inst);
    NlpRows rows = collectRows(b, lp);
    const int m = static_cast<int>(rows.lhs.size());
    std::vector<int> count(m);
    std::vector<int*> ind(m);
    std::vector<double*> val(m);
    std::vector<Expr*> exprs(m);
    for (int i = 0; i < m; ++i) {
        count[i] = static_cast<int>(rows.terms.ind[i].size());
        ind[i] = rows.terms.ind[i].data();
        val[i] = rows.terms.val[i].data();
        exprs[i] = rows.exprs[i].get();
    }
    VDL_SCIP_CALL(api, SCIPaddNlpiConstraints, scip, nlpi, prob.get(), m, rows.lhs.data(), rows.rhs.data(),
                  count.data(), ind.data(), val.data(), exprs.data(), nullptr);

    const double sense = t.sense;  // minimised: sense * objective
    std::vector<int> objInd;
    std::vector<double> objVal;
    for (int j = 0; j < n; ++j)
        if (lp.cost[j] != 0.0) {
            objInd.push_back(j);
            objVal.push_back(sense * lp.cost[j]);
        }
    const ExprRef objExpr = quadraticExpr(b, lp.quadratic, sense);
    VDL_SCIP_CALL(api, SCIPsetNlpiObjective, scip, nlpi, prob.get(), static_cast<int>(objInd.size()), objInd.data(),
                  objVal.data(), objExpr.get(), sense * lp.offset);

    const VDLenv* env = s.env;
    NlpParam param{-DBL_MAX,
                   dblParam(env, ParamId::FeasibilityTol),
                   dblParam(env, ParamId::BarQCPConvTol),
                   0.0,
                   timeLimit >= kInfinity ? DBL_MAX : timeLimit,
                   intParam(env, ParamId::BarIterLimit),
                   0,
                   0,
                   0,
                   0,
                   "vordal"};
    VDL_SCIP_CALL(api, SCIPsolveNlpiParam, scip, nlpi, prob.get(), param);
    const int solstat = api.SCIPgetNlpiSolstat(scip, nlpi, prob.get());
    const int status = nlpStatus(solstat, api.SCIPgetNlpiTermstat(scip, nlpi, prob.get()));
    NlpStatistics stats{};
    VDL_SCIP_CALL(api, SCIPgetNlpiStatistics, scip, nlpi, prob.get(), &stats);

    // The interior-point method's own iteration cap (it ends unbounded and
    // infeasible models there) leaves the model to branch-and-bound; only a
    // BarIterLimit the user set is the model's limit.
    const bool userLimit = intParam(env, ParamId::BarIterLimit) != paramDef(ParamId::BarIterLimit).numDefault;
    *decided = status == 2 || (status == 7 && userLimit) || status == 9 || status == 11;
    logModel(model, "Interior-point run: " + std::to_string(stats.niterations) + " iterations, status " +
                        std::to_string(status) + (*decided ? "" : "; solving by branch-and-bound instead"));
    if (!*decided) return 0;
    out.status = status;
    out.runtime = std::chrono::duration<double>(Clock::now() - start).count();
    out.barrierIterations = stats.niterations;
    out.quadraticRows = true;
    const bool primal = solstat <= kNlpFeasible && status != 5;
    if (!primal) return 0;

    Real *x = nullptr, *rowDual = nullptr, *lbDual = nullptr, *ubDual = nullptr;
    Real objective = 0.0;
    VDL_SCIP_CALL(api, SCIPgetNlpiSolution, scip, nlpi, prob.get(), &x, &rowDual, &lbDual, &ubDual, &objective);
    if (!x) return fail(model, VDL_ERROR_INTERNAL, "SCIP's interior-point solver reported a solution without values");
    out.primal = true;
    out.objective = objective * sense;
    if (status == 2) out.bound = out.objective;
    out.x = std::vector<double>(x, x + n);
    if (intParam(env, ParamId::QCPDual) != 1 || status != 2 || !rowDual) return 0;
    const int linearRows = static_cast<int>(lp.numRows());
    std::vector<double> pi(linearRows), qcpi(m - linearRows), rc(n);
    for (int i = 0; i < m; ++i) (i < linearRows ? pi[i] : qcpi[i - linearRows]) = -sense * rowDual[i];
    for (int j = 0; j < n; ++j) rc[j] = sense * ((lbDual ? lbDual[j] : 0.0) - (ubDual ? ubDual[j] : 0.0));
    out.pi = std::move(pi);
    out.qcpi = std::move(qcpi);
    out.rc = std::move(rc);
    return 0;
}

}  // namespace vdl::scip
