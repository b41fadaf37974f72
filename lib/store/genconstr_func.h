// The general constraints y = f(x) of one argument variable: piecewise-linear
// (PWL), polynomial (POLY) and the function kinds EXP .. LOGISTIC.  Their
// records (GenConstr in model.h) use this layout:
//
//   resvar   y
//   vars     {x}
//   params   PWL: the x points, then the y points (2 npts numbers)
//            POLY: the coefficients, highest power first
//            EXPA, LOGA: {base};  POW: {exponent};  others: none
//   options  the options text of the approximation (see FuncSettings)
//
// The options text is a list of `Name=value` items separated by blanks,
// names matched ignoring case: FuncPieces, FuncPieceLength, FuncPieceError
// and FuncPieceRatio, each overriding the model parameter of that name for
// this one constraint, with the parameter's type and range.  The
// constraint's attributes of those names, where set to anything but their
// default -1, override both at optimize.
#pragma once
#include <string>

#include "store/model.h"
#include "store/params.h"

namespace vdl {

// The kinds of this family, and those with a constant a.
bool isOneArgumentKind(int type);
bool hasConstantA(int type);

// Null when `g` (of a kind of this family) has the layout above, else what
// is wrong with it.
const char* oneArgumentFault(const GenConstr& g);

// A PWL constraint's breakpoints as a piecewise-linear function.
PwlObj pwlBreakpoints(const GenConstr& g);

// How one function constraint is approximated: the model's FuncPiece*
// parameters, overridden by the constraint's options text.
struct FuncSettings {
    int pieces = 0;
    double length = 1e-2, error = 1e-3, ratio = -1.0;
};
FuncSettings modelFuncSettings(const VDLenv* env);
// The parameters behind the four settings.
inline constexpr ParamId kFuncSettings[] = {ParamId::FuncPieces, ParamId::FuncPieceLength, ParamId::FuncPieceError,
                                            ParamId::FuncPieceRatio};
// Sets one of them after the parameter's own type and range checks; 0, or
// an error code (with the parameter's message in *error where it has one).
int setFuncSetting(ParamId id, double value, FuncSettings& settings, std::string* error);
// Applies the options text to `settings`; 0, or an error code with a message
// naming the bad option in *why.
int applyFuncOptions(const std::string& text, FuncSettings& settings, std::string* why);

}  // namespace vdl
