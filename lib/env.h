// Environment state: parameters, logging and the start flag.
#pragma once
#include "objects.h"

namespace vdl {

struct EnvState {
    bool started = false;
    VDLlogcallback logCallback = nullptr;
    void* logUserData = nullptr;
};

}  // namespace vdl
