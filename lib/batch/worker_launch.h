// Starting a batch worker from the library: one detached vordal-batch-worker
// process per store, started when no live worker serves it.
#pragma once
#include <string>

#include "batch/job_store.h"

namespace vdl::batch {

// Name of the worker executable.
inline constexpr const char* kWorkerProgram = "vordal-batch-worker";
// Seconds a worker started by the library waits for work before it exits.
inline constexpr int kLaunchedIdleExit = 60;

// Starts a worker on the store at `path` unless a live one is registered;
// 0, or an error code with *error set.
int ensureWorker(JobStore& store, const std::string& path, std::string* error);

}  // namespace vdl::batch
