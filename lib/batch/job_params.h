// Which parameters a batch job carries to the worker that solves it.  A job
// holds only what changes how its model is solved: a parameter that names a
// file or a path, that changes the worker process (its output, the calls it
// records), that belongs to a server connection, or that holds a secret is
// left out by the submitter and dropped by the worker if a job holds it
// anyway (anyone who can write to the store can write a job).
#pragma once
#include "store/params.h"

namespace vdl::batch {

// Why a job may not carry the parameter, or null when it may.
const char* jobParamRefusal(ParamId id);

}  // namespace vdl::batch
