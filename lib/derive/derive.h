// Models derived from a model (relaxed, fixed, presolved, dual, ...) and the
// feasibility relaxation: the pieces they share.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "store/model.h"

namespace vdl {

// The model as of its last update, as a state of its own: pending changes,
// results, solve state and environments are left out.
ModelState committedCopy(const ModelState& s);

// Append one column or row straight to a state's arrays; the next
// applyUpdate counts them.  Row entries of one column are summed and zeros
// dropped.  The column's index is returned.
int appendColumn(ModelState& s, double lb, double ub, double obj, char vtype, Name name);
void appendRow(ModelState& s, const std::vector<int>& ind, const std::vector<double>& val, char sense, double rhs,
               Name name);

// The element's name, or prefix and index when it has none.
std::string nameOr(const NameList& names, size_t i, const char* prefix);

// No objective at all: linear, quadratic, piecewise-linear terms and the
// further objectives of a multi-objective model go.
void clearObjectives(ModelState& s);

// Removes the stored values of the named attributes.
void eraseExtras(ModelState& s, std::initializer_list<const char*> names);

inline bool finiteBound(double v) { return v > -kInfinity && v < kInfinity; }

// Copies the model's last error to the environment the model was made on;
// returns rc.
int reportDerived(VDLmodel* model, int rc);

// The frame of every call that derives a new model: checks, runs
// build(model, state) to fill an empty state, updates it and hands it out as
// a new model with its own copy of the model's environment.  Failures are
// recorded on the model and on the environment it was made on.
using DeriveFn = std::function<int(VDLmodel*, ModelState&)>;
int deriveModel(VDLmodel* model, VDLmodel** out, const DeriveFn& build);

}  // namespace vdl
