// Piecewise-linear, polynomial and function constraints: the checked adders,
// the readers of the updated ones, and the options text of the
// approximation (layout and syntax in genconstr_func.h).
#include "store/genconstr_func.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "store/build.h"
#include "store/env.h"
#include "store/errors.h"
#include "store/genconstr.h"
#include "store/genconstr_shape.h"
#include "store/params.h"

namespace vdl {

// Turns caller arguments into checked general-constraint records and reads stored ones back. An
// add call goes through the model and array checks, builds a record, and reaches one shared append
// step that tests indices, layout and options text before the model's pending list changes. A read
// call zeroes its outputs, looks up the updated constraint and checks the record's layout again
// before indexing it. The options parser works on a settings struct that the caller supplies, so
// the same code can validate text or override the model's parameters. The kind tests rely on the
// enum keeping PWL to LOGISTIC contiguous.
bool isOneArgumentKind(int type) { return type >= kGenPwl && type <= kGenLogistic; }

bool hasConstantA(int type) { return type == kGenExpA || type == kGenLogA || type == kGenPow; }

// Checks the count before anything is indexed and finiteness before order or base, since
// comparisons with NaN are false and would let it through. Callers put their own subject in front
// of the returned text.
const char* oneArgumentFault(const GenConstr& g) {
    if (g.vars.size() != 1) return "needs exactly one argument variable";
    const size_t n = g.params.size();
    switch (g.type) {
        case kGenPwl: {
            // Two breakpoints make four numbers, the least allowed; an odd count can't be split
            // into x and y halves.
            if (n < 4 || n % 2 != 0) return "needs at least two breakpoints, each with an x and a y value";
            for (size_t k = 0; k < n; ++k)
                if (!std::isfinite(g.params[k])) return "has a breakpoint that is not finite";
            // Only the first half holds x values. Equal neighbours pass, so x = 0, 1, 1 is
            // accepted while 0, 2, 1 is not.
            for (size_t k = 1; k < n / 2; ++k)
                if (g.params[k] < g.params[k - 1]) return "has breakpoints whose x values decrease";
            return nullptr;
        }
        case kGenPoly:
            if (n == 0) return "needs at least one polynomial coefficient";
            for (double c : g.params)
                if (!std::isfinite(c)) return "has a polynomial coefficient that is not finite";
            return nullptr;
        default:
            // Settles the count first, so the tests of params[0] below run only for kinds that
            // have it. EXP with one parameter fails here, as does EXPA with none.
            if (n != (hasConstantA(g.type) ? 1u : 0u)) return "has a wrong number of parameters";
            if (n == 1 && !std::isfinite(g.params[0])) return "has a constant that is not finite";
            if (g.type == kGenExpA && g.params[0] <= 0.0) return "needs a base greater than 0";
            // Base 1 is excluded because its logarithm is 0 and log base a divides by it.
            if (g.type == kGenLogA && (g.params[0] <= 0.0 || g.params[0] == 1.0))
                return "needs a base greater than 0 and other than 1";
            return nullptr;
    }
}

// Expects a record that passed oneArgumentFault, so both halves have equal length: params {0, 1,
// 3, 0, 2, 2} gives x = {0, 1, 3} and y = {0, 2, 2}.
PwlObj pwlBreakpoints(const GenConstr& g) {
    const auto half = static_cast<std::ptrdiff_t>(g.params.size() / 2);
    PwlObj f;
    f.x.assign(g.params.begin(), g.params.begin() + half);
    f.y.assign(g.params.begin() + half, g.params.end());
    return f;
}

// Gives the starting values; applying a constraint's options text to the result then replaces just
// the settings it names.
FuncSettings modelFuncSettings(const VDLenv* env) {
    FuncSettings s;
    s.pieces = intParam(env, ParamId::FuncPieces);
    s.length = dblParam(env, ParamId::FuncPieceLength);
    s.error = dblParam(env, ParamId::FuncPieceError);
    s.ratio = dblParam(env, ParamId::FuncPieceRatio);
    return s;
}

namespace {

bool sameName(std::string_view a, const char* b) {
    size_t k = 0;
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    for (; k < a.size() && b[k]; ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    // Both strings must end together, so a mere prefix such as "FuncPiece" does not match
    // "FuncPieces".
    return k == a.size() && !b[k];
}

// One `Name=value` item into `settings`.
int applyOption(std::string_view item, FuncSettings& settings, std::string* why) {
    const size_t eq = item.find('=');
    const std::string name(item.substr(0, eq));
    const ParamId* id = nullptr;
    // Iterates by reference because id keeps the address of the array element, which outlives the
    // loop; the address of a loop copy would dangle.
    for (const ParamId& setting : kFuncSettings)
        if (sameName(name, paramDef(setting).name)) id = &setting;
    if (!id) {
        *why = "Unknown option '" + name + "' (use FuncPieces, FuncPieceLength, FuncPieceError or FuncPieceRatio)";
        return VDL_ERROR_INVALID_ARGUMENT;
    }
    // An item without '=' is taken whole as the name and gets an empty value, which is rejected
    // below as invalid rather than as an unknown option.
    const std::string text(eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1));
    char* end = nullptr;
    const double value = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    std::string error;
    // The number must use up the whole text: "1e-3" passes, while "1e-3x" stops strtod at the x
    // and fails. The setting is written only as the last condition, so a bad item leaves it
    // unchanged.
    if (!text.empty() && end && *end == '\0' && !setFuncSetting(*id, value, settings, &error)) return 0;
    *why = "Invalid value '" + text + "' for option '" + name + "'" + (error.empty() ? "" : ": " + error);
    return VDL_ERROR_INVALID_ARGUMENT;
}

}  // namespace

int setFuncSetting(ParamId id, double value, FuncSettings& settings, std::string* error) {
    ParamValue checked;
    if (id == ParamId::FuncPieces) {
        // Must come before the cast to int, which is undefined for values out of range. NaN fails
        // the comparison with its own floor, 2.5 is not whole, and infinity exceeds the limit. No
        // message is set here, so the caller reports the value alone.
        if (value != std::floor(value) || std::fabs(value) > 2147483647.0) return VDL_ERROR_INVALID_ARGUMENT;
        if (int rc = checkIntValue(id, static_cast<int>(value), &checked, error)) return rc;
        settings.pieces = static_cast<int>(checked.num);
        return 0;
    }
    if (int rc = checkDblValue(id, value, &checked, error)) return rc;
    // Any id other than length or error ends up at ratio, so callers must pass one of
    // kFuncSettings.
    double& field = id == ParamId::FuncPieceLength  ? settings.length
                    : id == ParamId::FuncPieceError ? settings.error
                                                     : settings.ratio;
    field = checked.num;
    return 0;
}

// Items apply from left to right, so a repeated name takes its last value, and items before a bad
// one stay applied. Blanks around '=' split an item: "FuncPieces = 5" fails at "FuncPieces", which
// has no value.
int applyFuncOptions(const std::string& text, FuncSettings& settings, std::string* why) {
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t start = rest.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        // The last item has no blank after it, so find_first_of gives npos; the minimum turns that
        // into the remaining length, which remove_prefix needs.
        const size_t stop = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        if (int rc = applyOption(rest.substr(0, stop), settings, why)) return rc;
        rest.remove_prefix(stop);
    }
    return 0;
}

