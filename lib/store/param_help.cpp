// Parameter help texts.  Each is laid out from the parameter's row of the one
// parameter table, so the type, range and default a text shows are exactly
// the ones the library enforces.
#include <string>
#include <vector>

#include "store/env.h"
#include "store/errors.h"
#include "vordal.h"

namespace vdl {
namespace {

constexpr double INF = VDL_INFINITY;

// Every line of the prose indented by four blanks.
std::string indented(const char* prose) {
    std::string out = "    ";
    for (const char* c = prose; *c; ++c) {
        out += *c;
        if (*c == '\n') out += "    ";
    }
    return out;
}

// A bound or default as the help shows it: unbounded as 1e100, integers in
// full, doubles in their shortest exact form with a plain exponent (1e-9).
std::string helpNumber(const ParamDef& d, double v) {
    if (v >= INF) return "1e100";
    if (v <= -INF) return "-1e100";
    if (d.type == ParamType::Int) return std::to_string(static_cast<long long>(v));
    const std::string text = formatDouble(v);
    const size_t e = text.find('e');
    if (e == std::string::npos) return text;
    size_t digits = e + 2;
    while (digits + 1 < text.size() && text[digits] == '0') ++digits;
    return text.substr(0, e + 1) + (text[e + 1] == '-' ? "-" : "") + text.substr(digits);
}

// Minimum, maximum and default; unsigned values get one blank more when a
// negative value is shown, so the numbers line up.
std::string valuesText(const ParamDef& d) {
    if (d.type == ParamType::String) return std::string("    Default : \"") + d.strDefault + "\"";
    const double values[] = {d.minimum, d.maximum, d.numDefault};
    const char* const labels[] = {"Minimum", "Maximum", "Default"};
    const bool signedColumn = d.minimum < 0 || d.maximum < 0 || d.numDefault < 0;
    std::string out;
    for (int i = 0; i < 3; ++i) {
        if (i) out += '\n';
        out += std::string("    ") + labels[i] + " : " + (signedColumn && values[i] >= 0 ? " " : "") +
               helpNumber(d, values[i]);
    }
    return out;
}

const char* typeWord(ParamType type) {
    switch (type) {
        case ParamType::Int:
            return "Integer";
        case ParamType::Double:
            return "Double";
        case ParamType::String:
            break;
    }
    return "String";
}

std::string layout(const ParamDef& d) {
    std::string text = std::string("\n  PARAMETER NAME:\n    ") + d.name + "\n\n  TYPE:\n    " + typeWord(d.type) +
                       "\n\n  PURPOSE:\n" + indented(d.help) + "\n\n  VALUES:\n" + valuesText(d);
    if (d.notes) text += "\n\n  NOTES:\n" + indented(d.notes);
    return text + "\n  ";
}

// The text of a parameter with help prose, else null.  All texts are laid out
// once, on first use, and never change afterwards.
const char* helpText(ParamId id) {
    static const auto* texts = [] {
        auto* all = new std::vector<std::string>(kNumParams);
        for (int i = 0; i < kNumParams; ++i) {
            const ParamDef& d = paramDef(static_cast<ParamId>(i));
            if (d.help) (*all)[i] = layout(d);
        }
        return all;
    }();
    return paramDef(id).help ? (*texts)[static_cast<int>(id)].c_str() : nullptr;
}

}  // namespace
}  // namespace vdl

extern "C" {

int VDLgetparamhelp(VDLenv* env, const char* paramname, const char** name, const char** helptext) {
    return vdl::guarded(env, [&] {
        if (name) *name = nullptr;
        if (helptext) *helptext = nullptr;
        vdl::EnvState* s;
        vdl::ParamId id;
        if (int code = vdl::lookupParam(env, paramname, &s, &id)) return code;
        if (name) *name = vdl::paramDef(id).name;
        if (helptext) *helptext = vdl::helpText(id);
        return 0;
    });
}

}  // extern "C"
