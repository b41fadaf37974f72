// Columns of the conic form that an equation defines, taken out before the
// interior-point method runs: a column without a quadratic term that is in
// one equation and at most one other row (of the orthant or a cone), as the
// members y = L'x of a cone written over columns of their own are, is
// replaced in that other row and in the objective by what its equation
// gives it.  The KKT system loses a row and a column per such column.  The
// solution of the smaller form expands exactly to one of the given form:
// each defined column's value from its equation, each equation's dual from
// its column's stationarity, so that the certificate reads the given form.
#pragma once
#include <vector>

#include "solve/conic/form.h"
#include "solve/conic/ipm.h"

namespace vdl {

struct DefinedColumns {
    struct Definition {
        int column, equation, other;  // rows of G; other -1 for none
    };
    std::vector<Definition> defined;
    std::vector<int> keptColumn;  // the given form's column in the smaller one, -1 when defined
    std::vector<int> keptRow;     // the same for rows, -1 for a defining equation
};

// The smaller form of p into `reduced`; false (reduced left alone) when no
// column is defined by an equation.
bool substituteDefinedColumns(const ConicProblem& p, ConicProblem& reduced, DefinedColumns& d);

// A solution of the smaller form made one of p.
void expandSolution(const ConicProblem& p, const DefinedColumns& d, ConicSolution& sol);

}  // namespace vdl
