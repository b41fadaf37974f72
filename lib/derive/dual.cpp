// VDLdualmodel: the dual of a linear program.
//
// For a minimisation (sigma = 1) with rows lo <= a_i x <= hi and bounds
// l <= x <= u the dual is
//   max  sum lo y_lo + hi y_hi + l z_l + u z_u + constant
//   s.t. sum_i a_ij y_i + z_l_j + z_u_j = c_j       for every column j
// with y_lo, z_l >= 0 and y_hi, z_u <= 0; an equality row or a fixed column
// gives one free variable.  A maximisation (sigma = -1) gives the
// minimisation with every sign domain flipped.  Infinite sides and bounds
// get no variable; a single zero bound turns its column's row into an
// inequality instead of a variable.
#include <algorithm>

#include "derive/derive.h"
#include "store/model_shape.h"
#include "store/errors.h"

namespace vdl {
namespace {

// Domain of a dual variable that prices a lower side (positive = true) or an
// upper side, for the primal's sense.
void domain(bool lowerSide, int sigma, double& lb, double& ub) {
    const bool nonnegative = lowerSide == (sigma == 1);
    lb = nonnegative ? 0.0 : -kInfinity;
    ub = nonnegative ? kInfinity : 0.0;
}

int addSide(ModelState& d, bool lowerSide, int sigma, double obj, Name name) {
    double lb, ub;
    domain(lowerSide, sigma, lb, ub);
    return appendColumn(d, lb, ub, obj, 'C', std::move(name));
}

int dualState(VDLmodel* model, ModelState& d) {
    ModelState& s = *model->state;
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    const ModelShape shape = shapeOf(s);
    if (shape.discreteColumns) return fail(model, VDL_ERROR_NOT_FOR_MIP, "Unable to form the dual of a MIP model");
    const bool quadratic = std::any_of(s.qobj.val.begin(), s.qobj.val.end(), [](double v) { return v != 0.0; });
    if (quadratic || shape.pwlObjective || shape.multipleObjectives || shape.quadraticRows || shape.logical)
        return fail(model, VDL_ERROR_NOT_SUPPORTED,
                    "Only linear programs can be dualized (the model has quadratic or piecewise-linear terms, "
                    "several objectives, SOS or general constraints)");

    const int sigma = s.modelSense == -1 ? -1 : 1;
    d.modelName = s.modelName;
    d.modelSense = -sigma;
    d.objCon = s.objCon;

    std::vector<std::vector<int>> ofRow(m);
    for (size_t i = 0; i < m; ++i) {
        const Rows& r = s.rows;
        if (r.sense[i] == '=') {
            ofRow[i].push_back(appendColumn(d, -kInfinity, kInfinity, r.rhs[i], 'C', r.name[i]));
            continue;
        }
        const auto [lo, hi] = r.interval(i);
        if (lo > -kInfinity) ofRow[i].push_back(addSide(d, true, sigma, lo, r.name[i]));
        if (hi < kInfinity) ofRow[i].push_back(addSide(d, false, sigma, hi, ofRow[i].empty() ? r.name[i] : ""));
    }

    const ColumnView& cv = s.columnView();
    std::vector<int> ind;
    std::vector<double> val;
    for (size_t j = 0; j < n; ++j) {
        ind.clear();
        val.clear();
        for (size_t k = cv.beg[j]; k < cv.beg[j + 1]; ++k) {
            for (int y : ofRow[cv.ind[k]]) {
                ind.push_back(y);
                val.push_back(cv.val[k]);
            }
        }
        const double l = s.cols.lb[j], u = s.cols.ub[j];
        const bool hasL = l > -kInfinity, hasU = u < kInfinity;
        char sense = '=';
        if (hasL && !hasU && l == 0.0) {
            sense = sigma == 1 ? '<' : '>';
        } else if (hasU && !hasL && u == 0.0) {
            sense = sigma == 1 ? '>' : '<';
        } else if (hasL && hasU && l == u) {
            ind.push_back(appendColumn(d, -kInfinity, kInfinity, l, 'C', ""));
            val.push_back(1.0);
        } else {
            for (const bool lowerSide : {true, false}) {
                if (!(lowerSide ? hasL : hasU)) continue;
                ind.push_back(addSide(d, lowerSide, sigma, lowerSide ? l : u, ""));
                val.push_back(1.0);
            }
        }
        appendRow(d, ind, val, sense, s.cols.obj[j], s.cols.name[j]);
    }
    return 0;
}

}  // namespace
}  // namespace vdl

extern "C" int VDLdualmodel(VDLmodel* model, VDLmodel** dualP) {
    return vdl::deriveModel(model, dualP, vdl::dualState);
}
