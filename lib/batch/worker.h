// The batch worker: takes SUBMITTED jobs from a store, one at a time, solves
// them and records the outcome.  A watcher thread keeps the worker's
// heartbeat and stops the running solve within a heartbeat interval when
// the job is aborted, taken away, or the worker is asked to stop.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "batch/job_store.h"
#include "batch/store_location.h"
#include "vordal.h"

namespace vdl::batch {

struct WorkerOptions {
    StoreAddress store;
    std::string id;     // the worker's row in the store
    int idleExit = 0;   // seconds without work before exiting; 0: never
};

class Worker {
public:
    Worker(WorkerOptions options, std::function<bool()> stopRequested, std::ostream& log);
    // Serves the store until stopped or idle; the process exit code.
    int run();

private:
    void serve(JobStore& store, VDLenv* env);
    void runJob(JobStore& store, VDLenv* env, const std::string& id, const std::string& snapshot);
    void watch();
    bool leaving() const { return lost_ || stopRequested_(); }
    void say(const std::string& line);

    WorkerOptions options_;
    std::function<bool()> stopRequested_;
    std::ostream& log_;
    std::atomic<bool> lost_{false};  // the store took this worker for dead
    std::atomic<bool> done_{false};
    std::mutex mutex_;               // guards the three fields below
    std::string watchFault_;         // why the watcher stopped, empty while it runs
    std::string jobId_;              // the job being solved, empty between jobs
    VDLmodel* model_ = nullptr;
};

}  // namespace vdl::batch
