// What the model needs of the environment code.
//
// A model owns a private copy of the environment it was created on (returned
// by VDLgetenv, freed with the model), and reads the integer parameter
// UpdateMode of that copy through VDLgetintparaminfo.  The two functions below
// are the environment services the model calls; they belong with the
// environment code (lib/env.*), which must provide:
//   copyEnv     a new live environment handle, started, whose parameters and
//               log settings equal those of `source`, or null when out of memory;
//   releaseEnv  frees such a copy (the handle becomes a tombstone).
#pragma once
#include "objects.h"

namespace vdl {

VDLenv* copyEnv(VDLenv* source);
void releaseEnv(VDLenv* env);

}  // namespace vdl

// Parameter read the model uses (declared here with the signature the
// parameter code provides, so the model does not depend on its header layout).
extern "C" int VDLgetintparaminfo(VDLenv* env, const char* paramname, int* valueP, int* minP, int* maxP, int* defP);
