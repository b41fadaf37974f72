/*
 * Expands the parameter table into an array of definitions that a ParamId indexes directly, and
 * answers from it every question about names, defaults, ranges and text forms. A caller turns a
 * name into an id with findParam, passes a new value through the check function of the matching
 * type, and stores what comes back. Those checks fill the output after the last test has passed,
 * so a rejected value leaves the old one standing. The definitions are constant; current values
 * live with the caller.
 */
#include "store/params.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "vordal.h"

namespace vdl {
namespace {

constexpr double INF = VDL_INFINITY;
constexpr double MAXINT = 2000000000;
constexpr unsigned SILENT = kParamSilent;
constexpr unsigned OPAQUE = kParamOpaque;

// The three row shapes fill the same struct, so type decides which fields mean something: numeric
// rows carry a null strDefault, string rows a 0 to 0 range that must not be tested. Trailing
// arguments become help and notes.
#define VDL_ROW_INT(name, lo, hi, def, fl, ...) {#name, ParamType::Int, lo, hi, def, nullptr, fl, __VA_ARGS__},
#define VDL_ROW_DBL(name, lo, hi, def, fl, ...) {#name, ParamType::Double, lo, hi, def, nullptr, fl, __VA_ARGS__},
#define VDL_ROW_STR(name, def, fl, ...) {#name, ParamType::String, 0, 0, 0, def, fl, __VA_ARGS__},
const ParamDef kParams[] = {VDL_PARAM_TABLE(VDL_ROW_INT, VDL_ROW_DBL, VDL_ROW_STR)};
#undef VDL_ROW_INT
#undef VDL_ROW_DBL
#undef VDL_ROW_STR
static_assert(sizeof(kParams) / sizeof(kParams[0]) == kNumParams, "one row per parameter");

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The map is allocated once and not freed, so lookups still work while other static objects are
// being destroyed. If two names differed only in case, emplace would keep the earlier row.
const std::unordered_map<std::string, ParamId>& nameIndex() {
    static const auto* index = [] {
        auto* m = new std::unordered_map<std::string, ParamId>();
        for (int i = 0; i < kNumParams; ++i) m->emplace(upper(kParams[i].name), static_cast<ParamId>(i));
        return m;
    }();
    return *index;
}

// Built when the library loads, while memory is at hand.
[[maybe_unused]] const bool indexBuiltAtLoad = (nameIndex(), true);

bool unboundedAbove(const ParamDef& d) { return d.maximum >= INF; }
bool unboundedBelow(const ParamDef& d) { return d.minimum <= -INF; }

std::string boundText(const ParamDef& d, double bound) {
    if (bound >= INF) return "infinity";
    if (bound <= -INF) return "-infinity";
    // Integer bounds go through long long to print in full: 2000000000 would come out of
    // formatDouble as 2e+09.
    return d.type == ParamType::Int ? std::to_string(static_cast<long long>(bound)) : formatDouble(bound);
}

int outOfRange(const ParamDef& d, const std::string& value, std::string* error) {
    *error = "Value " + value + " out of range for parameter " + d.name + " (minimum " + boundText(d, d.minimum) +
             ", maximum " + boundText(d, d.maximum) + ")";
    return VDL_ERROR_VALUE_OUT_OF_RANGE;
}

int wrongType(const ParamDef& d, const char* kind, std::string* error) {
    *error = std::string("Parameter ") + d.name + " is not " + kind + " parameter";
    return VDL_ERROR_INVALID_ARGUMENT;
}

}  // namespace

const ParamDef& paramDef(ParamId id) { return kParams[static_cast<int>(id)]; }

bool findParam(const char* name, ParamId* id) {
    if (!name) return false;
    auto it = nameIndex().find(upper(name));
    if (it == nameIndex().end()) return false;
    *id = it->second;
    return true;
}

ParamValues defaultParamValues() {
    ParamValues values(kNumParams);
    for (int i = 0; i < kNumParams; ++i) {
        const ParamDef& d = kParams[i];
        if (d.type == ParamType::String) {
            // The default of a string row must not be null, since a std::string is assigned from
            // it.
            values[i].str = d.strDefault;
        } else {
            values[i].num = d.numDefault;
        }
    }
    return values;
}

bool isDefault(ParamId id, const ParamValue& value) {
    const ParamDef& d = paramDef(id);
    return d.type == ParamType::String ? value.str == d.strDefault : value.num == d.numDefault;
}

std::string formatDouble(double v) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[32];
    // Tries growing precision until the text parses back to the same double: 0.1 stops at 6
    // digits, 1234567 needs 7 because 6 give 1.23457e+06. Seventeen digits are enough for any
    // finite double.
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

std::string formatParamValue(ParamId id, const ParamValue& value) {
    switch (paramDef(id).type) {
        case ParamType::Int:
            return std::to_string(static_cast<int>(value.num));
        case ParamType::Double:
            return formatDouble(value.num);
        case ParamType::String:
            break;
    }
    return value.str;
}

int checkIntValue(ParamId id, int value, ParamValue* out, std::string* error) {
    const ParamDef& d = paramDef(id);
    if (d.type != ParamType::Int) return wrongType(d, "an integer", error);
    if (value < d.minimum || value > d.maximum) return outOfRange(d, std::to_string(value), error);
    out->num = value;
    return 0;
}

int checkDblValue(ParamId id, double value, ParamValue* out, std::string* error) {
    const ParamDef& d = paramDef(id);
    if (d.type != ParamType::Double) return wrongType(d, "a double", error);
    // NaN compares false with both bounds and would slip through the range test below.
    if (std::isnan(value)) return outOfRange(d, "nan", error);
    // At or beyond an infinite bound the value means "unbounded"; it is stored
    // as the library's infinity so that it compares equal to that default.
    if (value >= INF && unboundedAbove(d)) value = INF;
    if (value <= -INF && unboundedBelow(d)) value = -INF;
    // An infinite value facing a finite bound was not replaced above, so it is rejected here.
    if (value < d.minimum || value > d.maximum) return outOfRange(d, formatDouble(value), error);
    out->num = value;
    return 0;
}

int checkStrValue(ParamId id, const char* value, ParamValue* out, std::string* error) {
    const ParamDef& d = paramDef(id);
    if (d.type != ParamType::String) return wrongType(d, "a string", error);
    // Null is an error, whereas an empty string passes the checks and is stored.
    if (!value) {
        *error = std::string("No value given for parameter ") + d.name;
        return VDL_ERROR_NULL_ARGUMENT;
    }
    // A value is one line of a parameter file and of the log.
    for (const char* c = value; *c; ++c) {
        if (*c == '\n' || *c == '\r') {
            *error = std::string("Value for parameter ") + d.name + " contains a line break";
            return VDL_ERROR_INVALID_ARGUMENT;
        }
    }
    out->str = value;
    return 0;
}

}  // namespace vdl
