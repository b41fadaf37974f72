// The one check of a general-constraint record's layout (genconstr.h), made
// wherever a record enters a model: by the adders and by both model-file
// readers.  A record that passes has the counts of variables, coefficients
// and parameters its kind needs, legal values in them and columns in range,
// so the readers, the file writers and the reformulations index it without
// further checks.
#pragma once
#include <cstddef>
#include <string>

#include "store/model.h"

namespace vdl {

// Empty when `g` is well formed over `numCols` columns; otherwise what is
// wrong with it, to follow the record and its kind, e.g. "takes exactly 1
// operand, not 2".
std::string genConstrShapeFault(const GenConstr& g, size_t numCols);

}  // namespace vdl
