// The MIP start on SCIP: the Start values given, as a partial solution that
// SCIP completes (values not given are left to it) and checks before its
// search.
#include "solve/scip/plugins.h"

namespace vdl::scip {

void passStart(VDLmodel* model, Instance& inst, const Problem& p) {
    const MipStart start = mipStart(*model->state);
    if (start.index.empty()) return;
    const Api& api = inst.api;
    Scip* scip = inst.get();
    Sol* sol = nullptr;
    VDL_SCIP_CALL(api, SCIPcreatePartialSol, scip, &sol, nullptr);
    for (size_t k = 0; k < start.index.size(); ++k) {
        const Retcode rc = api.SCIPsetSolVal(scip, sol, p.vars[static_cast<size_t>(start.index[k])],
                                             inst.bound(start.value[k]));
        if (rc != kOkay) {
            api.SCIPfreeSol(scip, &sol);
            check(rc, "SCIPsetSolVal");
        }
    }
    Bool stored = 0;
    VDL_SCIP_CALL(api, SCIPaddSolFree, scip, &sol, &stored);
}

}  // namespace vdl::scip
