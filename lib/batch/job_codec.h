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

// The updated model as the snapshot of the job `job` (its ID); 0 or an
// error code recorded on the model.
int encodeJob(VDLmodel* model, const std::string& job, std::string* snapshot);

// A new model on env from the snapshot of the job `job`; 0 or an error code
// with *error set.  A snapshot sealed to another job is refused.  Every
// value is checked as the adding calls check it.  Parameters a job may not
// carry are not applied: *dropped lists them with the reason.
int decodeJob(VDLenv* env, const std::string& job, const std::string& snapshot, VDLmodel** modelP,
              std::string* error, std::vector<std::string>* dropped);

}  // namespace vdl::batch
