// VDLoptimize: the engine chosen for the updated model, the model translated
// for it, solved, and the results written back as attributes.
#include "solve/engine.h"
#include "solve/pool.h"
#include "store/errors.h"

namespace vdl {

int optimizeModel(VDLmodel* model) {
    // Neither engine takes rows during its search here, so a model that
    // announces lazy constraints would be solved without them.
    if (intParam(model->state->env, ParamId::LazyConstraints) == 1)
        return fail(model, VDL_ERROR_NOT_SUPPORTED,
                    "Lazy constraints (LazyConstraints=1) are not supported by the HiGHS engine");
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    return guarded(model, [&] {
        EngineChoice choice;
        if (int rc = chooseEngine(model, choice)) return rc;
        std::unique_ptr<Engine> engine =
            choice.engine == EngineId::Scip ? makeScipEngine(model, choice) : makeHighsEngine(model);
        Translation t;
        t.objectiveChecked = true;
        engine->prepare(t);
        if (int rc = translate(model, t, Purpose::Solve)) return rc;
        if (int rc = engine->load(t)) return rc;
        if (int rc = engine->run()) return rc;
        Solution sol;
        engine->results(sol);
        poolOfTheSolution(sol);
        sol.qualityDue = true;
        model->state->solution = std::move(sol);
        return 0;
    });
}

}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLoptimize(VDLmodel* model) {
    if (int rc = checkModel(model)) return rc;
    return optimizeModel(model);
}

}  // extern "C"
