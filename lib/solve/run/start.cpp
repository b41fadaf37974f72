// The MIP start both engines take: the Start attribute's values, where given.
#include <algorithm>

#include "solve/solve.h"
#include "store/attrs.h"

namespace vdl {

MipStart mipStart(const ModelState& s) {
    MipStart start;
    const auto& extras = s.kind(ElemKind::Var).extras;
    auto it = extras.find(attrId("Start"));
    if (it == extras.end()) return start;
    const size_t n = std::min(it->second.num.size(), s.kind(ElemKind::Var).count);
    for (size_t j = 0; j < n; ++j) {
        if (it->second.num[j] >= kUndefined) continue;
        start.index.push_back(static_cast<int>(j));
        start.value.push_back(it->second.num[j]);
    }
    return start;
}

}  // namespace vdl
