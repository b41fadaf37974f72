// The one maker of models from a state (copies and derived models), and
// VDLcopymodel: an independent copy of a model in its present state, pending
// additions, deletions and attribute changes included, with its own copy of
// the model's environment.
#include "store/copy.h"

#include "store/env.h"
#include "store/errors.h"

namespace vdl {

VDLmodel* newModelOn(const VDLenv* env, VDLenv* origin, ModelState&& state) {
    _VDLmodel* made = nullptr;
    try {
        made = new _VDLmodel();  // its constructor allocates too: nothrow new would not cover that
        *made->state = std::move(state);
        made->state->env = nullptr;  // the source's, until the copy below replaces it
        made->state->origin = origin;
        made->state->env = copyEnv(env, made);
        if (made->state->env) return made;
    } catch (...) {
    }
    retire(made);  // a model without an environment of its own: nothing else to free
    return nullptr;
}

VDLmodel* newModelWithState(VDLmodel* source, ModelState&& state) {
    return newModelOn(source->state->env, source->state->origin, std::move(state));
}

}  // namespace vdl

extern "C" VDLmodel* VDLcopymodel(VDLmodel* model) {
    using namespace vdl;
    if (checkModel(model)) return nullptr;
    if (!live(model->state->env)) {
        fail(model, VDL_ERROR_INTERNAL, "The model has no environment");
        return nullptr;
    }
    VDLmodel* copy = nullptr;
    const int rc = guarded(model, [&] {
        copy = newModelWithState(model, ModelState(*model->state));
        if (!copy) return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
        copySolveSettings(model, copy);
        return 0;
    });
    if (rc && copy) VDLfreemodel(copy);
    return rc ? nullptr : copy;
}
