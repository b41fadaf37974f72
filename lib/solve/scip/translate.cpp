// The translated model as a SCIP problem.  Columns and linear rows come from
// the translation (with the reformulations of what SCIP has no kind for);
// quadratic constraints, the quadratic objective, SOS and the general
// constraints go to SCIP's own constraint kinds (genconstrs.cpp).
#include <algorithm>
#include <cmath>

#include "solve/convexity/convexity.h"
#include "solve/model/cone_rows.h"
#include "solve/scip/build.h"

namespace vdl::scip {
namespace {

// Columns and rows added between two looks at the clock.
constexpr size_t kClockStride = 1024;

struct Translator {
    VDLmodel* model;
    const ModelState& s;
    const Translation& t;
    ProblemBuilder& b;
    Problem& p;
    bool timed;
    bool splitCones;
    // Every nonlinear row handed over so far is a convex function on its
    // side by our own test (a cone is a convex set, not a convex function).
    bool convexFunctions = true;
    bool coneProductOfIntegers = false;  // a cone's head multiplies integer columns

    // Every kClockStride elements: stops the build once the time is spent.
    void checkClock(size_t k) const {
        if (timed && k % kClockStride == 0 && timeLeft(model) <= 0.0) throw TimeSpent{};
    }

    std::vector<Var*> select(const std::vector<int>& cols) const {
        std::vector<Var*> v(cols.size());
        for (size_t k = 0; k < cols.size(); ++k) v[k] = p.vars[cols[k]];
        return v;
    }

    // Semi-continuous and semi-integer columns: 0 or within [low, high]
    // (on either side of 0), their hull as bounds and a disjunction when 0
    // lies apart.
    void columns() {
        const SolverLp& lp = t.lp;
        const size_t userCols = s.kind(ElemKind::Var).count;
        p.vars.resize(lp.numCols());
        for (size_t j = 0; j < lp.numCols(); ++j) {
            checkClock(j);
            const ColumnType type = lp.typeOf(j);
            const double low = lp.colLower[j], high = lp.colUpper[j];
            const bool semi = type == ColumnType::SemiContinuous || type == ColumnType::SemiInteger;
            const bool integer = type == ColumnType::Integer || type == ColumnType::SemiInteger;
            const double lb = semi ? std::min(low, 0.0) : low, ub = semi ? std::max(high, 0.0) : high;
            const int vt = !integer ? kContinuous : (lb >= 0.0 && ub <= 1.0 && !semi) ? kBinary : kInteger;
            const char* name = j < userCols ? s.cols.name[j].c_str() : "";
            Var* v = p.vars[j] = b.newVar(name, lb, ub, lp.cost[j], vt);
            if (semi && low > 0.0) b.disjunction({v, v}, {kUpper, kLower}, {0.0, low});
            if (semi && high < 0.0) b.disjunction({v, v}, {kLower, kUpper}, {0.0, high});
        }
    }

    void rows() {
        const SolverLp& lp = t.lp;
        const RowWise r = rowWise(lp);
        const size_t userRows = s.kind(ElemKind::Constr).count;
        for (size_t i = 0; i < lp.numRows(); ++i) {
            checkClock(i);
            b.linear(i < userRows ? s.rows.name[i].c_str() : "", select(r.ind[i]), r.val[i], lp.rowLower[i],
                     lp.rowUpper[i]);
        }
    }

    void quadratic(const char* name, std::vector<Var*> linVars, std::vector<double> linVals, const QuadTerms& q,
                   double lo, double hi) {
        b.quadratic(name, std::move(linVars), std::move(linVals), select(q.row), select(q.col), q.val, lo, hi);
    }