namespace {

// "General constraint 'name' (KIND)", the name left out when empty.
std::string subjectOf(const GenConstr& g) {
    return "General constraint" + (g.name.empty() ? std::string() : " '" + g.name + "'") + " (" +
           kindName(g.type) + ")";
}

// Checks a record of this family and appends it as a pending general
// constraint; nothing is added on failure.
int appendChecked(VDLmodel* model, GenConstr g) {
    // Indices are tested ahead of the layout so that a bad column returns the code of checkIndices
    // instead of the general invalid-argument code.
    const int cols[] = {g.vars.empty() ? -1 : g.vars[0], g.resvar};
    if (int rc = checkIndices(model, ElemKind::Var, 2, cols)) return rc;
    const std::string fault = genConstrShapeFault(g, model->state->referable(ElemKind::Var));
    if (!fault.empty()) return fail(model, VDL_ERROR_INVALID_ARGUMENT, "%s %s", subjectOf(g).c_str(), fault.c_str());
    // Parsed only to reject bad text while the caller is still adding; the values are dropped and
    // the record keeps the text itself.
    FuncSettings unused;
    std::string why;
    if (int rc = applyFuncOptions(g.options, unused, &why))
        return fail(model, rc, "%s: %s", subjectOf(g).c_str(), why.c_str());
    model->state->genconstrs.push_back(std::move(g));
    return 0;
}

// Null name and options become empty strings, and an empty options text overrides nothing.
// Parameters stay empty for the callers whose kind needs them.
GenConstr record(int type, const char* name, int xvar, int yvar, const char* options) {
    GenConstr g;
    g.type = type;
    g.name = name ? name : "";
    g.resvar = yvar;
    g.vars = {xvar};
    g.options = options ? options : "";
    return g;
}

int addFunction(VDLmodel* model, int type, const char* name, int xvar, int yvar, const char* options) {
    if (int rc = checkModel(model)) return rc;
    // The record is built inside the guarded call because its strings and vectors allocate and may
    // throw.
    return guarded(model, [&] { return appendChecked(model, record(type, name, xvar, yvar, options)); });
}

int addFunctionA(VDLmodel* model, int type, const char* name, int xvar, int yvar, double a, const char* options) {
    if (int rc = checkModel(model)) return rc;
    return guarded(model, [&] {
        GenConstr g = record(type, name, xvar, yvar, options);
        g.params = {a};
        return appendChecked(model, std::move(g));
    });
}

// The updated constraint `id` of `type` with a readable record; outputs
// zeroed first.
int findReadable(VDLmodel* model, int id, int type, int* xvar, int* yvar, const GenConstr** out) {
    put(xvar, 0);
    put(yvar, 0);
    if (int rc = findUpdated(model, id, type, out)) return rc;
    // A constraint whose argument variable was deleted has no vars left, so it is reported here as
    // unavailable instead of being indexed below.
    if (const char* fault = oneArgumentFault(**out))
        return fail(model, VDL_ERROR_DATA_NOT_AVAILABLE, "General constraint %d %s", id, fault);
    put(xvar, (*out)->vars[0]);
    put(yvar, (*out)->resvar);
    return 0;
}

int readFunction(VDLmodel* model, int id, int type, int* xvar, int* yvar, double* a) {
    put(a, 0.0);
    const GenConstr* g = nullptr;
    if (int rc = findReadable(model, id, type, xvar, yvar, &g)) return rc;
    // params[0] exists because findReadable has already checked that these kinds hold exactly one
    // parameter. For other kinds a keeps its 0.
    if (hasConstantA(type)) put(a, g->params[0]);
    return 0;
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLaddgenconstrPWL(VDLmodel* model, const char* name, int xvar, int yvar, int npts, const double* xpts,
                       const double* ypts) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkCount(model, npts, "points")) return rc;
    if (int rc = checkArray(model, npts, xpts, "x points")) return rc;
    if (int rc = checkArray(model, npts, ypts, "y points")) return rc;
    return guarded(model, [&] {
        GenConstr g = record(kGenPwl, name, xvar, yvar, "");
        // All x values go first, then all y values: points (0,0), (1,2), (3,2) are stored as 0, 1,
        // 3, 0, 2, 2. A single point gets this far and is refused by the layout check.
        g.params.assign(xpts, xpts + npts);
        g.params.insert(g.params.end(), ypts, ypts + npts);
        return appendChecked(model, std::move(g));
    });
}

