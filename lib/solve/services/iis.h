// The IIS search's shared pieces: the result over every element kind, the
// IIS...Force settings, and the progress events of a deletion filter.
#pragma once
#include <vector>

#include "solve/solve.h"

namespace vdl {

// 1 for each member of the subsystem, per element kind.
struct IisResult {
    explicit IisResult(const ModelState& s);
    std::vector<double> lb, ub, constr, qconstr, sos, genconstr;
    bool minimal = true;
};

// What a variable's dropped bound becomes: `none` (an infinite side), or
// for a binary the side of its [0, 1], which belongs to its type.  A
// semi-continuous variable's lower bound belongs to its type and is never
// dropped.
inline double droppedBound(char vtype, double none) { return vtype != 'B' ? none : none < 0.0 ? 0.0 : 1.0; }
inline bool lowerIsMember(char vtype, double lb) {
    return lb > droppedBound(vtype, -kInfinity) && vtype != 'S' && vtype != 'N';
}

// The force setting of an element: -1 automatic, 0 excluded, 1 included.
int iisForce(const ModelState& s, ElemKind k, const char* attr, size_t index);
bool anyIisForce(const ModelState& s);

// An IIS event of a deletion filter: members confirmed so far and members
// still open, rows (of any kind) and bounds apart.
struct IisProgress {
    size_t rowsConfirmed = 0, rowsOpen = 0, boundsConfirmed = 0, boundsOpen = 0;
};
void reportIisProgress(VDLmodel* model, const IisProgress& p);

// The deletion filter over every element kind (linear, quadratic, SOS and
// general constraints, and bounds), each question "is the rest infeasible?"
// answered by a solve of the model without the dropped members on whichever
// engine takes it (iis_elements.cpp).
int elementIis(VDLmodel* model, IisResult& r);

}  // namespace vdl
