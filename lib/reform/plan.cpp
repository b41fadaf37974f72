// Which reformulation each element of the updated model gets, in model order:
// general constraints, SOS constraints, semi-continuous ranges below 0, then
// piecewise-linear objective terms.
#include <algorithm>
#include <string>

#include "store/errors.h"
#include "store/genconstr.h"
#include "reform/solver_model.h"

namespace vdl {
namespace {

int reformGenConstr(SolverModel& sm, const GenConstr& g) {
    // Comes before the dispatch because the reformulations use the constraint's variables as
    // column indices.
    if (lostVariable(g))
        return sm.refuse(VDL_ERROR_NOT_SUPPORTED, "lost a variable it was defined by and cannot be solved");
    switch (g.type) {
        case kGenMax:
        case kGenMin: return reformMinMax(sm, g);
        case kGenAbs: return reformAbs(sm, g);
        case kGenAnd:
        case kGenOr: return reformAndOr(sm, g);
        case kGenNorm: return reformNorm(sm, g);
        case kGenIndicator: return reformIndicator(sm, g);
        case kGenPwl:
        case kGenPoly:
        case kGenExp:
        case kGenExpA:
        case kGenLog:
        case kGenLogA:
        case kGenPow:
        case kGenSin:
        case kGenCos:
        case kGenTan:
        case kGenLogistic: return reformOneArgument(sm, g);
        default: return sm.refuse(VDL_ERROR_NOT_SUPPORTED, "is of a kind the HiGHS engine does not support");
    }
}

}  // namespace

// Names the constraint for messages and the log: by its quoted name, or by its position in the
// model when it has none.
std::string genConstrSubject(const GenConstr& g, size_t index) {
    const char* kind = genKindName(g.type);
    std::string s = "General constraint ";
    s += g.name.empty() ? std::to_string(index) : "'" + g.name + "'";
    s += " (";
    // The kind name may be null, which must not be appended to a string.
    s += kind ? kind : "unknown kind";
    s += ")";
    return s;
}

// The direction in which the piecewise-linear objective counts: 1, -1 or 0. With several
// objectives the weight of the first one decides too: sense 1 with weight -2 gives -1, and weight
// 0 gives 0.
int pwlSign(const ModelState& s) {
    const int sense = s.modelSense == -1 ? -1 : 1;
    if (s.objectives.size() <= 1) return sense;
    const double w = s.objectives[0].weight;
    return w > 0 ? sense : w < 0 ? -sense : 0;
}

// Stops at the first non-zero code and returns it; rows and columns added up to then are not taken
// back here. The subject is set before each reformulation so that refusals and log lines name the
// right element.
int reformulate(SolverModel& sm, int pwlSign) {
    const ModelState& s = sm.state;
    for (size_t k = 0; k < s.kind(ElemKind::GenConstr).count; ++k) {
        // An unset predicate means that no general constraint is taken natively, so each one is
        // reformulated.
        if (sm.native.genconstr && sm.native.genconstr(s.genconstrs[k])) continue;
        sm.setSubject(genConstrSubject(s.genconstrs[k], k));
        if (int rc = reformGenConstr(sm, s.genconstrs[k])) return rc;
    }
    for (size_t k = 0; k < s.kind(ElemKind::Sos).count; ++k) {
        if (takesSosNatively(sm.native, s, s.sos[k])) continue;
        sm.setSubject("SOS constraint " + std::to_string(k));
        if (int rc = reformSos(sm, s.sos[k])) return rc;
    }
    // Native support for semi-continuous variables skips this loop altogether.
    for (size_t j = 0; j < sm.userCols && !sm.native.semiContinuous; ++j) {
        if (!semiBelowZero(s, j)) continue;
        sm.setSubject("The semi-continuous variable " + sm.varLabel(static_cast<int>(j)));
        if (int rc = reformSemiBelowZero(sm, static_cast<int>(j))) return rc;
    }
    // pwlobj may be shorter than the list of columns; variables beyond its end have no such term.
    const size_t n = std::min(s.pwlobj.size(), sm.userCols);
    for (size_t j = 0; j < n; ++j) {
        if (s.pwlobj[j].empty()) continue;
        sm.setSubject("The piecewise-linear objective of variable " + sm.varLabel(static_cast<int>(j)));
        if (int rc = reformPwlObjective(sm, static_cast<int>(j), s.pwlobj[j], pwlSign)) return rc;
    }
    return 0;
}

}  // namespace vdl
