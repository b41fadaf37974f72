// Parameter definitions and values, built from the one parameter table.
#pragma once
#include <string>
#include <vector>

#include "store/param_table.h"

namespace vdl {

// One enumerator per parameter, in table order: the index of the parameter.
enum class ParamId : int {
#define VDL_PARAM_ID(name, ...) name,
    VDL_PARAM_TABLE(VDL_PARAM_ID, VDL_PARAM_ID, VDL_PARAM_ID)
#undef VDL_PARAM_ID
        Count
};

constexpr int kNumParams = static_cast<int>(ParamId::Count);

enum class ParamType : int { Int = 1, Double = 2, String = 3 };

// Flag bits of a parameter.
constexpr unsigned kParamSilent = 0x10;  // never listed among changed parameters
constexpr unsigned kParamOpaque = 0x20;  // a secret: never logged or written to a file

struct ParamDef {
    const char* name;
    ParamType type;
    double minimum;  // numeric parameters; at or beyond +-VDL_INFINITY: unbounded
    double maximum;
    double numDefault;
    const char* strDefault;  // string parameters
    unsigned flags;
    const char* help = nullptr;   // purpose prose of the help text; null: no help text
    const char* notes = nullptr;  // notes prose of the help text, if any
};

const ParamDef& paramDef(ParamId id);
// The parameter of that name, matched ignoring case; false when there is none.
bool findParam(const char* name, ParamId* id);

// The current value of one parameter: numbers are held as doubles (integer
// parameters hold exact int values), strings as text.
struct ParamValue {
    double num = 0.0;
    std::string str;
};

using ParamValues = std::vector<ParamValue>;  // indexed by ParamId

ParamValues defaultParamValues();
bool isDefault(ParamId id, const ParamValue& value);
// The value as text: shortest decimal form that reads back exactly for doubles.
std::string formatParamValue(ParamId id, const ParamValue& value);
std::string formatDouble(double v);

// Checks a new value against the parameter's type and range and brings it to
// its stored form (doubles beyond an infinite bound become +-VDL_INFINITY).
// Returns 0 or an error code with the message in *error.
int checkIntValue(ParamId id, int value, ParamValue* out, std::string* error);
int checkDblValue(ParamId id, double value, ParamValue* out, std::string* error);
int checkStrValue(ParamId id, const char* value, ParamValue* out, std::string* error);

}  // namespace vdl
