// Evaluates a point on the user's model, element by element, keeping the
// element whose violation is largest relative to what the check allows.
#include "solve/proof/solution_check.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "reform/func_values.h"
#include "reform/solver_model.h"
#include "solve/engine_result.h"
#include "solve/model/row_activity.h"
#include "store/model_shape.h"
#include "store/attrs.h"
#include "store/env.h"
#include "store/errors.h"
#include "store/genconstr.h"
#include "store/genconstr_func.h"
#include "store/params.h"
#include "vordal_module.h"

namespace vdl {
namespace {

double outside(double v, double lo, double hi) { return std::max({lo - v, v - hi, 0.0}); }

bool isIntegerType(char t) { return t == 'B' || t == 'I' || t == 'N'; }
bool isSemiType(char t) { return t == 'S' || t == 'N'; }

class Checker {
public:
    Checker(const ModelState& s, const SolveSettings& settings, const std::vector<double>& x,
            const std::vector<double>& approximationError)
        : s_(s), x_(x), approx_(approximationError),
          intTol_(settings.intFeasTol),
          // HiGHS holds a MIP's rows and bounds to IntFeasTol as well.
          feas_(shapeOf(s).integer() ? std::max(intTol_, settings.feasibilityTol) : settings.feasibilityTol) {}

    CheckFinding run() {
        columns();
        rows();
        quadraticRows();
        sosConstraints();
        generalConstraints();
        if (worst_.ratio > 0.0) worst_.element = label(worstSubject_, worstIndex_);
        return worst_;
    }

private:
    // What a violation is of: the kind of element and its number.  The name
    // is made once, for the worst.
    enum class Subject { Bounds, Integrality, Row, QuadraticRow, Sos, General };

    // Records a violation of the element allowed up to slack * tolerance * scale.
    void note(double violation, double tolerance, double scale, Subject subject, size_t index) {
        if (!(violation > 0.0) && !std::isnan(violation)) return;
        const double allowed = kCheckSlack * tolerance * std::max(1.0, scale);
        const double ratio = std::isnan(violation) ? INFINITY : violation / allowed;
        if (ratio <= worst_.ratio) return;
        worst_.ratio = ratio;
        worst_.violation = violation;
        worst_.feasible = ratio <= 1.0;
        worstSubject_ = subject;
        worstIndex_ = index;
    }

    std::string label(Subject subject, size_t k) const {
        switch (subject) {
            case Subject::Bounds: return "the bounds of " + varLabel(k);
            case Subject::Integrality: return "the integrality of " + varLabel(k);
            case Subject::Row: return "constraint " + elementLabel(s_.rows.name[k].view(), "R", k);
            case Subject::QuadraticRow: return "quadratic constraint " + elementLabel(s_.qconstrs[k].name, "QC", k);
            case Subject::Sos: return "SOS constraint " + std::to_string(k);
            case Subject::General: return genConstrSubject(s_.genconstrs[k], k);
        }
        return "";
    }

    double at(int j) const { return x_[static_cast<size_t>(j)]; }

    std::string varLabel(size_t j) const {
        const Name& name = s_.cols.name[j];
        return "variable " + elementLabel(name.view(), "C", j);
    }

    void columns() {
        const Columns& c = s_.cols;
        for (size_t j = 0; j < s_.kind(ElemKind::Var).count; ++j) {
            const double v = x_[j];
            const auto [lo, hi] = c.bounds(j);
            double off = outside(v, lo, hi);
            // Semi-continuous and semi-integer variables may also sit at zero.
            if (isSemiType(c.vtype[j])) off = std::min(off, std::fabs(v));
            note(off, feas_, std::min(std::fabs(v), kInfinity), Subject::Bounds, j);
            if (isIntegerType(c.vtype[j])) note(std::fabs(v - std::round(v)), intTol_, 0.0, Subject::Integrality, j);
        }
    }

    void rows() {
        const Rows& r = s_.rows;
        for (size_t i = 0; i < s_.kind(ElemKind::Constr).count; ++i) {
            const Activity a = rowActivity(r, i, x_);
            const auto [lo, hi] = r.interval(i);
            note(outside(a.value, lo, hi), feas_, a.largestTerm, Subject::Row, i);
        }
    }

    // The side of a row `activity sense rhs` that the activity is beyond.
    static double beyond(double activity, char sense, double rhs) {
        switch (sense) {
            case '<': return std::max(0.0, activity - rhs);
            case '>': return std::max(0.0, rhs - activity);
            default: return std::fabs(activity - rhs);
        }
    }

