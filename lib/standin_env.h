// Stand-in environment calls (see standin_env.cpp); dropped together with it.
#pragma once
#include "objects.h"

namespace vdl {
VDLenv* standinNewEnv();  // a started environment with default parameters
}

extern "C" {
int VDLsetintparam(VDLenv* env, const char* paramname, int value);
int VDLstandinfreeenv(VDLenv* env);
}
