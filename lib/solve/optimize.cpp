// VDLoptimize: the engine chosen for the updated model, the model translated
// for it, solved, and the results written back as attributes.
#include "solve/callback.h"
#include "solve/engine.h"
#include "solve/pool.h"
#include "store/errors.h"

namespace vdl {

int optimizeModel(VDLmodel* model) {
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    return guarded(model, [&] {
        EngineChoice choice;
        if (int rc = chooseEngine(model, choice)) return rc;
        // A hierarchical solve on HiGHS takes no lazy rows: rather than solve
        // without the rows the callback would hand in, refuse.
        SolveState& st = solveState(model);
        if (st.callback && intParam(model->state->env, ParamId::LazyConstraints) == 1 && choice.integer &&
            choice.engine == EngineId::Highs && choice.road != Road::LazyResolve)
            return fail(model, VDL_ERROR_NOT_SUPPORTED,
                        "Lazy constraints (LazyConstraints=1) are not taken in a multi-objective solve");
        // What the solve takes from its callback events: lazy rows by
        // re-solving on HiGHS; the SCIP engine's plugins say for themselves.
        CallbackData& cb = *st.cbdata;
        cb.takesLazy = choice.road == Road::LazyResolve;
        cb.takesCuts = cb.takesProceed = cb.proceed = false;
        cb.lazyRows.clear();
        cb.cuts.clear();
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
