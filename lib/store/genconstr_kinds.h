// General-constraint kinds and the layout of their records (GenConstr in
// model.h) that the model files rely on.
//
// Every kind but the indicator is written field by field, so any layout an
// adder chooses survives a file round trip.  The indicator is written as the
// files' own indicator form and uses this layout:
//   resvar     the binary variable
//   vars       the columns of the linear row
//   coeffs     their coefficients
//   sense      '<', '>' or '='
//   params[0]  the right-hand side
//   params[1]  the value of the binary that activates the row (0 or 1)
#pragma once

namespace vdl {

enum GenConstrKind : int {
    kGenMax = 0,
    kGenMin,
    kGenAbs,
    kGenAnd,
    kGenOr,
    kGenNorm,
    kGenIndicator,
    kGenPwl,
    kGenPoly,
    kGenExp,
    kGenExpA,
    kGenLog,
    kGenLogA,
    kGenPow,
    kGenSin,
    kGenCos,
    kGenTan,
    kGenLogistic,
    kNumGenKinds
};

// Upper-case names of the kinds as the files write them.
inline const char* genKindName(int kind) {
    static const char* const kNames[kNumGenKinds] = {"MAX", "MIN", "ABS", "AND", "OR", "NORM",
                                                     "INDICATOR", "PWL", "POLY", "EXP", "EXPA", "LOG",
                                                     "LOGA", "POW", "SIN", "COS", "TAN", "LOGISTIC"};
    return kind >= 0 && kind < kNumGenKinds ? kNames[kind] : nullptr;
}

}  // namespace vdl
