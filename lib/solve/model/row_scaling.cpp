/*
 * Measures how far apart the coefficient magnitudes lie, in each linear row and over the whole
 * matrix, and logs what exceeds the limits. One pass fills a Span per row and merges its extremes
 * into the matrix's Span, so the matrix verdict comes after the loop.
 */
#include "solve/model/row_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "solve/proof/solution_check.h"
#include "solve/solve.h"

namespace vdl {
namespace {

constexpr double kRowSpan = 1e6;
constexpr double kMatrixSpan = 1e9;
// Rows named in full; the rest are counted.
constexpr size_t kRowsNamed = 3;

// The smallest and largest magnitude among nonzero coefficients.
struct Span {
    // These start values mark an empty span: most stays 0 until a nonzero is taken, and ratio()
    // then gives 1, so an empty row is not reported.
    double least = INFINITY, most = 0.0;
    void take(double a) {
        const double m = std::fabs(a);
        if (m == 0.0) return;
        least = std::min(least, m);
        most = std::max(most, m);
    }
    double ratio() const { return most > 0.0 ? most / least : 1.0; }
    std::string text() const {
        char line[96];
        std::snprintf(line, sizeof line, "coefficients from %g to %g (span %.3g)", least, most, ratio());
        return line;
    }
};

}  // namespace

void warnBadScaling(VDLmodel* model) {
    const ModelState& s = *model->state;
    const Rows& r = s.rows;
    Span matrix;
    size_t wide = 0;
    for (size_t i = 0; i < s.kind(ElemKind::Constr).count; ++i) {
        Span row;
        for (size_t k = r.beg[i]; k < r.beg[i + 1]; ++k) row.take(r.val[k]);
        // An empty row's least is still INFINITY, and taking it would make the matrix span
        // infinite.
        if (row.most > 0.0) {
            matrix.take(row.least);
            matrix.take(row.most);
        }
        if (row.ratio() <= kRowSpan) continue;
        // The count goes on past the named rows: with 5 wide rows, three are named and the line
        // after the loop reports 2 more.
        if (++wide <= kRowsNamed)
            logModel(model, "Warning: row " + elementLabel(r.name[i].view(), "R", i) + " has " + row.text() +
                                ": the model is badly scaled");
    }
    if (wide > kRowsNamed) {
        char line[128];
        std::snprintf(line, sizeof line, "Warning: and %zu more rows have coefficients that span more than %g",
                      wide - kRowsNamed, kRowSpan);
        logModel(model, line);
    }
    // This can fire with no wide row: rows spanning 1e-6 to 0.1 and 1 to 1e5 are each within 1e6,
    // but together span 1e11.
    if (matrix.ratio() > kMatrixSpan)
        logModel(model, "Warning: the matrix has " + matrix.text() + ": the model is badly scaled");
}

}  // namespace vdl
