// A model as a batch job holds it, and back: the job snapshot (the text
// layer in snapshot_text.h) holds the updated model whole (every element
// kind with its names, the objectives with their attributes, the
// piecewise-linear objective terms, every user-set attribute such as MIP
// starts) and the parameters a job may carry (job_params.h).
#pragma once
#include <string>
#include <vector>

#include "vordal.h"

namespace vdl::batch {

// The updated model as a job snapshot; 0 or an error code recorded on the
// model.
int encodeJob(VDLmodel* model, std::string* snapshot);

// A new model on env from a job snapshot; 0 or an error code with *error
// set.  Every value is checked as the adding calls check it.  Parameters a
// job may not carry are not applied: *dropped lists them with the reason.
int decodeJob(VDLenv* env, const std::string& snapshot, VDLmodel** modelP, std::string* error,
              std::vector<std::string>* dropped);

}  // namespace vdl::batch
