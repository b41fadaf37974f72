// How each general-constraint kind (genconstr_kinds.h) lays out its data in
// the one GenConstr record (model.h), for the adders, the readers, the files
// and the solving code:
//
//   MAX, MIN    resvar, vars = operands, params = {constant}
//   ABS         resvar, vars = {argvar}
//   AND, OR     resvar, vars = operands
//   NORM        resvar, vars = operands, params = {which}
//   INDICATOR   resvar = binvar, vars/coeffs = the row, sense,
//               params = {rhs, binval}
//   PWL, POLY, EXP .. LOGISTIC   see store/genconstr_func.h
//
// Deleting a variable renumbers or drops it in `resvar` and `vars`; a
// constraint whose resultant, argument or indicator variable was deleted
// keeps its place (the numbering of general constraints must not change) but
// no longer states anything readable: see lostVariable.
#pragma once
#include "store/genconstr_kinds.h"
#include "store/model.h"

namespace vdl {

inline double genConstant(const GenConstr& g) { return g.params[0]; }  // MAX, MIN
inline double normWhich(const GenConstr& g) { return g.params[0]; }    // NORM
inline double indicatorRhs(const GenConstr& g) { return g.params[0]; }
inline int indicatorValue(const GenConstr& g) { return static_cast<int>(g.params[1]); }

// ABS and the kinds from PWL on have exactly one argument variable.
inline bool lostVariable(const GenConstr& g) {
    return g.resvar < 0 || ((g.type == kGenAbs || g.type >= kGenPwl) && g.vars.empty());
}

// The operands as a solve states them: MAX, MIN, AND, OR and the maximum
// norm take each variable once (repeating one does not change their value),
// in the order of first appearance; other kinds' variables as they are.
std::vector<int> mergedOperands(const GenConstr& g);

// The kind's name as the files write it, "unknown" for none.
const char* kindName(int type);
// The updated general constraint `id` of kind `type` with all its variables
// (the readers' lookup); 0 or a code recorded on the model.
int findUpdated(VDLmodel* model, int id, int type, const GenConstr** out);

// Writes an output the caller asked for.
template <typename T>
void put(T* out, T value) {
    if (out) *out = value;
}

}  // namespace vdl
