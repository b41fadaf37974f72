// New models holding a state of their own: copies and derived models.
#pragma once
#include "store/model.h"

namespace vdl {

// A new model holding `state`, made on the environment `source` was made on,
// with its own copy of the environment of `source`; no solve settings.  Null
// when memory runs out or `source` has no live environment.
VDLmodel* newModelWithState(VDLmodel* source, ModelState&& state);
// The same with the environment to copy and the one it was made on given.
VDLmodel* newModelOn(const VDLenv* env, VDLenv* origin, ModelState&& state);

}  // namespace vdl