int VDLaddgenconstrPoly(VDLmodel* model, const char* name, int xvar, int yvar, int plen, const double* p,
                        const char* options) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkCount(model, plen, "coefficients")) return rc;
    if (int rc = checkArray(model, plen, p, "coefficients")) return rc;
    return guarded(model, [&] {
        GenConstr g = record(kGenPoly, name, xvar, yvar, options);
        // plen counts coefficients, not the degree: 2x^2 + 1 is passed as {2, 0, 1} with plen 3.
        g.params.assign(p, p + plen);
        return appendChecked(model, std::move(g));
    });
}

int VDLaddgenconstrExp(VDLmodel* model, const char* name, int xvar, int yvar, const char* options) {
    return addFunction(model, kGenExp, name, xvar, yvar, options);
}

int VDLaddgenconstrExpA(VDLmodel* model, const char* name, int xvar, int yvar, double a, const char* options) {
    return addFunctionA(model, kGenExpA, name, xvar, yvar, a, options);
}

int VDLaddgenconstrLog(VDLmodel* model, const char* name, int xvar, int yvar, const char* options) {
    return addFunction(model, kGenLog, name, xvar, yvar, options);
}

int VDLaddgenconstrLogA(VDLmodel* model, const char* name, int xvar, int yvar, double a, const char* options) {
    return addFunctionA(model, kGenLogA, name, xvar, yvar, a, options);
}