    // Minimise c'x + x'Qx + k as min c'x + z with x'Qx - z <= 0 (>= 0 when
    // maximising): SCIP has no quadratic objective.  SCIP holds the row to an
    // absolute tolerance, so a small Q (variances, say) would let z undercut
    // x'Qx by much of the objective: the row is scaled up to entries of
    // size 1 (and no further than 1e6).  Once SCIP's presolve has turned the
    // row linear (products of binaries become new variables), its dual
    // reductions may replace z by the rest of the row and then fix the
    // remaining variables against the objective they took over; z is kept
    // as a variable of its own.  A convex x'Qx is never negative (a concave
    // one when maximised never positive), which bounds z on that side: free,
    // z left SCIP's first LPs unbounded along the columns x'Qx alone holds,
    // and its cuts at their unbounded points never closed the root (a small
    // MIQP ran to its time limit with no dual bound).
    void quadraticObjective() {
        const QuadTerms& q = t.lp.quadratic;
        if (q.size() == 0) return;
        const bool maximise = t.sense == -1;
        const bool convex = solveState(model).objectiveCurvature.of(q, t.sense, settingsOf(model).psdTol)
                                .curvature != Curvature::Negative;
        const double lower = convex && !maximise ? 0.0 : -kInfinity, upper = convex && maximise ? 0.0 : kInfinity;
        p.epigraph = b.newVar("", lower, upper, 1.0, kContinuous);
        b.forbidMultiAggregation(p.epigraph);
        double largest = 0.0;
        for (double v : q.val) largest = std::max(largest, std::fabs(v));
        const double scale = largest > 0.0 ? std::min(1e6, std::max(1.0, 1.0 / largest)) : 1.0;
        QuadTerms scaled = q;
        for (double& v : scaled.val) v *= scale;
        quadratic("objective", {p.epigraph}, {-scale}, scaled, maximise ? 0.0 : -kInfinity,
                  maximise ? kInfinity : 0.0);
        convexFunctions = convexFunctions && convex;
    }

    // A cone of more members than kLargestSplitCone as a tower of cones of
    // at most that many: each group's members under a column u_g >= 0 of
    // its own, sum_(k in g) a_k x_k^2 <= u_g^2, and the u_g under the head
    // (b t^2 or b y z), in groups again while there are too many.  The same
    // set, and every row in the form SCIP recognises as a cone; SCIP's check
    // of a quadratic row's curvature is a dense eigendecomposition over its
    // columns, which no time limit stops (minutes at a cone of 20,000
    // members), while the groups' take moments.
    static constexpr size_t kLargestSplitCone = 100;

    void splitCone(const char* name, const Cone& cone) {
        std::vector<std::pair<Var*, double>> members;
        for (const auto& [col, a] : cone.squares) members.emplace_back(p.vars[static_cast<size_t>(col)], a);
        while (members.size() > kLargestSplitCone) {
            std::vector<std::pair<Var*, double>> heads;
            for (size_t first = 0; first < members.size(); first += kLargestSplitCone) {
                Var* u = b.newVar("", 0.0, kInfinity, 0.0, kContinuous);
                const size_t last = std::min(members.size(), first + kLargestSplitCone);
                std::vector<Var*> vars{u};
                std::vector<double> vals{-1.0};
                for (size_t k = first; k < last; ++k) {
                    vars.push_back(members[k].first);
                    vals.push_back(members[k].second);
                }
                b.quadratic(name, {}, {}, vars, vars, std::move(vals), -kInfinity, 0.0);
                heads.emplace_back(u, 1.0);
            }
            members = std::move(heads);
        }
        std::vector<Var*> q1{p.vars[static_cast<size_t>(cone.apex.front())]};
        std::vector<Var*> q2{p.vars[static_cast<size_t>(cone.apex.back())]};
        std::vector<double> vals{-cone.b};
        for (const auto& [v, a] : members) {
            q1.push_back(v);
            q2.push_back(v);
            vals.push_back(a);
        }
        b.quadratic(name, {}, {}, std::move(q1), std::move(q2), std::move(vals), -kInfinity, 0.0);
    }

    // A cone's members stay variables: once presolve substitutes a linear
    // expression for one of them (y = L'w, say), the squares expand into a
    // general quadratic that SCIP no longer recognises as a cone, and with
    // free variables its relaxation has no bound (endless spatial branching).
    void qconstrs() {
        const double psdTol = settingsOf(model).psdTol;
        for (size_t i = 0; i < t.lp.quadraticRows.size(); ++i) {
            const QConstr& c = t.lp.quadraticRows[i];
            // The rows are the model's own, in its order (translate.cpp).
            const bool convex = qconstrFunctionConvex(c, psdTol, &rowCurvature(model, i));
            const bool cone = !convex && qconstrIsCone(c, s.cols);
            Cone form;
            if (cone && splitCones && c.q.size() > kLargestSplitCone && asCone(c, mergedTerms(c.q), t.lp, form)) {
                splitCone(c.name.c_str(), form);
            } else {
                quadratic(c.name.c_str(), select(c.lind), c.lval, c.q, c.sense == '<' ? -kInfinity : c.rhs,
                          c.sense == '>' ? kInfinity : c.rhs);
            }
            convexFunctions = convexFunctions && convex;
            if (cone) {
                b.keepAsVariables(select(c.q.row));
                b.keepAsVariables(select(c.q.col));
                coneProductOfIntegers = coneProductOfIntegers || productOfIntegers(c.q);
            }
        }
    }