    void quadraticRows() {
        for (size_t i = 0; i < s_.kind(ElemKind::QConstr).count; ++i) {
            const QConstr& c = s_.qconstrs[i];
            const Activity a = quadraticRowActivity(c, x_);
            note(beyond(a.value, c.sense, c.rhs), feas_, a.largestTerm, Subject::QuadraticRow, i);
        }
    }

    // At most one nonzero (SOS1), or two adjacent in weight order (SOS2):
    // the violation is the largest value outside the best such choice.
    void sosConstraints() {
        for (size_t i = 0; i < s_.kind(ElemKind::Sos).count; ++i) {
            const Sos& set = s_.sos[i];
            const size_t n = set.ind.size();
            std::vector<size_t> order(n);
            std::iota(order.begin(), order.end(), size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return set.weight[a] < set.weight[b]; });
            std::vector<double> size(n);
            for (size_t k = 0; k < n; ++k) size[k] = std::fabs(at(set.ind[order[k]]));
            const size_t width = set.type == 2 ? 2 : 1;
            double best = INFINITY;
            for (size_t first = 0; first + std::min(width, n) <= n && n > 0; ++first) {
                double largestOutside = 0.0;
                for (size_t k = 0; k < n; ++k)
                    if (k < first || k >= first + width) largestOutside = std::max(largestOutside, size[k]);
                best = std::min(best, largestOutside);
            }
            if (n > 0) note(best, feas_, 0.0, Subject::Sos, i);
        }
    }

    void generalConstraints() {
        for (size_t k = 0; k < s_.kind(ElemKind::GenConstr).count; ++k) {
            const GenConstr& g = s_.genconstrs[k];
            if (lostVariable(g)) continue;
            const double allowedError = k < approx_.size() ? approx_[k] : 0.0;
            double violation = 0.0, scale = 0.0, tolerance = feas_;
            general(g, allowedError, violation, scale, tolerance);
            note(violation, tolerance, scale, Subject::General, k);
        }
    }

    // The violation of one general constraint, with the scale and tolerance
    // it is measured against.
    void general(const GenConstr& g, double allowedError, double& violation, double& scale, double& tolerance) {
        const double r = at(g.resvar);
        std::vector<double> v;
        for (int j : g.vars) v.push_back(at(j));
        auto against = [&](double target) {
            violation = std::fabs(r - target);
            scale = std::fabs(target);
        };
        switch (g.type) {
            case kGenMax:
            case kGenMin: {
                const double constant = genConstant(g);
                if (std::fabs(constant) < kInfinity) v.push_back(constant);
                if (v.empty()) return;
                against(g.type == kGenMax ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end()));
                return;
            }
            case kGenAbs: against(std::fabs(v[0])); return;
            case kGenAnd:
            case kGenOr: {
                const auto one = [](double b) { return b > 0.5; };
                const bool value = g.type == kGenAnd ? std::all_of(v.begin(), v.end(), one)
                                                     : std::any_of(v.begin(), v.end(), one);
                against(value ? 1.0 : 0.0);
                tolerance = intTol_;
                return;
            }
            case kGenNorm: norm(g, v, r, violation, scale); return;
            case kGenIndicator: {
                if (std::round(r) != indicatorValue(g)) return;
                double activity = 0.0;
                for (size_t i = 0; i < v.size(); ++i) {
                    activity += g.coeffs[i] * v[i];
                    scale = std::max(scale, std::fabs(g.coeffs[i] * v[i]));
                }
                violation = beyond(activity, g.sense, indicatorRhs(g));
                return;
            }
            case kGenPwl: pwl(g, v[0], r, violation, scale); return;
            default: {
                // A function constraint holds to its approximation's error,
                // over the range it was approximated on (0 included for a
                // semi-continuous argument).
                const auto column = static_cast<size_t>(g.vars[0]);
                auto [lo, hi] = s_.cols.bounds(column);
                if (isSemiType(s_.cols.vtype[column])) {
                    lo = std::min(lo, 0.0);
                    hi = std::max(hi, 0.0);
                }
                const double f = UnivariateFunction(g).value(std::min(std::max(v[0], lo), hi));
                violation = std::max(0.0, std::fabs(r - f) - allowedError);
                scale = std::fabs(f);
                return;
            }
        }
    }

    void norm(const GenConstr& g, const std::vector<double>& v, double r, double& violation, double& scale) const {
        const double which = normWhich(g);
        if (which == 0.0) {
            // Values within the engines' zero tolerance may count either way.
            const double zero = kCheckSlack * 10.0 * feas_;
            const auto fewest = std::count_if(v.begin(), v.end(), [&](double a) { return std::fabs(a) > zero; });
            const auto most = std::count_if(v.begin(), v.end(), [](double a) { return a != 0.0; });
            violation = outside(r, static_cast<double>(fewest), static_cast<double>(most));
            return;
        }
        double target = 0.0;
        for (double a : v) {
            if (which == 1.0) target += std::fabs(a);
            else if (which == 2.0) target += a * a;
            else target = std::max(target, std::fabs(a));
        }
        if (which == 2.0) target = std::sqrt(target);
        violation = std::fabs(r - target);
        scale = target;
    }