int VDLaddgenconstrPow(VDLmodel* model, const char* name, int xvar, int yvar, double a, const char* options) {
    return addFunctionA(model, kGenPow, name, xvar, yvar, a, options);
}

int VDLaddgenconstrSin(VDLmodel* model, const char* name, int xvar, int yvar, const char* options) {
    return addFunction(model, kGenSin, name, xvar, yvar, options);
}

int VDLaddgenconstrCos(VDLmodel* model, const char* name, int xvar, int yvar, const char* options) {
    return addFunction(model, kGenCos, name, xvar, yvar, options);
}

int VDLaddgenconstrTan(VDLmodel* model, const char* name, int xvar, int yvar, const char* options) {
    return addFunction(model, kGenTan, name, xvar, yvar, options);
}

int VDLaddgenconstrLogistic(VDLmodel* model, const char* name, int xvar, int yvar, const char* options) {
    return addFunction(model, kGenLogistic, name, xvar, yvar, options);
}

// Each output may be null, so a caller can ask for npts alone, then call again with arrays of at
// least that many doubles.
int VDLgetgenconstrPWL(VDLmodel* model, int id, int* xvar, int* yvar, int* npts, double* xpts, double* ypts) {
    put(npts, 0);
    const GenConstr* g = nullptr;
    if (int rc = findReadable(model, id, kGenPwl, xvar, yvar, &g)) return rc;
    const size_t n = g->params.size() / 2;
    put(npts, static_cast<int>(n));
    if (xpts) std::copy(g->params.begin(), g->params.begin() + n, xpts);
    if (ypts) std::copy(g->params.begin() + n, g->params.end(), ypts);
    return 0;
}

int VDLgetgenconstrPoly(VDLmodel* model, int id, int* xvar, int* yvar, int* plen, double* p) {
    put(plen, 0);
    const GenConstr* g = nullptr;
    if (int rc = findReadable(model, id, kGenPoly, xvar, yvar, &g)) return rc;
    // The length is reported even without p, which lets the caller size the array before a second
    // call.
    put(plen, static_cast<int>(g->params.size()));
    if (p) std::copy(g->params.begin(), g->params.end(), p);
    return 0;
}

int VDLgetgenconstrExp(VDLmodel* model, int id, int* xvar, int* yvar) {
    return readFunction(model, id, kGenExp, xvar, yvar, nullptr);
}

int VDLgetgenconstrExpA(VDLmodel* model, int id, int* xvar, int* yvar, double* a) {
    return readFunction(model, id, kGenExpA, xvar, yvar, a);
}

int VDLgetgenconstrLog(VDLmodel* model, int id, int* xvar, int* yvar) {
    return readFunction(model, id, kGenLog, xvar, yvar, nullptr);
}

int VDLgetgenconstrLogA(VDLmodel* model, int id, int* xvar, int* yvar, double* a) {
    return readFunction(model, id, kGenLogA, xvar, yvar, a);
}

int VDLgetgenconstrPow(VDLmodel* model, int id, int* xvar, int* yvar, double* a) {
    return readFunction(model, id, kGenPow, xvar, yvar, a);
}

int VDLgetgenconstrSin(VDLmodel* model, int id, int* xvar, int* yvar) {
    return readFunction(model, id, kGenSin, xvar, yvar, nullptr);
}

int VDLgetgenconstrCos(VDLmodel* model, int id, int* xvar, int* yvar) {
    return readFunction(model, id, kGenCos, xvar, yvar, nullptr);
}

int VDLgetgenconstrTan(VDLmodel* model, int id, int* xvar, int* yvar) {
    return readFunction(model, id, kGenTan, xvar, yvar, nullptr);
}

int VDLgetgenconstrLogistic(VDLmodel* model, int id, int* xvar, int* yvar) {
    return readFunction(model, id, kGenLogistic, xvar, yvar, nullptr);
}

}  // extern "C"