    bool productOfIntegers(const QuadTerms& q) const {
        auto integer = [&](int j) { return t.lp.typeOf(static_cast<size_t>(j)) != ColumnType::Continuous; };
        for (size_t k = 0; k < q.size(); ++k)
            if (q.row[k] != q.col[k] && integer(q.row[k]) && integer(q.col[k])) return true;
        return false;
    }

    // Whether column j's values exclude 0 (a semi-continuous one may be 0).
    bool neverZero(int j) const {
        const ColumnType type = t.lp.typeOf(static_cast<size_t>(j));
        if (type == ColumnType::SemiContinuous || type == ColumnType::SemiInteger) return false;
        return t.lp.colLower[static_cast<size_t>(j)] > 0.0 || t.lp.colUpper[static_cast<size_t>(j)] < 0.0;
    }

    // An SOS1 set with a member that cannot be 0 holds the others at 0 (no
    // point where two cannot): stated so, as rows.  SCIP's diving heuristics
    // (Farkas diving) set such a member to 0 through the SOS1 handler and
    // the solve ended with that point, outside the member's bounds, as its
    // optimum.  Returns whether the set was stated so.
    bool sos1WithNonZeroMember(const Sos& set) {
        if (set.type != 1) return false;
        std::vector<int> forced;
        for (int j : set.ind)
            if (neverZero(j)) forced.push_back(j);
        if (forced.empty()) return false;
        if (forced.size() > 1) {
            b.linear("sos", {}, {}, 1.0, 1.0);  // 0 = 1: no point
            return true;
        }
        for (int j : set.ind)
            if (j != forced.front()) b.linear("sos", {p.vars[j]}, {1.0}, 0.0, 0.0);
        return true;
    }

    // SCIP's SOS2 handler fixes members to 0 and stops with an error on a
    // member that presolve has replaced by a sum of other variables (e.g.
    // the result of a 0-norm, the sum of its indicator binaries); its SOS1
    // handler guards its members itself.
    void sos() {
        for (const Sos& set : t.lp.sos) {
            if (sos1WithNonZeroMember(set)) continue;
            std::vector<Var*> members = select(set.ind);
            if (set.type == 2)
                for (Var* v : members) b.forbidMultiAggregation(v);
            b.sos(set.type, std::move(members), set.weight);
        }
    }
};

}  // namespace

int buildProblem(VDLmodel* model, const Translation& t, Instance& inst, Problem& out, BuildFor purpose) {
    VDL_SCIP_CALL(inst.api, SCIPsetObjsense, inst.get(), t.sense == -1 ? kMaximize : kMinimize);
    if (t.lp.offset != 0.0) VDL_SCIP_CALL(inst.api, SCIPaddOrigObjoffset, inst.get(), t.lp.offset);
    ProblemBuilder b(inst);
    const bool solve = purpose == BuildFor::Solve;
    Translator tr{model, *model->state, t, b, out, solve, solve};
    tr.columns();
    tr.rows();
    tr.quadraticObjective();
    tr.qconstrs();
    tr.sos();
    // Rows known to be convex functions need no curvature check of SCIP's
    // (a dense eigendecomposition, see splitCone): SCIP takes them as
    // convex.  General constraints SCIP takes as expressions (norms,
    // functions) are equations, of no curvature to assume.  Nor where
    // columns are discrete: SCIP writes b^2 as b for a binary b, also for
    // one its presolve makes of an integer column of two values (x = 2 + b),
    // and the row it then takes as convex is not; its gradient cuts cut off
    // the optimum of a small convex MIQCP (4 reported optimal where 5 is).
    if (tr.convexFunctions && t.lp.genConstrs.empty() && !t.lp.discrete() &&
        (!t.lp.quadraticRows.empty() || out.epigraph)) {
        VDL_SCIP_CALL(inst.api, SCIPsetBoolParam, inst.get(), "constraints/nonlinear/assumeconvex", 1);
        VDL_SCIP_CALL(inst.api, SCIPsetBoolParam, inst.get(), "nlhdlr/soc/compeigenvalues", 0);
    }
    // A cone whose head multiplies integer columns, its columns kept as
    // variables: presolve's reformulation of that product once they are
    // binary ends small models at a worse optimum, "solved" in presolve
    // (tools/scip_faults/binary_product_kept_variables.py).
    if (tr.coneProductOfIntegers)
        VDL_SCIP_CALL(inst.api, SCIPsetBoolParam, inst.get(), "constraints/nonlinear/reformbinprods", 0);
    return addNativeGenConstrs(model, t.lp, b, out.vars);
}

}  // namespace vdl::scip
