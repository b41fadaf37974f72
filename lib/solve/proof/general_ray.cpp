// improvingRay (claims.h) over a model whose SOS sets and general
// constraints may move along a ray: from a point, each one's choice is the
// point's, a tie
// settled by the direction of a looser LP that leaves it open
// (general_directions.h); where no ray keeps the point's choices, the point
// is moved far along a direction whose choices hold there (one of the same
// two LPs without a point), checked on the model, completed over the
// reformulations' auxiliary columns, and a ray is looked for from there;
// so it is from the point with indicators switched off.
// Each SOS window, and each active term of an extremum, that may carry the
// ray is tried in turn.
#include <algorithm>
#include <cmath>

#include "solve/proof/check_clock.h"
#include "solve/proof/ray_lp.h"
#include "solve/run/callback.h"
#include "store/genconstr.h"

namespace vdl {
namespace {

// The ray LP with the choices of the point x (or, without one, of a point
// far along the ray), ties settled by the looser LP's direction.  Where it
// has no ray, or `accept` refuses the one it has, the SOS windows and the
// extremums' active terms chosen are closed and both LPs solved again, so
// that every member or term that may carry a ray gets its turn (the looser
// LP may move several windows of a set, not all of which carry a ray alone,
// and may leave a MAX's result above every argument, a direction whose
// fastest term is a bounded one).
template <class Accept>
Verdict settledRay(VDLmodel* model, const SolverLp& lp, double timeLimit, const std::vector<double>* conePoint,
                   const std::vector<double>* x, Accept&& accept) {
    const CheckClock clock(model, timeLimit);
    std::vector<bool> closed(lp.numCols(), false);
    for (;;) {
        std::vector<double> hint, direction;
        const GeneralDirections loose{x, nullptr, true, &closed};
        if (coneRay(model, lp, clock.left(), conePoint, &loose, &hint) != Verdict::Yes) return Verdict::Unknown;
        const GeneralDirections settled{x, hint.empty() ? nullptr : &hint, false, &closed};
        if (coneRay(model, lp, clock.left(), conePoint, &settled, &direction) == Verdict::Yes && accept(direction))
            return Verdict::Yes;
        if (!closeChosenWindows(lp, settled, closed) || clock.left() <= 0.0) return Verdict::Unknown;
    }
}

Verdict settledRay(VDLmodel* model, const SolverLp& lp, double timeLimit, const std::vector<double>* conePoint,
                   const std::vector<double>* x) {
    return settledRay(model, lp, timeLimit, conePoint, x, [](const std::vector<double>&) { return true; });
}

// The solver model's columns at y (the user's): the auxiliaries of the
// reformulations from an LP over the rows with the user's columns at y and
// each SOS set's members outside the window `far` moves at 0, so that
// far's choices are the point's.  Auxiliary integers that come out
// fractional are fixed at their nearest value, or else rounded down, and the
// LP solved again.  Empty where it has no point.
std::vector<double> completedPoint(VDLmodel* model, const SolverLp& lp, const std::vector<double>& y,
                                   const std::vector<double>& far, double timeLimit) {
    if (lp.numCols() <= y.size()) return y;
    const CheckClock clock(model, timeLimit);
    SolverLp rows = lp;
    holdOutsideWindows(rows, far);
    rows.quadratic = QuadTerms();
    rows.quadraticRows.clear();
    rows.sos.clear();
    rows.genConstrs.clear();
    rows.offset = 0.0;
    std::fill(rows.cost.begin(), rows.cost.end(), 0.0);
    std::copy(y.begin(), y.end(), rows.colLower.begin());
    std::copy(y.begin(), y.end(), rows.colUpper.begin());
    auto solve = [&](const SolverLp& aux, std::vector<double>& z) {
        const double left = clock.left();
        return left > 0.0 && solveAuxiliaryLp(model, aux, left, nullptr, &z) == VDL_OPTIMAL && z.size() >= lp.numCols();
    };
    std::vector<double> z;
    if (!solve(rows, z)) return {};
    auto fractional = [&](const std::vector<double>& v) {
        for (size_t j = y.size(); j < lp.numCols(); ++j)
            if (lp.typeOf(j) != ColumnType::Continuous && std::fabs(v[j] - std::round(v[j])) > 1e-9) return true;
        return false;
    };
    for (const bool nearest : {true, false}) {
        if (!fractional(z)) break;
        SolverLp fixed = rows;
        for (size_t j = y.size(); j < lp.numCols(); ++j)
            if (lp.typeOf(j) != ColumnType::Continuous)
                fixed.colLower[j] = fixed.colUpper[j] = nearest ? std::round(z[j]) : std::floor(z[j]);
        std::vector<double> again;
        if (solve(fixed, again) && !fractional(again)) z = std::move(again);
    }
    if (fractional(z)) return {};
    z.resize(lp.numCols());
    for (size_t j = y.size(); j < z.size(); ++j)
        if (lp.typeOf(j) != ColumnType::Continuous) z[j] = std::round(z[j]);
    std::copy(y.begin(), y.end(), z.begin());
    return z;
}

// x with the binaries of indicators that switch their rows on at x set
// to their other value: all of them together, then (where more than one)
// each alone, a few at most.  Empty where no indicator's row is on at x.
std::vector<std::vector<double>> indicatorsSwitchedOff(const SolverLp& lp, const std::vector<double>& x) {
    constexpr size_t kMostAlone = 8;
    std::vector<int> binaries;
    for (const SolverLp::NativeGenConstr& native : lp.genConstrs) {
        const GenConstr& g = native.constraint;
        const int b = g.resvar;
        if (g.type != kGenIndicator || b < 0 || static_cast<size_t>(b) >= x.size()) continue;
        if (std::round(x[b]) == indicatorValue(g) && std::find(binaries.begin(), binaries.end(), b) == binaries.end())
            binaries.push_back(b);
    }
    auto switched = [&](const std::vector<int>& which) {
        std::vector<double> y = x;
        for (int b : which) y[b] = 1.0 - std::round(x[b]);
        return y;
    };
    std::vector<std::vector<double>> points;
    if (!binaries.empty()) points.push_back(switched(binaries));
    for (size_t k = 0; binaries.size() > 1 && k < binaries.size() && k < kMostAlone; ++k)
        points.push_back(switched({binaries[k]}));
    return points;
}

}  // namespace

Verdict improvingRay(VDLmodel* model, const SolverLp& lp, double timeLimit, const std::vector<double>* x) {
    if (!x || !generalsMove(lp)) return coneRay(model, lp, timeLimit, x, nullptr, nullptr);
    const CheckClock clock(model, timeLimit);
    if (settledRay(model, lp, timeLimit, x, x) == Verdict::Yes) return Verdict::Yes;
    // An indicator's row keeps the ray only while its binary switches the
    // row on: from x with such binaries switched off, where that point
    // holds the model, a ray may leave the row behind.  Not where the
    // callback hands in lazy rows: it has never seen that point.
    const CallbackData* cb = solveState(model).cbdata;
    const std::vector<std::vector<double>> switched =
        cb && (cb->lazyRowsTaken > 0 || !cb->solveLazyRows.empty()) ? std::vector<std::vector<double>>{}
                                                                    : indicatorsSwitchedOff(lp, *x);
    for (const std::vector<double>& y : switched) {
        if (clock.left() <= 0.0) break;
        if (!checkSolution(*model->state, settingsOf(model), y, {}).feasible) continue;
        const std::vector<double> z = completedPoint(model, lp, y, y, clock.left());
        if (!z.empty() && settledRay(model, lp, clock.left(), &y, &z) == Verdict::Yes) return Verdict::Yes;
    }
    // From x moved far enough along a direction `far` (results computed
    // anew), the choices are far's: a checked point there and a ray from it.
    double size = 1.0;
    for (double v : *x) size = std::max(size, std::fabs(v));
    auto rayFromFar = [&](const std::vector<double>& far) {
        for (double step = size; !far.empty() && step <= 1e3 * size && clock.left() > 0.0; step *= 4.0) {
            const std::vector<double> y = pointAlong(lp, *x, far, step);
            if (!checkSolution(*model->state, settingsOf(model), y, {}).feasible) continue;
            const std::vector<double> z = completedPoint(model, lp, y, far, clock.left());
            if (!z.empty() && settledRay(model, lp, clock.left(), &y, &z) == Verdict::Yes) return true;
        }
        return false;
    };
    return settledRay(model, lp, clock.left(), x, nullptr, rayFromFar);
}

Verdict rayFarAlong(VDLmodel* model, const SolverLp& lp, double timeLimit, std::vector<double>* direction) {
    if (!generalsMove(lp)) return Verdict::Unknown;
    return settledRay(model, lp, timeLimit, nullptr, nullptr, [&](const std::vector<double>& d) {
        if (direction) *direction = d;
        return true;
    });
}

}  // namespace vdl
