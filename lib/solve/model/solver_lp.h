// The model an engine solves, in our own terms: what the translation of the
// updated model (with the reformulations of what the engine has no form
// for) hands to an engine.  No engine's header is needed to read or write
// it; each engine converts it at its own edge (HiGHS) or reads it as it is
// (SCIP).  The user's columns and rows come first, in their order, so that
// results are mapped back by taking the leading entries.
#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

#include "store/model.h"

namespace vdl {

enum class ColumnType : char { Continuous, Integer, SemiContinuous, SemiInteger };

// HiGHS and SCIP take bounds and sides from 1e20 on as infinite, a common
// way of writing "none".  Every road takes them so: the translation writes
// them as the library's infinity (solverBound), so that the engines, our
// own interior-point method, the claim checks and the certificates solve
// one model.  The user's attributes keep the values given.
inline constexpr double kSolverInfinity = 1e20;
inline bool beyondSolverInfinity(double v) { return std::fabs(v) >= kSolverInfinity; }
inline double solverBound(double v) { return beyondSolverInfinity(v) ? std::copysign(kInfinity, v) : v; }

struct SolverLp {
    int sense = 1;  // 1 minimise, -1 maximise
    double offset = 0.0;
    // Per column; infinite bounds and sides are the library's infinity (1e100).
    std::vector<double> cost, colLower, colUpper;
    std::vector<ColumnType> type;  // empty when every column is continuous
    std::vector<double> rowLower, rowUpper;
    // The matrix column-wise.  Within each column the row indices ascend:
    // every writer keeps that, and the warm re-solve's diff relies on it.
    std::vector<int> start{0}, index;
    std::vector<double> value;
    // The quadratic objective x'Qx as terms over pairs i <= j, each pair
    // once and none zero (the engines that take such an objective only).
    QuadTerms quadratic;
    // What the engine takes in its own constraint kinds, over the same
    // columns: quadratic rows, SOS constraints, and the general constraints
    // it takes natively with their numbers in the user's model (for names in
    // refusals).
    std::vector<QConstr> quadraticRows;
    std::vector<Sos> sos;
    struct NativeGenConstr {
        size_t index;
        GenConstr constraint;
    };
    std::vector<NativeGenConstr> genConstrs;

    size_t numCols() const { return cost.size(); }
    size_t numRows() const { return rowLower.size(); }
    size_t numNonzeros() const { return index.size(); }
    ColumnType typeOf(size_t j) const { return type.empty() ? ColumnType::Continuous : type[j]; }
    bool discrete() const;
};

// The linear objective, its offset and the quadratic terms at x (a value
// for each column).
double objectiveAt(const SolverLp& lp, const std::vector<double>& x);

// The matrix row by row: column indices (ascending) and values.
struct RowWise {
    std::vector<std::vector<int>> ind;
    std::vector<std::vector<double>> val;
};
RowWise rowWise(const SolverLp& lp);

// Adds the row lo <= coeffs'x <= hi (coeffs: per column, zeros left out)
// after the others.
void appendRow(SolverLp& lp, const std::vector<double>& coeffs, double lo, double hi);

// A row lo <= sum_k val[k] x[ind[k]] <= hi (each column once).
struct AddedRow {
    std::vector<int> ind;
    std::vector<double> val;
    double lo, hi;
};
// Adds `rows` after the others, in one pass over the matrix.
void appendRows(SolverLp& lp, const std::vector<AddedRow>& rows);

// The same model with every discrete column fixed at its value in x (a
// semi-continuous column at 0 when x puts it there, else within its range),
// all columns then continuous.
SolverLp withDiscreteFixed(const SolverLp& lp, const std::vector<double>& x, double feasTol);

// The same model with each quadratic row's terms over fixed columns (lower
// bound equal to upper) folded into its linear part and its side: a row
// that is not convex only through columns held at a point's values (integer
// columns fixed by withDiscreteFixed) becomes convex, or linear, over the
// columns left, and so has a conic form.
SolverLp withFixedColumnsFolded(const SolverLp& lp);

// The same model with the members of its SOS sets and the columns of its
// general constraints fixed at their values in x, the sets and constraints
// dropped: they hold at x (a checked point), so they hold wherever those
// columns keep x's values.  An indicator holds its binary alone, its row
// added as a linear row where x turns it on.  False (lp unchanged) where
// such a value is past the solver's infinity, which no bound can hold.
bool fixLogicalColumns(SolverLp& lp, const std::vector<double>& x);

// The same model over the user's columns alone (the first x.size(), x a
// checked point of theirs): each row, quadratic row, SOS set and general
// constraint that has an auxiliary column of a reformulation dropped (a
// row left free), with the user's columns in it fixed at x, where the
// element it writes holds.  The auxiliary columns' linear costs are dropped
// with them: the rows that tie them tie no column that moves, so the
// auxiliaries may keep one completion of x and their cost stays constant.
// False (lp unchanged) where the quadratic objective has an auxiliary
// column, or a value to fix is past the solver's infinity.
bool dropAuxiliaries(SolverLp& lp, const std::vector<double>& x);

}  // namespace vdl
