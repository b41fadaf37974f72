/*
 * Runs a solve on a throwaway model handle, then moves the solution out, or on failure copies the
 * error text to the caller's model and leaves out untouched.
 */
#include "solve/services/private_solve.h"

#include "store/errors.h"

namespace vdl {

int solvePrivately(VDLmodel* model, ModelState state, VDLenv* env, bool noInteriorPoint, Solution& out) {
    struct Helper {
        _VDLmodel* model = new _VDLmodel();
        ~Helper() {
            model->state->env = nullptr;  // the environment stays the caller's
            retire(model);
        }
    } helper;
    ModelState& h = *helper.model->state;
    h = std::move(state);
    // Set after the move, which overwrites the whole state.
    h.env = env;
    solveState(helper.model).noInteriorPoint = noInteriorPoint;
    if (int rc = optimizeModel(helper.model)) return fail(model, rc, "%s", helper.model->error.c_str());
    out = std::move(h.solution);
    return 0;
}

}  // namespace vdl
