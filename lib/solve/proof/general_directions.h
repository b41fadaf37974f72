// The directions along which the general constraints an engine takes in its
// own kinds (MAX, MIN, ABS, the norms, INDICATOR) keep holding, for the ray
// LP (ray_lp.cpp): a result follows its arguments linearly along a ray only
// with the arguments' choice settled, the one active argument of a MAX (an
// argument and the result moving by the same d, the others no faster), the
// sign of each argument of an absolute value or 1-norm, the line through
// the origin a 2-norm's arguments move on; and of an SOS set, the members
// that may be nonzero together (one, or two adjacent ones).
//
// From a point x (a feasible point of the model) the choice is the one x
// makes, a tie left to a hint (a direction of an earlier, looser LP): along
// x + t d the constraint then holds for every t >= 0.  Without a point the
// choice is the hint's alone: the constraint holds far enough along d from
// any point, which pointAlong() moves a point to.  The looser LP (`outer`)
// leaves a tie open and is only a relaxation: its direction is a hint.
#pragma once
#include <vector>

#include "solve/model/solver_lp.h"

namespace vdl {

// Where the rows go: the ray LP as it is built.
class DirectionRows {
public:
    virtual int addColumn(double lower, double upper) = 0;
    virtual int addRow(double lower, double upper) = 0;
    virtual void add(int row, int col, double value) = 0;

protected:
    ~DirectionRows() = default;
};

struct GeneralDirections {
    const std::vector<double>* x = nullptr;     // the point the ray starts from (the user's columns)
    const std::vector<double>* hint = nullptr;  // a direction over the solver model's columns
    bool outer = false;                         // ties left open: a relaxation
    const std::vector<bool>* closed = nullptr;  // columns not chosen again: SOS members, active terms (tried before)
};

// Whether the columns of `g` may move along a ray (else they keep direction 0).
bool movesAlongRay(const GenConstr& g);

// Whether an SOS set or a general constraint of `lp` that moves along a
// ray has a column without a finite bound, so that a ray may move it.
bool generalsMove(const SolverLp& lp);

// Rows over the directions (the first columns of `rows`, one per column of
// `lp`) that keep each of lp's SOS sets and general constraints that move
// along a ray.
void addGeneralDirections(DirectionRows& rows, const SolverLp& lp, const GeneralDirections& how);

// Closes (in `closed`, one entry per column of `lp`) the window `how`
// chooses in each SOS set where its hint moves that window and another
// open window is left, and the column of the active term it chooses in
// each MAX, MIN, absolute value and infinity norm where an active term of
// another column is left, so that the next choice is another; false where
// nothing has another to offer.
bool closeChosenWindows(const SolverLp& lp, const GeneralDirections& how, std::vector<bool>& closed);

// Fixes at 0 the members of each SOS set of `lp` outside the window the
// direction `hint` moves (so that a point of the result lies where the
// hint's choices are the point's).
void holdOutsideWindows(SolverLp& lp, const std::vector<double>& hint);

// x + t d over the user's columns (the first x.size()), integer columns
// rounded, with each general constraint's result computed anew from its
// arguments and the members of an SOS set that d leaves alone set to 0
// where d moves others (for SOS2, but for the larger neighbour of a single
// moving member): a point far along d from which d's choices are x's.
std::vector<double> pointAlong(const SolverLp& lp, const std::vector<double>& x, const std::vector<double>& d,
                               double t);

}  // namespace vdl
