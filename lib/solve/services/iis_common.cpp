// What both IIS searches share: the result arrays, the force settings and
// the progress events.
#include "solve/run/callback.h"
#include "solve/services/iis.h"
#include "store/attrs.h"

namespace vdl {
namespace {

struct ForceAttr {
    ElemKind kind;
    const char* name;
};
// Var appears twice because a variable's two bounds are forced separately.
const ForceAttr kForceAttrs[] = {{ElemKind::Constr, "IISConstrForce"}, {ElemKind::Var, "IISLBForce"},
                                 {ElemKind::Var, "IISUBForce"},        {ElemKind::QConstr, "IISQConstrForce"},
                                 {ElemKind::Sos, "IISSOSForce"},       {ElemKind::GenConstr, "IISGenConstrForce"}};

}  // namespace

// Every flag starts at zero, one per element, so a search marks a member by writing 1.0 at its
// index.
IisResult::IisResult(const ModelState& s)
    : lb(s.kind(ElemKind::Var).count, 0.0),
      ub(s.kind(ElemKind::Var).count, 0.0),
      constr(s.kind(ElemKind::Constr).count, 0.0),
      qconstr(s.kind(ElemKind::QConstr).count, 0.0),
      sos(s.kind(ElemKind::Sos).count, 0.0),
      genconstr(s.kind(ElemKind::GenConstr).count, 0.0) {}

int iisForce(const ModelState& s, ElemKind k, const char* attr, size_t index) {
    const auto& extras = s.kind(k).extras;
    auto it = extras.find(attrId(attr));
    // No stored array, or one too short for this index, reads as -1, automatic.
    if (it == extras.end() || index >= it->second.num.size()) return -1;
    return static_cast<int>(it->second.num[index]);
}

// One setting other than -1 makes linearIis take an LP to the deletion filter instead of HiGHS's
// own search.
bool anyIisForce(const ModelState& s) {
    for (const ForceAttr& a : kForceAttrs) {
        const auto& extras = s.kind(a.kind).extras;
        auto it = extras.find(attrId(a.name));
        if (it == extras.end()) continue;
        // Entries past the element count are ignored, and elements past the array's end count as
        // automatic.
        for (size_t i = 0; i < it->second.num.size() && i < s.kind(a.kind).count; ++i)
            if (it->second.num[i] != -1.0) return true;
    }
    return false;
}

void reportIisProgress(VDLmodel* model, const IisProgress& p) {
    SolveState& st = solveState(model);
    if (!st.callback) return;
    CallbackData& cb = *st.cbdata;
    cb.values.clear();
    cb.values[kIISConstrMin] = static_cast<double>(p.rowsConfirmed);
    // Open members may all prove needed: 3 confirmed and 5 open give minimum 3, maximum 8.
    cb.values[kIISConstrMax] = static_cast<double>(p.rowsConfirmed + p.rowsOpen);
    cb.values[kIISConstrGuess] = cb.values[kIISConstrMax];
    cb.values[kIISBoundMin] = static_cast<double>(p.boundsConfirmed);
    cb.values[kIISBoundMax] = static_cast<double>(p.boundsConfirmed + p.boundsOpen);
    cb.values[kIISBoundGuess] = cb.values[kIISBoundMax];
    // Both deletion filters test this flag before each member; once set, they mark the untested
    // ones and clear minimal.
    if (deliverEvent(model, cb, kIIS) != 0) st.terminate.store(true);
}

}  // namespace vdl
