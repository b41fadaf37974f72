// Starting a batch worker from the library: one detached vordal-batch-worker
// process per SQLite store, started when no live worker serves it.  (A
// PostgreSQL store is served by the workers its operators run.)
#pragma once
#include <string>

#include "batch/job_store.h"
#include "batch/store_location.h"

namespace vdl::batch {

// Name of the worker executable.
inline constexpr const char* kWorkerProgram = "vordal-batch-worker";
// Seconds a worker started by the library waits for work before it exits.
inline constexpr int kLaunchedIdleExit = 60;

// Starts a worker on the SQLite store unless a live one is registered; 0,
// or an error code with *error set.  A store that fails its integrity check
// throws StoreError, as the worker would refuse it.
int ensureWorker(JobStore& store, const StoreAddress& address, std::string* error);

}  // namespace vdl::batch
