/*
 * Builds the lower triangle of a symmetric system from P, G and the cones' scaling, factorises it
 * and solves with it. The constructor lays out the pattern once and records the slots that scaling
 * values go to; setScaling later walks those slots in the same order. Each factor call rewrites
 * the values and renews the factor, and solve uses both that factor and the matrix left behind, so
 * factor must have succeeded first. The cones are held by reference: they must outlive the system,
 * and a new scaling takes effect only at the next factor.
 */
#include "solve/conic/kkt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vdl {
namespace {

// Added to the diagonal (with its pivot's sign) for the factor only.  Small
// enough that refinement converges on long chains of equations (a double
// integrator of 200,000 steps: at 1e-8 the refined solves stayed 1e-7 off
// and the method took 4 times the iterations), large enough to keep the
// equations' zero block clear of the dynamic regularisation.
constexpr double kStaticRegularisation = 1e-11;
// A pivot below this in its direction is replaced by kDynamicPivot.
constexpr double kPivotFloor = 1e-13;
constexpr double kDynamicPivot = 2e-7;

double normInf(const std::vector<double>& v) {
    double m = 0.0;
    for (double e : v) m = std::max(m, std::fabs(e));
    return m;
}

}  // namespace

KktSystem::KktSystem(const ConicProblem& p, const Cones& cones) : n_(p.n), m_(p.numRows()), cones_(cones) {
    const std::vector<Cones::Block>& socs = cones.socs();
    for (size_t c = 0; c < socs.size(); ++c)
        if (socs[c].size > Cones::kDenseCone) sparseCones_.push_back(c);
    // Unknowns are ordered x, z, then two extra ones per sparse cone: n = 3, m = 10 and one sparse
    // cone give 15.
    dim_ = n_ + m_ + 2 * sparseCones_.size();
    // Which dense cone, or sparse cone, each row of G is in.
    std::vector<int> denseOf(m_, -1), sparseOf(m_, -1);
    for (size_t c = 0; c < socs.size(); ++c)
        if (socs[c].size <= Cones::kDenseCone)
            for (size_t k = 0; k < socs[c].size; ++k) denseOf[socs[c].at + k] = static_cast<int>(c);
    for (size_t t = 0; t < sparseCones_.size(); ++t) {
        const Cones::Block& b = socs[sparseCones_[t]];
        for (size_t k = 0; k < b.size; ++k) sparseOf[b.at + k] = static_cast<int>(t);
    }
    // Column counts: the diagonal, P below it and G for x; for z the rest of
    // its dense block or the two rows of its sparse cone.
    LowerCsc& a = matrix_;
    a.dim = static_cast<int>(dim_);
    // Counts are kept one place to the right, so that the running sum below turns them into column
    // starts; the initial 1 is the diagonal. Column counts 3, 1, 2 give starts 0, 3, 4, 6.
    a.start.assign(dim_ + 1, 1);
    a.start[0] = 0;
    for (size_t k = 0; k < p.pVal.size(); ++k)
        if (p.pRow[k] != p.pCol[k]) ++a.start[std::min(p.pRow[k], p.pCol[k]) + 1];
    for (size_t e = 0; e < p.gIndex.size(); ++e) ++a.start[p.gIndex[e] + 1];
    for (size_t i = 0; i < m_; ++i) {
        if (denseOf[i] >= 0) {
            const Cones::Block& b = socs[denseOf[i]];
            // Only the members after i lie below its diagonal: a cone at row 4 of size 3 adds 2, 1
            // and 0 entries.
            a.start[n_ + i + 1] += static_cast<int>(b.at + b.size - 1 - i);
        }
        if (sparseOf[i] >= 0) a.start[n_ + i + 1] += 2;
    }
    for (size_t c = 0; c < dim_; ++c) a.start[c + 1] += a.start[c];
    a.index.assign(a.start[dim_], 0);
    fixed_.assign(a.start[dim_], 0.0);
    std::vector<int> next(a.start.begin(), a.start.end() - 1);
    diagonal_.resize(dim_);
    auto put = [&](size_t col, size_t row, double value) {
        const int at = next[col]++;
        a.index[at] = static_cast<int>(row);
        fixed_[at] = value;
        return at;
    };
    // Diagonals go in first, zeros included, so every column has a slot for scaling and
    // regularisation even where P has no entry.
    for (size_t c = 0; c < dim_; ++c) diagonal_[c] = put(c, c, 0.0);
    for (size_t k = 0; k < p.pVal.size(); ++k) {
        const int lo = std::min(p.pRow[k], p.pCol[k]), hi = std::max(p.pRow[k], p.pCol[k]);
        if (lo == hi)
            fixed_[diagonal_[lo]] += p.pVal[k];
        else
            put(lo, hi, p.pVal[k]);
    }
    for (size_t i = 0; i < m_; ++i)
        for (int e = p.gStart[i]; e < p.gStart[i + 1]; ++e) put(p.gIndex[e], n_ + i, p.gValue[e]);
    for (size_t c = 0; c < socs.size(); ++c) {
        if (socs[c].size > Cones::kDenseCone) continue;
        const Cones::Block& b = socs[c];
        for (size_t j = 0; j < b.size; ++j) {
            // The slots are recorded column by column, diagonal first; setScaling reads them back
            // with one running counter, so both loops must keep the same order.
            denseSlot_.push_back(diagonal_[n_ + b.at + j]);
            for (size_t i = j + 1; i < b.size; ++i) denseSlot_.push_back(put(n_ + b.at + j, n_ + b.at + i, 0.0));
        }
    }
    for (size_t t = 0; t < sparseCones_.size(); ++t) {
        const Cones::Block& b = socs[sparseCones_[t]];
        const size_t rowV = n_ + m_ + 2 * t, rowU = rowV + 1;
        for (size_t k = 0; k < b.size; ++k) {
            sparseSlot_.push_back(put(n_ + b.at + k, rowV, 0.0));
            sparseSlot_.push_back(put(n_ + b.at + k, rowU, 0.0));
        }
        fixed_[diagonal_[rowV]] = -1.0;
        fixed_[diagonal_[rowU]] = 1.0;
    }
    sign_.assign(dim_, 1);
    for (size_t c = n_; c < n_ + m_; ++c) sign_[c] = -1;
    for (size_t t = 0; t < sparseCones_.size(); ++t) sign_[n_ + m_ + 2 * t] = -1;
    // Gives the values their full size, which setScaling relies on when it copies into them.
    a.value = fixed_;
    ldl_.analyse(a);
    rhs_.resize(dim_);
    residual_.resize(dim_);
}

