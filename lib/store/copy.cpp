// VDLcopymodel: an independent copy of a model in its present state, pending
// additions, deletions and attribute changes included, with its own copy of
// the model's environment.
#include "store/env.h"
#include "store/errors.h"
#include "store/model.h"
#include "solve/solve.h"

extern "C" VDLmodel* VDLcopymodel(VDLmodel* model) {
    using namespace vdl;
    if (checkModel(model)) return nullptr;
    auto* copy = new (std::nothrow) _VDLmodel();
    if (!copy) {
        fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
        return nullptr;
    }
    const int rc = guarded(model, [&] {
        *copy->state = *model->state;
        copy->state->env = nullptr;
        // The copy solves on its own: sharing the solve state would share the
        // busy mark, the callback, interrupts and the extra environments.
        copy->state->solve.reset();
        if (const auto& solve = model->state->solve) {
            SolveState& own = solveState(copy);
            own.tuneResults = solve->tuneResults;
            own.signalHandling = solve->signalHandling;
        }
        copy->state->env = copyEnv(model->state->env);
        if (!copy->state->env) return fail(model, VDL_ERROR_INTERNAL, "The model has no environment");
        return 0;
    });
    if (rc) {
        VDLfreemodel(copy);
        return nullptr;
    }
    return copy;
}
