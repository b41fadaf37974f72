// A SCIP instance with the settings every solve starts from: the handlers'
// options that have given wrong answers switched off, each with its reason.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "solve/run/address_room.h"
#include "solve/scip/engine.h"

namespace vdl::scip {

// SCIP crashes in SCIPcreate when it runs out of memory there (it frees
// the half-made instance); an instance with its default plugins takes some
// tens of megabytes, so at least that much room is asked for first.
constexpr size_t kInstanceRoom = size_t{64} << 20;

Instance::Instance(const Api& a) : api(a) {
    collectErrorMessages(api);
    ensureAddressRoom(kInstanceRoom);
    VDL_SCIP_CALL(api, SCIPcreate, &scip_);
    try {
        // Nothing reaches the terminal: a run installs its own handler
        // that sends SCIP's messages to the model's log.
        api.SCIPsetMessagehdlrQuiet(scip_, 1);
        VDL_SCIP_CALL(api, SCIPincludeDefaultPlugins, scip_);
        VDL_SCIP_CALL(api, SCIPcreateProbBasic, scip_, "vordal");
        VDL_SCIP_CALL(api, SCIPsetBoolParam, scip_, "misc/catchctrlc", 0);
        // The presolve step for variables that only one nonlinear row locks
        // states "at one of its bounds" as a bound disjunction; when another
        // reduction then fixes such a variable inside its bounds the
        // disjunction is left empty, and a feasible model ends infeasible or
        // with a worse point reported optimal.
        VDL_SCIP_CALL(api, SCIPsetCharParam, scip_, "constraints/nonlinear/checkvarlocks", 'd');
        // The indicator handler's dual reductions, combined with the
        // aggregations of linear presolve, fix indicator binaries the wrong
        // way on small models (a worse point then reported optimal).
        VDL_SCIP_CALL(api, SCIPsetBoolParam, scip_, "constraints/indicator/dualreductions", 0);
        // The presolve of bound disjunctions (the 0-norm's "x <= -eps or
        // x >= eps", the semi-continuous "0 or within its range"), once
        // linear presolve has aggregated x with a factor, lets a point that
        // violates the disjunction through as optimal.
        VDL_SCIP_CALL(api, SCIPsetIntParam, scip_, "constraints/bounddisjunction/maxprerounds", 0);
        // The generalized variable bounds that OBBT derives (a column's bound
        // as a function of others and of the objective's cutoff) cut off the
        // optimum of small non-convex MIQPs: max c'x + z, z <= x'Qx over six
        // bounded integers ended 22 below a feasible point.  OBBT's own
        // bounds stay.
        VDL_SCIP_CALL(api, SCIPsetBoolParam, scip_, "propagating/obbt/creategenvbounds", 0);
        // The linear handler's propagation of ranged rows and equations over
        // integer variables steps through the values their bounds allow:
        // with bounds near 1e15 it ran past any time limit inside one call
        // (a MIP called infeasible, asked again without presolve).  Rows
        // that no integer point meets are found before any engine runs
        // (lattice_rows.h).
        VDL_SCIP_CALL(api, SCIPsetBoolParam, scip_, "constraints/linear/rangedrowpropagation", 0);
        // The linear handler's simplification of inequalities, once presolve
        // has aggregated an integer column with continuous ones (a
        // piecewise-linear term's segments), cut off the optimum of a small
        // MIP: a worse point reported optimal.
        VDL_SCIP_CALL(api, SCIPsetBoolParam, scip_, "constraints/linear/simplifyinequalities", 0);
        useIpoptOptions();
    } catch (...) {
        api.SCIPfree(&scip_);  // no destructor runs for an object whose constructor throws
        throw;
    }
    infinity_ = api.SCIPinfinity(scip_);
}

Instance::~Instance() {
    if (scip_) api.SCIPfree(&scip_);
    if (!ipoptOptions_.empty()) std::remove(ipoptOptions_.c_str());
}

// The METIS ordering inside the interior-point solver's MUMPS corrupts the
// heap on larger systems (free() of an invalid pointer in its nested
// dissection, seen on a QCP of 10,000 columns): MUMPS orders by approximate
// minimum degree instead.  Ipopt takes options only from a file, written
// for the instance and removed with it; without a writable temporary
// folder the default ordering stays.
void Instance::useIpoptOptions() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vordal-ipopt-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return;
    static const char kOptions[] = "mumps_pivot_order 0\n";
    const bool written = write(fd, kOptions, sizeof kOptions - 1) == static_cast<ssize_t>(sizeof kOptions - 1);
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return;
    }
    const Retcode set = api.SCIPsetStringParam(scip_, "nlpi/ipopt/optfile", path.c_str());
    if (set != kOkay) std::remove(path.c_str());
    check(set, "SCIPsetStringParam");
    ipoptOptions_ = path;
}

double Instance::bound(double v) const { return std::max(-infinity_, std::min(infinity_, v)); }

double Instance::fromScip(double v) const {
    return std::fabs(v) >= infinity_ ? std::copysign(kInfinity, v) : v;
}

std::vector<double> solutionValues(const Api& api, Scip* scip, Sol* sol, const std::vector<Var*>& vars, size_t n) {
    std::vector<double> x(n);
    for (size_t j = 0; j < n; ++j) x[j] = api.SCIPgetSolVal(scip, sol, vars[j]);
    return x;
}

}  // namespace vdl::scip
