// The auxiliary columns and rows of the exact reformulations (one file per
// family) of what an engine has no form for (general constraints, SOS,
// piecewise-linear objectives, semi-continuous ranges below 0): appended to
// the solver model after the user's columns and rows, which stay unchanged
// and in their order.
// Results are mapped back by taking the leading user columns and rows, so
// attributes and counts never show an auxiliary.
#pragma once
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "reform/result_bounds.h"
#include "solve/model/solver_lp.h"
#include "store/model.h"

namespace vdl {

struct Term {
    int col;
    double val;
};

// A piecewise-linear objective term as solved: `value` is the auxiliary
// column that carries the term in objective 0.  With binaries it equals the
// function's value in every solution; the convex formulation only bounds it
// (tight at the optimum of the solve that holds objective 0), so the term's
// value is then computed from the variable's value.
struct PwlTermInfo {
    int col, value;
    bool convex;
};

// Elements the engine takes in its own constraint kinds, left out of the
// reformulation.
struct NativeKinds {
    bool sos = false;
    // With sos: the sets it is better given as big-M rows all the same
    // (reform/sos.cpp), or null.
    bool (*sosAsRows)(const ModelState&, const Sos&) = nullptr;
    bool semiContinuous = false;  // semi-continuous and semi-integer columns of any range
    bool (*genconstr)(const GenConstr&) = nullptr;
};

// Whether the engine takes `set` of `s` in its own constraint kind.
inline bool takesSosNatively(const NativeKinds& native, const ModelState& s, const Sos& set) {
    return native.sos && !(native.sosAsRows && native.sosAsRows(s, set));
}

class SolverModel {
public:
    explicit SolverModel(VDLmodel* model);

    VDLmodel* const model;
    const ModelState& state;
    const size_t userCols, userRows;

    // The values column `col` can take: a user column's range as the
    // general constraints narrow it (derivedRanges, result_bounds.h), an
    // auxiliary column's bounds.
    std::pair<double, double> range(int col) const;
    // Whether the rows that define user column `col` hold it to its range
    // by themselves (ColumnRanges::heldByRows).
    bool heldByRows(int col) const { return userRanges_.heldByRows[static_cast<size_t>(col)] != 0; }
    double lower(int col) const { return range(col).first; }
    double upper(int col) const { return range(col).second; }
    // Whether a bound is too large to give a big-M: infinite, as every road
    // takes bounds from 1e20 on (solver_lp.h).
    static bool infinite(double bound) { return beyondSolverInfinity(bound); }
    // Integer within [0, 1] by its own bounds, as logical constraints need
    // their columns (a range narrowed by them does not count).
    bool isBinary(int col) const;

    int addColumn(double lb, double ub, bool integer, double cost = 0.0);
    int addBinary() { return addColumn(0.0, 1.0, true); }
    // lo <= terms <= hi; repeated columns are summed, zeros dropped.
    void addRow(double lo, double hi, std::vector<Term> terms);
    void addLessEqual(std::vector<Term> terms, double rhs) { addRow(-kInfinity, rhs, std::move(terms)); }
    void addGreaterEqual(std::vector<Term> terms, double rhs) { addRow(rhs, kInfinity, std::move(terms)); }
    void addEqual(std::vector<Term> terms, double rhs) { addRow(rhs, rhs, std::move(terms)); }
    // An SOS set of `type` over `cols` in their order, for an engine that
    // takes SOS sets (native.sos).
    void addSos(int type, std::vector<int> cols);

    bool hasAuxiliaries() const { return !auxLb_.empty() || !rowLo_.empty() || !sos_.empty(); }
    bool addsIntegers() const;
    // Appends the auxiliary columns (with their objective-0 costs), rows and
    // SOS sets to the translated user model, keeping its columns' row order.
    void appendTo(SolverLp& lp) const;

    std::vector<PwlTermInfo> pwl;
    NativeKinds native;
    // Per general constraint, the largest error of the piecewise-linear
    // approximation that stands for it (function constraints; 0 elsewhere).
    std::vector<double> approximationError;

