// A model as a batch job holds it, and back: the model file (MPS), the
// attribute file and the parameter file the library writes and reads, plus
// which elements carry no name.
#pragma once
#include "batch/job_store.h"
#include "vordal.h"

namespace vdl::batch {

// The updated model as job input; 0 or an error code recorded on the model.
// What these files cannot carry (several objectives, piecewise-linear
// objective terms) is refused rather than lost.
int encodeJob(VDLmodel* model, JobInput* out);

// A new model on env from job input; 0 or an error code with *error set.
int decodeJob(VDLenv* env, const JobInput& input, VDLmodel** modelP, std::string* error);

}  // namespace vdl::batch
