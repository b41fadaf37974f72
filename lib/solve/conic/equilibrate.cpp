/*
 * Balances a conic problem in place. Each pass measures the largest entry of every column and row,
 * then divides by the square roots of those sizes, so P and G change pass by pass while c and h
 * wait for the final factors. The objective's scalar comes last, because it is measured on data
 * already scaled. The accumulated factors are returned for mapping a point back.
 */
#include "solve/conic/equilibrate.h"

#include <algorithm>
#include <cmath>

namespace vdl {
namespace {

constexpr int kPasses = 10;
// Each factor stays within [1 / kLimit, kLimit].
constexpr double kLimit = 1e4;

double within(double v) { return std::min(kLimit, std::max(1.0 / kLimit, v)); }

}  // namespace

Equilibration equilibrate(ConicProblem& p) {
    const size_t n = p.n, m = p.numRows();
    Equilibration eq;
    eq.d.assign(n, 1.0);
    eq.e.assign(m, 1.0);
    std::vector<double> col(n), row(m), stepD(n), stepE(m);
    const size_t socStart = p.zero + p.nonneg;
    for (int pass = 0; pass < kPasses; ++pass) {
        std::fill(col.begin(), col.end(), 0.0);
        std::fill(row.begin(), row.end(), 0.0);
        for (size_t k = 0; k < p.pVal.size(); ++k) {
            const double v = std::fabs(p.pVal[k]);
            // P holds one triangle, so an entry counts for both columns it couples.
            col[p.pRow[k]] = std::max(col[p.pRow[k]], v);
            col[p.pCol[k]] = std::max(col[p.pCol[k]], v);
        }
        for (size_t i = 0; i < m; ++i)
            for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k) {
                const double v = std::fabs(p.gValue[k]);
                col[p.gIndex[k]] = std::max(col[p.gIndex[k]], v);
                row[i] = std::max(row[i], v);
            }
        size_t at = socStart;
        for (int size : p.socs) {
            const double v = *std::max_element(row.begin() + at, row.begin() + at + size);
            std::fill(row.begin() + at, row.begin() + at + size, v);
            at += size;
        }
        double worst = 0.0;
        for (size_t j = 0; j < n; ++j) {
            // The limit is on the accumulated factor, so the step is what the clamped total
            // leaves: with d = 5000 and a column maximum of 0.01, 50000 is cut to 1e4 and the step
            // is 2, not 10. An empty column keeps its factor, which avoids a division by 0.
            stepD[j] = col[j] > 0.0 ? within(eq.d[j] / std::sqrt(col[j])) / eq.d[j] : 1.0;
            if (col[j] > 0.0) worst = std::max(worst, std::fabs(1.0 - col[j]));
        }
        for (size_t i = 0; i < m; ++i) {
            stepE[i] = row[i] > 0.0 ? within(eq.e[i] / std::sqrt(row[i])) / eq.e[i] : 1.0;
            if (row[i] > 0.0) worst = std::max(worst, std::fabs(1.0 - row[i]));
        }
        // Tested before the steps are applied, so that on leaving here the entries and the
        // accumulated factors still belong together.
        if (worst < 1e-2) break;
        for (size_t k = 0; k < p.pVal.size(); ++k) p.pVal[k] *= stepD[p.pRow[k]] * stepD[p.pCol[k]];
        for (size_t i = 0; i < m; ++i)
            for (int k = p.gStart[i]; k < p.gStart[i + 1]; ++k) p.gValue[k] *= stepE[i] * stepD[p.gIndex[k]];
        for (size_t j = 0; j < n; ++j) eq.d[j] *= stepD[j];
        for (size_t i = 0; i < m; ++i) eq.e[i] *= stepE[i];
    }
    for (size_t j = 0; j < n; ++j) p.c[j] *= eq.d[j];
    for (size_t i = 0; i < m; ++i) p.h[i] *= eq.e[i];
    // The cost: its gradient and P's columns near 1 on average.
    std::fill(col.begin(), col.end(), 0.0);
    for (size_t k = 0; k < p.pVal.size(); ++k) {
        const double v = std::fabs(p.pVal[k]);
        col[p.pRow[k]] = std::max(col[p.pRow[k]], v);
        col[p.pCol[k]] = std::max(col[p.pCol[k]], v);
    }
    double mean = 0.0, cMax = 0.0;
    for (size_t j = 0; j < n; ++j) {
        mean += col[j] / static_cast<double>(std::max<size_t>(n, 1));
        cMax = std::max(cMax, std::fabs(p.c[j]));
    }
    const double size = std::max(mean, cMax);
    // A zero objective keeps the factor 1.
    eq.cost = size > 0.0 ? within(1.0 / size) : 1.0;
    for (double& v : p.pVal) v *= eq.cost;
    for (double& v : p.c) v *= eq.cost;
    return eq;
}

}  // namespace vdl
