/*
 * Classifies the updated model by scanning its column types and objective terms and testing
 * element counts; the pending tail is left out.
 */
#include "store/model_shape.h"

#include <algorithm>

namespace vdl {

ModelShape shapeOf(const ModelState& s) {
    const size_t n = s.kind(ElemKind::Var).count;
    const auto types = s.cols.vtype.begin();
    ModelShape shape;
    shape.discreteColumns = std::any_of(types, types + static_cast<std::ptrdiff_t>(n), [](char t) { return t != 'C'; });
    // Types 'S' and 'N' also differ from 'C', so semiColumns implies discreteColumns.
    shape.semiColumns =
        std::any_of(types, types + static_cast<std::ptrdiff_t>(n), [](char t) { return t == 'S' || t == 'N'; });
    shape.logical = s.kind(ElemKind::Sos).count > 0 || s.kind(ElemKind::GenConstr).count > 0;
    // pwlobj may be shorter than the columns: with 5 columns and 2 entries, just 2 are scanned.
    const auto pwl = s.pwlobj.begin();
    shape.pwlObjective = std::any_of(pwl, pwl + static_cast<std::ptrdiff_t>(std::min(n, s.pwlobj.size())),
                                     [](const PwlObj& p) { return !p.empty(); });
    shape.quadraticObjective = s.qobj.size() > 0;
    shape.quadraticRows = s.kind(ElemKind::QConstr).count > 0;
    shape.multipleObjectives = s.objectives.size() > 1;
    return shape;
}

}  // namespace vdl