    // y = f(x) for the piecewise-linear f, exactly: at a jump (or within the
    // tolerance of one) either side's value holds.
    void pwl(const GenConstr& g, double x, double y, double& violation, double& scale) const {
        const size_t n = g.params.size() / 2;
        if (n == 0) return;
        PwlObj f;
        f.x.assign(g.params.begin(), g.params.begin() + static_cast<std::ptrdiff_t>(n));
        f.y.assign(g.params.begin() + static_cast<std::ptrdiff_t>(n), g.params.end());
        const double near = kCheckSlack * feas_ * std::max(1.0, std::fabs(x));
        std::vector<double> candidates;
        if (n == 1) {
            candidates.push_back(f.y[0]);
        } else {
            for (double point : {x, x - near, x + near}) candidates.push_back(pwlValue(f, point));
            for (size_t k = 0; k < n; ++k)
                if (std::fabs(f.x[k] - x) <= near) candidates.push_back(f.y[k]);
        }
        violation = INFINITY;
        for (double c : candidates) {
            if (std::fabs(y - c) < violation) scale = std::fabs(c);
            violation = std::min(violation, std::fabs(y - c));
        }
    }

    const ModelState& s_;
    const std::vector<double>& x_;
    const std::vector<double>& approx_;
    const double intTol_, feas_;
    CheckFinding worst_;
    Subject worstSubject_ = Subject::Bounds;
    size_t worstIndex_ = 0;
};

}  // namespace

std::string elementLabel(std::string_view name, const char* generic, size_t index) {
    if (name.empty()) return generic + std::to_string(index);
    return "'" + std::string(name) + "'";
}

CheckFinding checkSolution(const ModelState& s, const SolveSettings& settings, const std::vector<double>& x,
                           const std::vector<double>& approximationError) {
    if (x.size() < s.kind(ElemKind::Var).count) {
        CheckFinding missing;
        missing.feasible = false;
        missing.element = "the solution's values (too few)";
        return missing;
    }
    return Checker(s, settings, x, approximationError).run();
}

double userObjective(const ModelState& s, const SolveSettings& settings, size_t k, const std::vector<double>& x) {
    const size_t n = s.kind(ElemKind::Var).count;
    double value = objectiveConstant(s, k);
    for (size_t j = 0; j < n; ++j) value += objectiveCoeff(s, k, j) * x[j];
    if (k != 0) return value;
    for (size_t q = 0; q < s.qobj.size(); ++q)
        value += s.qobj.val[q] * x[static_cast<size_t>(s.qobj.row[q])] * x[static_cast<size_t>(s.qobj.col[q])];
    const double near = kCheckSlack * settings.feasibilityTol;
    const int sign = pwlSign(s);
    for (size_t j = 0; j < std::min(n, s.pwlobj.size()); ++j) {
        const PwlObj& f = s.pwlobj[j];
        if (f.empty()) continue;
        // At a jump either value holds: the solve took the better one.
        double term = pwlValue(f, x[j]);
        for (size_t b = 0; b < f.x.size(); ++b)
            if (std::fabs(f.x[b] - x[j]) <= near * std::max(1.0, std::fabs(x[j])) && sign * f.y[b] < sign * term)
                term = f.y[b];
        value += term;
    }
    return value;
}

namespace {

// The pool's solutions that pass the check (the reported one first, checked
// already), each valued by the user's objective.
std::vector<PoolSolution> checkedPool(const ModelState& s, const SolveSettings& settings,
                                      const std::vector<double>& approximationError,
                                      std::vector<PoolSolution> pool) {
    std::vector<PoolSolution> kept;
    for (size_t i = 0; i < pool.size(); ++i) {
        PoolSolution& p = pool[i];
        if (i > 0 && !checkSolution(s, settings, p.x, approximationError).feasible) continue;
        p.objective = userObjective(s, settings, 0, p.x);
        kept.push_back(std::move(p));
    }
    return kept;
}

// An engine's objective can differ from the user's at a point (SCIP values
// a quadratic objective by its epigraph column, which a heuristic's point
// leaves above the form): the best of the checked pool by the user's
// objective becomes the reported solution, its point attributes written
// afresh and the duals, basis and ranges of the other point dropped.  Only
// a gain beyond the MIP gap counts (MIPGap relative, MIPGapAbs, and at
// least 1e-9 relative): a pool point can gain a little by using the
// feasibility tolerance where the reported one (a re-solve with the
// integers fixed) holds its rows exactly.  With several objectives the
// pool's order by objective 0 says nothing of the levels, and the reported
// point stays.
void reportBestFound(const ModelState& s, const SolveSettings& settings, std::vector<PoolSolution>& pool, Solution& sol) {
    if (pool.size() < 2 || s.objectives.size() > 1) return;
    const double sense = s.modelSense;
    const auto best = std::min_element(pool.begin(), pool.end(), [sense](const PoolSolution& a, const PoolSolution& b) {
        return sense * a.objective < sense * b.objective;
    });
    const double reported = pool.front().objective;
    const double gap = std::max({settings.mipGapAbs, settings.mipGap * std::fabs(reported),
                                 1e-9 * std::max(1.0, std::fabs(reported))});
    if (sense * (reported - best->objective) <= gap) return;
    std::rotate(pool.begin(), best, best + 1);
    writePoint(s, pool.front().x, std::nullopt, sol.elementValues("QCSlack") != nullptr, sol);
    for (const char* attr : {"RC", "Pi", "QCPi", "VBasis", "CBasis"}) sol.element.erase(attrId(attr));
    sol.sensitivityDue = false;
}

}  // namespace

