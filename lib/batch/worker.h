// The batch worker: takes SUBMITTED jobs from a store, one at a time, solves
// them and records the outcome.  A watcher thread keeps the worker's
// heartbeat and stops the running solve within a heartbeat interval when
// the job is aborted, taken away, or the worker is asked to stop.
//
// The worker rides out store outages: on a lost connection both threads
// try again with growing pauses (the worker logs each attempt) and go on
// when the store is back; the first thread that reaches it again wakes the
// other, so that the heartbeat never lags behind the claims.  The outcome of
// a job finished while the store was away is recorded when it is back, if
// the job is still the worker's, so that it is not solved again.  A worker
// that the store took for dead (silent beyond its timeout, e.g. stopped)
// hands back whatever the store still lists as its own and registers again.
// It exits non-zero only on a fault it cannot recover from: a damaged or
// unreadable store, a store of a newer layout, refused credentials, a write
// the store refuses (a full disk, a file-size limit), another live worker
// with the same id.  With failTooLarge, a job whose claim or solution the
// store refuses for its size fails with the reason instead.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/job_store.h"
#include "batch/store_location.h"
#include "vordal.h"

namespace vdl::batch {

struct WorkerOptions {
    StoreAddress store;
    std::string id;                         // the worker's row in the store
    double idleExit = 0;                    // seconds without work before exiting; 0: never
    double heartbeat = kHeartbeatInterval;  // seconds between heartbeats
    double timeout = kHeartbeatTimeout;     // silence after which the store takes the worker for dead
    // A job too large for this worker's file-size limit fails with the
    // reason, instead of the worker stopping: for a worker that no other
    // would replace but under the same limit (the library's own).
    bool failTooLarge = false;
};

// Exit codes of the worker process.
inline constexpr int kExitStopped = 0;  // asked to stop, or idle
inline constexpr int kExitFault = 1;    // a store fault it cannot recover from
inline constexpr int kExitUsage = 2;    // bad command line

class Worker {
public:
    Worker(WorkerOptions options, std::function<bool()> stopRequested, std::ostream& log);
    // Serves the store until stopped, idle or faulty; the process exit code.
    int run();

private:
    int serve(VDLenv* env);
    // False, with *holder set, when another live worker has the id.
    bool registerAgain(JobStore& store, std::string* holder);
    bool take(JobStore& store, std::string* id, std::string* snapshot);
    void runJob(JobStore& store, VDLenv* env, const std::string& id, const std::string& snapshot);
    // A finished job's outcome, as JobStore::finish takes it.
    struct Outcome {
        std::string id;
        size_t snapshotBytes = 0;  // the job's snapshot, which its row keeps
        int status = 0;
        int errorCode = 0;
        std::string message, json;
    };
    // Records the outcome; kept in unrecorded_ when the store went away.
    void record(JobStore& store, Outcome outcome);
    void watch();
    void watchOnce(JobStore& store);
    bool leaving() const { return lost_ || stopRequested_(); }
    // Sleeps `seconds`, in steps, until then or until `until` holds.
    void rest(double seconds, const std::function<bool()>& until) const;
    // The pause after a failed attempt to reach the store: ends early when
    // `stop` holds or when the other thread has reached the store since
    // `seen` (a value of reconnects_).
    void pauseAfterOutage(double seconds, unsigned seen, const std::function<bool()>& stop) const;
    std::string watchFault();
    void say(const std::string& line);

    WorkerOptions options_;
    const std::string instance_;  // this process's token in the worker's row
    std::function<bool()> stopRequested_;
    std::ostream& log_;
    std::atomic<bool> registered_{false};  // the worker's row is in the store
    std::atomic<bool> lost_{false};        // the store took this worker for dead
    std::atomic<bool> done_{false};
    std::atomic<unsigned> reconnects_{0};  // times a thread reached the store again after an outage
    std::mutex mutex_;                     // guards the three fields below
    std::string watchFault_;               // why the watcher stopped, empty while it runs
    std::string jobId_;                    // the job being solved, empty between jobs
    VDLmodel* model_ = nullptr;
    std::optional<Outcome> unrecorded_;    // serving thread only
};

}  // namespace vdl::batch
