/*
 * Fills a SolveSettings from two tables that pair a parameter with a field. Both constructors run
 * the same fill and differ only in the readers they pass: one takes the defaults from the
 * parameter definitions, the other the values in an environment. A new setting therefore needs a
 * field and a table row, and both constructors pick it up.
 */
#include "solve/run/settings.h"

#include "store/env.h"
#include "store/params.h"

namespace vdl {
namespace {

// Which parameter fills which field: the one list of what a solve reads.
struct DoubleField {
    ParamId id;
    // A pointer to member names the field without an object, so one constant table serves every
    // SolveSettings.
    double SolveSettings::*field;
};
struct IntField {
    ParamId id;
    int SolveSettings::*field;
};

// A field left out of these tables keeps the 0 of its initialiser, whatever the environment says.
const DoubleField kDoubles[] = {
    {ParamId::FeasibilityTol, &SolveSettings::feasibilityTol},
    {ParamId::IntFeasTol, &SolveSettings::intFeasTol},
    {ParamId::OptimalityTol, &SolveSettings::optimalityTol},
    {ParamId::PSDTol, &SolveSettings::psdTol},
    {ParamId::TimeLimit, &SolveSettings::timeLimit},
    {ParamId::IterationLimit, &SolveSettings::iterationLimit},
    {ParamId::MIPGap, &SolveSettings::mipGap},
    {ParamId::MIPGapAbs, &SolveSettings::mipGapAbs},
    {ParamId::BarConvTol, &SolveSettings::barConvTol},
    {ParamId::BarQCPConvTol, &SolveSettings::barQCPConvTol},
};

const IntField kInts[] = {
    {ParamId::BarIterLimit, &SolveSettings::barIterLimit},
    {ParamId::Presolve, &SolveSettings::presolve},
    {ParamId::Method, &SolveSettings::method},
    {ParamId::NonConvex, &SolveSettings::nonConvex},
    {ParamId::LazyConstraints, &SolveSettings::lazyConstraints},
    {ParamId::InfUnbdInfo, &SolveSettings::infUnbdInfo},
    {ParamId::QCPDual, &SolveSettings::qcpDual},
    {ParamId::LPWarmStart, &SolveSettings::lpWarmStart},
    {ParamId::PoolSolutions, &SolveSettings::poolSolutions},
    {ParamId::SolutionLimit, &SolveSettings::solutionLimit},
};

// The readers are template parameters, so lambdas with and without a capture both fit.
template <typename ReadDouble, typename ReadInt>
void fill(SolveSettings& s, ReadDouble readDouble, ReadInt readInt) {
    for (const DoubleField& f : kDoubles) s.*f.field = readDouble(f.id);
    for (const IntField& f : kInts) s.*f.field = readInt(f.id);
}

}  // namespace

SolveSettings::SolveSettings() {
    // Defaults are stored as doubles, for integer parameters too, hence the cast in the second
    // reader.
    fill(*this, [](ParamId id) { return paramDef(id).numDefault; },
         [](ParamId id) { return static_cast<int>(paramDef(id).numDefault); });
}

SolveSettings::SolveSettings(const VDLenv* env) {
    fill(*this, [env](ParamId id) { return dblParam(env, id); }, [env](ParamId id) { return intParam(env, id); });
}

bool SolveSettings::barIterLimitSet() const {
    // Compares values, so a user who sets the default explicitly counts as not having set it.
    return barIterLimit != static_cast<int>(paramDef(ParamId::BarIterLimit).numDefault);
}

}  // namespace vdl