CheckFinding settleSolution(const ModelState& s, const SolveSettings& settings,
                            const std::vector<double>& approximationError, Solution& sol) {
    if (!sol.elementValues("X")) return {};
    CheckFinding finding = checkSolution(s, settings, *sol.elementValues("X"), approximationError);
    if (!finding.feasible) return finding;

    // The pool keeps the other solutions that pass the check, best first by
    // the user's objective, the best one reported; SolCount counts them.
    std::vector<PoolSolution> kept = checkedPool(s, settings, approximationError, std::move(sol.pool));
    reportBestFound(s, settings, kept, sol);
    if (kept.size() > 2) {
        const double sense = s.modelSense;
        std::stable_sort(kept.begin() + 1, kept.end(), [sense](const PoolSolution& a, const PoolSolution& b) {
            return sense * a.objective < sense * b.objective;
        });
    }
    sol.pool = std::move(kept);
    if (double* count = sol.modelValue("SolCount"); count && *count > 0)
        *count = static_cast<double>(sol.pool.size());

    const std::vector<double>& x = *sol.elementValues("X");
    if (double* objVal = sol.modelValue("ObjVal")) {
        const double engines = *objVal;
        *objVal = userObjective(s, settings, 0, x);
        // A bound the engine gave as its objective (an LP's) follows it, and
        // so does one the point passes (the engine's objective was not the
        // user's there, or a better point of the pool is reported).
        const double sense = s.modelSense;
        auto follow = [&](double* bound) {
            if (bound && (*bound == engines || (std::fabs(*bound) < kInfinity && sense * (*objVal - *bound) < 0.0)))
                *bound = *objVal;
        };
        double* bound = sol.modelValue("ObjBound");
        follow(bound);
        follow(sol.modelValue("PoolObjBound"));
        if (double* gap = sol.modelValue("MIPGap"); gap && bound) *gap = mipGap(*objVal, *bound);
    }
    const auto objN = sol.element.find(attrId("ObjNVal"));
    if (objN != sol.element.end())
        for (size_t k = 0; k < objN->second.size() && k < s.objectives.size(); ++k)
            objN->second[k] = userObjective(s, settings, k, x);
    return finding;
}

void dropSolution(Solution& sol, int status) {
    Solution kept;
    for (const char* counter : {"Runtime", "IterCount", "BarIterCount", "NodeCount"})
        if (const double* v = sol.modelValue(counter)) kept.setModel(counter, *v);
    kept.setModel("Status", status);
    kept.setModel("SolCount", 0);
    sol = std::move(kept);
}

}  // namespace vdl

using namespace vdl;

int VDLchecksolution(VDLmodel* model, int len, const double* x, int* feasibleP, double* violationP,
                     const char** elementP) {
    put(feasibleP, 0);
    put(violationP, 0.0);
    put(elementP, static_cast<const char*>(""));
    if (int rc = checkModel(model)) return rc;
    ModelState& s = *model->state;
    if (len < 0 || static_cast<size_t>(len) != s.kind(ElemKind::Var).count || (len > 0 && !x))
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "The point has %d values for %zu variables", len,
                    s.kind(ElemKind::Var).count);
    return guarded(model, [&] {
        const CheckFinding f = checkSolution(s, SolveSettings(s.env), std::vector<double>(x, x + len), {});
        s.handedOut.clear();
        s.handedOut.push_back(f.element);
        put(feasibleP, f.feasible ? 1 : 0);
        put(violationP, f.violation);
        put(elementP, s.handedOut.back().c_str());
        return 0;
    });
}
