// VDLlinearizemodel: products with a binary factor replaced by linear rows.
//
// For x binary and y within [L, U] (finite), w = x y exactly when
//   w <= U x,  w >= L x,  w <= y - L (1 - x),  w >= y - U (1 - x);
// x^2 of a binary is x.  Products without such a factor are kept.  One w
// serves every occurrence of the same pair, in the objective and in the
// quadratic constraints.
#include <algorithm>
#include <map>

#include "store/build.h"
#include "store/objective.h"
#include "derive/derive.h"

namespace vdl {
namespace {

class Linearizer {
public:
    explicit Linearizer(ModelState& d) : d_(d) {}

    // Splits q into the terms it keeps and linear terms added to (ind, val).
    void linearize(QuadTerms& q, std::vector<int>& ind, std::vector<double>& val) {
        QuadTerms kept;
        for (size_t k = 0; k < q.size(); ++k) {
            const int i = q.row[k], j = q.col[k];
            const int column = productColumn(i, j);
            if (column < 0) {
                kept.row.push_back(i);
                kept.col.push_back(j);
                kept.val.push_back(q.val[k]);
            } else {
                ind.push_back(column);
                val.push_back(q.val[k]);
            }
        }
        q = std::move(kept);
    }

private:
    bool binary(int j) const {
        const Columns& c = d_.cols;
        return c.vtype[j] == 'B' || (c.vtype[j] == 'I' && c.lb[j] >= 0.0 && c.ub[j] <= 1.0);
    }

    // Bounds of an original column's values, semi-continuous ones including 0.
    void range(int j, double& lo, double& hi) const {
        const Columns& c = d_.cols;
        lo = c.lb[j];
        hi = c.ub[j];
        if (c.vtype[j] == 'B') {
            lo = std::max(lo, 0.0);
            hi = std::min(hi, 1.0);
        } else if (c.vtype[j] == 'S' || c.vtype[j] == 'N') {
            lo = std::min(lo, 0.0);
            hi = std::max(hi, 0.0);
        }
    }

    // The column that stands for x_i x_j, or -1 when the product stays.
    int productColumn(int i, int j) {
        if (i == j) return binary(i) ? i : -1;
        if (!binary(i)) std::swap(i, j);
        if (!binary(i)) return -1;
        double lo, hi;
        range(j, lo, hi);
        if (!finiteBound(lo) || !finiteBound(hi)) return -1;
        const auto key = std::minmax(i, j);
        auto found = products_.find(key);
        if (found != products_.end()) return found->second;
        const int w = appendColumn(d_, std::min(lo, 0.0), std::max(hi, 0.0), 0.0, 'C',
                                   "Prod_" + nameOr(d_.cols.name, i, "C") + "_" + nameOr(d_.cols.name, j, "C"));
        appendRow(d_, {w, i}, {1.0, -hi}, '<', 0.0, "");
        appendRow(d_, {w, i}, {1.0, -lo}, '>', 0.0, "");
        appendRow(d_, {w, j, i}, {1.0, -1.0, -lo}, '<', -lo, "");
        appendRow(d_, {w, j, i}, {1.0, -1.0, -hi}, '>', -hi, "");
        products_.emplace(key, w);
        return w;
    }

    ModelState& d_;
    std::map<std::pair<int, int>, int> products_;
};

int linearizedState(VDLmodel* model, ModelState& d) {
    d = committedCopy(*model->state);
    Linearizer lin(d);
    std::vector<int> ind;
    std::vector<double> val;
    lin.linearize(d.qobj, ind, val);
    for (size_t k = 0; k < ind.size(); ++k) addObjectiveCoefficient(d, static_cast<size_t>(ind[k]), val[k]);

    // A quadratic constraint left without quadratic terms moves to the
    // linear rows; the others keep their order and stored values.
    KindState& qk = d.kind(ElemKind::QConstr);
    const size_t total = d.qconstrs.size();
    for (size_t i = 0; i < total; ++i) {
        QConstr& q = d.qconstrs[i];
        lin.linearize(q.q, q.lind, q.lval);
        q.lind.resize(cleanSparse(q.lind.data(), q.lval.data(), q.lind.size()));
        q.lval.resize(q.lind.size());
        if (q.q.size()) continue;
        appendRow(d, q.lind, q.lval, q.sense, q.rhs, q.name);
        qk.markDeleted(i, total);
    }
    return 0;
}

}  // namespace
}  // namespace vdl

extern "C" int VDLlinearizemodel(VDLmodel* model, VDLmodel** linearP) {
    return vdl::deriveModel(model, linearP, vdl::linearizedState);
}