void KktSystem::setScaling() {
    std::vector<double>& value = matrix_.value;
    // Starting again from the fixed values wipes the last scaling and regularisation, and leaves
    // the equations' diagonal at 0.
    std::copy(fixed_.begin(), fixed_.end(), value.begin());
    const size_t first = cones_.first();
    for (size_t k = 0; k < cones_.orthant(); ++k) value[diagonal_[n_ + first + k]] = -cones_.orthantSquare(k);
    const std::vector<Cones::Block>& socs = cones_.socs();
    size_t slot = 0;
    for (size_t c = 0; c < socs.size(); ++c) {
        if (socs[c].size > Cones::kDenseCone) continue;
        for (size_t j = 0; j < socs[c].size; ++j)
            for (size_t i = j; i < socs[c].size; ++i) value[denseSlot_[slot++]] = -cones_.socSquare(c, i, j);
    }
    slot = 0;
    for (size_t c : sparseCones_) {
        const Cones::Block& b = socs[c];
        u_.resize(b.size);
        v_.resize(b.size);
        double eta2 = 1.0, d0 = 1.0;
        cones_.socSparseSquare(c, eta2, d0, u_.data(), v_.data());
        const double eta = std::sqrt(eta2);
        // Eliminating the v row (pivot -1) adds eta^2 v v' to the block, and the u row (pivot 1)
        // subtracts eta^2 u u'. With eta2 = 4 and d0 = 0.5 the diagonal is -2, then -4 for the
        // rest, and v_[k] = 0.5 is stored as 1.
        for (size_t k = 0; k < b.size; ++k) {
            value[diagonal_[n_ + b.at + k]] = -eta2 * (k == 0 ? d0 : 1.0);
            value[sparseSlot_[slot++]] = eta * v_[k];
            value[sparseSlot_[slot++]] = eta * u_[k];
        }
    }
}

bool KktSystem::factor(const std::function<bool()>& stop) {
    setScaling();
    std::vector<double>& value = matrix_.value;
    for (size_t c = 0; c < dim_; ++c) value[diagonal_[c]] += sign_[c] * kStaticRegularisation;
    const int replaced = ldl_.factor(matrix_, sign_, kPivotFloor, kDynamicPivot, stop);
    // Taken off again, also after a stop, because solve measures its residuals against this
    // matrix.
    for (size_t c = 0; c < dim_; ++c) value[diagonal_[c]] -= sign_[c] * kStaticRegularisation;
    return replaced >= 0;
}

void KktSystem::solve(std::vector<double>& b) {
    std::fill(rhs_.begin(), rhs_.end(), 0.0);
    // The extra unknowns of the sparse cones have right-hand side 0, and their values are dropped
    // at the end.
    std::copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n_ + m_), rhs_.begin());
    std::vector<double>& x = solution_;
    x = rhs_;
    ldl_.solve(x);
    const double scale = 1.0 + normInf(rhs_);
    double last = std::numeric_limits<double>::infinity();
    for (int it = 0; it < 10; ++it) {
        std::copy(rhs_.begin(), rhs_.end(), residual_.begin());
        for (double& r : residual_) r = -r;
        matrix_.multiplyAdd(x.data(), residual_.data());  // A x - rhs
        const double err = normInf(residual_);
            // Ends when the residual is at rounding level or has not more than halved: after 1e-6,
            // a residual of 6e-7 stops and 4e-7 goes on. The first pass can end only by the first
            // test, as `last` is still infinite.
            if (err <= 1e-13 * scale || err >= last / 2.0) break;
        last = err;
        ldl_.solve(residual_);
        for (size_t k = 0; k < dim_; ++k) x[k] -= residual_[k];
    }
    std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n_ + m_), b.begin());
}

}  // namespace vdl
