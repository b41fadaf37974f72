// Model state: the stored model, its pending changes and its environment copy.
#pragma once
#include "objects.h"

namespace vdl {

struct ModelState {
    VDLenv* env = nullptr;  // the model's own copy of its environment
};

}  // namespace vdl