    // ---- refusals: what is being reformulated, and why it cannot be
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    const std::string& subject() const { return subject_; }
    // ERROR_NOT_SUPPORTED naming the subject and the variable whose `side`
    // ("lower" or "upper") bound is infinite.
    int refuseUnbounded(int col, bool upperSide) const;
    int refuse(int code, const char* why) const;
    // 0 when `col` is binary, else the refusal naming it.
    int needBinary(int col) const;
    std::string varLabel(int col) const;

private:
    ColumnRanges userRanges_;
    std::vector<double> auxLb_, auxUb_, auxCost_;
    std::vector<char> auxInteger_;
    std::vector<double> rowLo_, rowHi_;
    std::vector<size_t> rowBeg_{0};
    std::vector<int> rowInd_;
    std::vector<double> rowVal_;
    std::vector<Sos> sos_;
    std::string subject_;
};

// "General constraint <name or index> (<KIND>)": how refusals name one.
std::string genConstrSubject(const GenConstr& g, size_t index);

// Direction in which the piecewise-linear terms of objective 0 are
// optimised: the model sense, times the sign of objective 0's weight when
// there are several objectives.
int pwlSign(const ModelState& s);

// Adds the reformulations of every general constraint, SOS constraint and
// piecewise-linear objective term of the updated model; 0 or a code recorded
// on the model.  `pwlSign` is +1 when objective 0 is minimised in the solve
// that holds it, -1 when maximised, 0 when it carries no weight.
int reformulate(SolverModel& sm, int pwlSign);

// ---- the families, one file each
int reformMinMax(SolverModel& sm, const GenConstr& g);     // reform/minmax.cpp
int reformAbs(SolverModel& sm, const GenConstr& g);        // reform/abs.cpp
int reformAndOr(SolverModel& sm, const GenConstr& g);      // reform/andor.cpp
int reformNorm(SolverModel& sm, const GenConstr& g);       // reform/norm.cpp
int reformIndicator(SolverModel& sm, const GenConstr& g);  // reform/indicator.cpp
int reformSos(SolverModel& sm, const Sos& set);            // reform/sos.cpp
int reformPwlObjective(SolverModel& sm, int col, const PwlObj& f, int sign);  // reform/pwl.cpp
int reformOneArgument(SolverModel& sm, const GenConstr& g);  // reform/func.cpp: PWL, POLY, EXP .. LOGISTIC

// y = f(x) for the piecewise-linear function f (as a PwlObj: jumps allowed,
// the end pieces continued beyond the breakpoints), exactly: in the
// incremental form with binaries, or, where x has no finite bound on a side
// and the engine takes SOS sets, in an SOS2 form (reform/pwl.cpp).
int addPwlGraph(SolverModel& sm, int xcol, int ycol, const PwlObj& f);

// Semi-continuous and semi-integer columns with a range below 0: the
// translation solves them as ordinary columns over their hull, and the
// reformulation adds the choice between 0 and a range that excludes it
// (reform/semicont.cpp).
inline bool semiBelowZero(const ModelState& s, size_t col) {
    const char type = s.cols.vtype[col];
    return (type == 'S' || type == 'N') && s.cols.lb[col] < 0.0;
}
int reformSemiBelowZero(SolverModel& sm, int col);

// The affine arguments' extremum: r = max(args) for sign +1, min for -1.
// An argument with col -1 is the constant `coef`.  Shared by MAX, MIN, ABS
// and the norms (reform/minmax.cpp).
int addExtremum(SolverModel& sm, int r, const std::vector<Term>& args, int sign);

// Value at x of a piecewise-linear function without jumps, its first and
// last pieces continued beyond the breakpoints (reform/pwl.cpp).
double pwlValue(const PwlObj& f, double x);

// The least and greatest value of the piecewise-linear function f (jumps
// allowed, the end pieces continued) for x within [lo, hi]; infinite where
// the domain reaches without limit along an end piece that is not flat.
std::pair<double, double> pwlRange(const PwlObj& f, double lo, double hi);

}  // namespace vdl
