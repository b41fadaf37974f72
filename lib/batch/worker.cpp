#include "batch/worker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "batch/job_codec.h"

namespace vdl::batch {
namespace {

// A started environment that writes no log of its own; the models of jobs
// made on it print nothing on the worker's output either.
VDLenv* quietEnv() {
    VDLenv* env = nullptr;
    if (VDLemptyenvadvinternal(&env, 0, VDL_VERSION_MAJOR, VDL_VERSION_MINOR, VDL_VERSION_TECHNICAL, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr) ||
        VDLsetintparam(env, "OutputFlag", 0) || VDLsetintparam(env, "LogToConsole", 0) || VDLstartenv(env)) {
        VDLfreeenv(env);
        return nullptr;
    }
    return env;
}

// Pauses between attempts to reach a store that went away: 0.5 s,
// doubling up to 30 s.
class Backoff {
public:
    double next() { return std::min(30.0, 0.5 * static_cast<double>(1 << std::min(attempts_++, 6))); }
    int attempts() const { return attempts_; }
    void reset() { attempts_ = 0; }

private:
    int attempts_ = 0;
};

// Runs a write; one the store refuses for its size (a file-size limit at
// the end of the store's log, which another process may have left long)
// runs once more after the log is folded into the file, which starts the
// log anew.
template <typename Write>
auto retrySmaller(JobStore& store, Write&& write) {
    try {
        return write();
    } catch (const StoreError& e) {
        if (!e.tooLarge) throw;
        store.foldLog();
        return write();
    }
}

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}

}  // namespace

Worker::Worker(WorkerOptions options, std::function<bool()> stopRequested, std::ostream& log)
    : options_(std::move(options)), instance_(newIdentifier()), stopRequested_(std::move(stopRequested)), log_(log) {}

void Worker::say(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_ << printable("worker " + options_.id + ": " + line) << std::endl;
}

std::string Worker::watchFault() {
    std::lock_guard<std::mutex> lock(mutex_);
    return watchFault_;
}

void Worker::rest(double seconds, const std::function<bool()>& until) const {
    const double end = monotonicNow() + seconds;
    for (double now = monotonicNow(); now < end && !until(); now = monotonicNow())
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(end - now, 0.05)));
}

void Worker::pauseAfterOutage(double seconds, unsigned seen, const std::function<bool()>& stop) const {
    rest(seconds, [&] { return stop() || reconnects_ != seen; });
}

int Worker::run() {
    VDLenv* env = quietEnv();
    if (!env) {
        say("unable to start an environment");
        return kExitFault;
    }
    std::thread watcher(&Worker::watch, this);
    int code;
    try {
        code = serve(env);
    } catch (const std::exception& e) {
        say(std::string("unexpected failure: ") + e.what());
        code = kExitFault;
    }
    done_ = true;
    watcher.join();
    VDLfreeenv(env);
    say(code == kExitStopped ? "stopped" : "stopped on a fault (exit code " + std::to_string(code) + ")");
    return code;
}

int Worker::serve(VDLenv* env) {
    std::unique_ptr<JobStore> store;
    Backoff backoff;
    bool announced = false;
    double idleSince = monotonicNow();
    while (!stopRequested_()) {
        const std::string fault = watchFault();
        if (!fault.empty()) {
            say("batch store failure: " + fault);
            return kExitFault;
        }
        const unsigned seen = reconnects_;
        try {
            if (!store) {
                store = std::make_unique<JobStore>(options_.store);
                store->checkIntegrity();
                if (backoff.attempts() > 0) say("batch store reachable again");
            }
            if (!registered_ || lost_) {
                std::string holder;
                if (!registerAgain(*store, &holder)) {
                    say("refused: another live worker (" + holder + ") serves the store with the id '" +
                        options_.id + "'; give each worker an id of its own");
                    return kExitFault;
                }
                if (!announced) say("serving " + options_.store.describe());
                announced = true;
            }
            // The heartbeat, woken, finds the worker's row registered again.
            if (backoff.attempts() > 0) ++reconnects_;
            backoff.reset();
            store->recoverStale();
            std::string id, snapshot;
            if (take(*store, &id, &snapshot)) {
                runJob(*store, env, id, snapshot);
                idleSince = monotonicNow();
            } else if (options_.idleExit > 0 && monotonicNow() - idleSince > options_.idleExit) {
                say("idle, exiting");
                break;
            } else {
                rest(options_.heartbeat, stopRequested_);
            }
        } catch (const StoreError& e) {
            if (!e.transient) {
                say(std::string("batch store failure: ") + e.what());
                return kExitFault;
            }
            store.reset();
            registered_ = false;
            const double pause = backoff.next();
            say(std::string("batch store unreachable: ") + e.what() + "; attempt " +
                std::to_string(backoff.attempts()) + ", trying again in " + seconds(pause));
            pauseAfterOutage(pause, seen, stopRequested_);
        }
    }
    if (store) {
        try {
            store->removeWorker(options_.id, instance_);
        } catch (const StoreError& e) {
            say(std::string("unable to remove the worker's row: ") + e.what());
        }
    }
    return kExitStopped;
}

// Registers (again): after a lost connection, or after the store took the
// worker for dead.  Jobs the store still lists as this worker's are none it
// runs now: they go back to the queue.
bool Worker::registerAgain(JobStore& store, std::string* holder) {
    if (lost_)
        say("taken for dead by the store (no heartbeat within " + seconds(options_.timeout) +
            "): registering again");
    if (!retrySmaller(store, [&] { return store.registerWorker(options_.id, instance_, options_.timeout, holder); }))
        return false;
    if (unrecorded_) {
        Outcome outcome = std::move(*unrecorded_);
        unrecorded_.reset();
        record(store, std::move(outcome));
    }
    store.releaseAll(options_.id);
    lost_ = false;
    registered_ = true;
    return true;
}

// Claims the next job.  One that the store refuses to hand over for its
// size even with the log started anew (a file-size limit below what
// rewriting the job's row takes) no worker under that limit can take: with
// failTooLarge it fails with the reason, by a short write that drops its
// model, and the next job is tried.
bool Worker::take(JobStore& store, std::string* id, std::string* snapshot) {
    for (;;) {
        id->clear();
        try {
            return retrySmaller(store, [&] { return store.claim(options_.id, instance_, id, snapshot); });
        } catch (const StoreError& e) {
            if (!e.tooLarge || !options_.failTooLarge || id->empty()) throw;
            const std::string why = "The worker could not take the job: " + std::string(e.what()) +
                                    "; its model was removed from the store to record this: submit it again";
            if (retrySmaller(store, [&] { return store.failUntaken(*id, VDL_ERROR_FILE_WRITE, why); }))
                say("job " + *id + " failed: " + why);
        }
    }
}

void Worker::runJob(JobStore& store, VDLenv* env, const std::string& id, const std::string& snapshot) {
    VDLmodel* model = nullptr;
    std::string error;
    std::vector<std::string> dropped;
    const int decoded = decodeJob(env, id, snapshot, &model, &error, &dropped);
    for (const std::string& param : dropped) say("job " + id + ": dropped parameter " + param);
    if (decoded) {
        record(store, {id, snapshot.size(), VDL_BATCH_FAILED, decoded, error, ""});
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobId_ = id;
        model_ = model;
    }
    const int rc = VDLoptimize(model);
    char* json = nullptr;
    const int jsonRc = rc ? rc : VDLgetjsonsolution(model, &json);
    const std::string message = jsonRc ? VDLgetmerrormsg(model) : "";
    const std::string solution = json ? json : "";
    VDLfree(json);
    int status = 0;
    VDLgetintattr(model, "Status", &status);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobId_.clear();
        model_ = nullptr;
    }
    VDLfreemodel(model);
    if (leaving() && status == VDL_INTERRUPTED) {
        // Cut short by this worker's own stop: another worker takes it on.
        // A worker taken for dead may find it taken on already.
        say("job " + id + (store.release(options_.id, instance_, id) ? " released" : " dropped (taken back meanwhile)"));
        return;
    }
    if (jsonRc) record(store, {id, snapshot.size(), VDL_BATCH_FAILED, jsonRc, message, ""});
    else record(store, {id, snapshot.size(), VDL_BATCH_COMPLETED, 0, "", solution});
}

void Worker::record(JobStore& store, Outcome outcome) {
    bool recorded;
    try {
        recorded = retrySmaller(store, [&] {
            return store.finish(options_.id, instance_, outcome.id, outcome.snapshotBytes, outcome.status,
                                outcome.errorCode, outcome.message, outcome.json);
        });
    } catch (const StoreError& e) {
        if (e.transient) unrecorded_ = std::move(outcome);
        if (!e.tooLarge || !options_.failTooLarge || outcome.status != VDL_BATCH_COMPLETED) throw;
        // This solution does not fit (a file-size limit): storing it again
        // would fail again, so the job fails with the reason, a shorter write.
        record(store, {outcome.id, outcome.snapshotBytes, VDL_BATCH_FAILED, VDL_ERROR_FILE_WRITE,
                       "The worker could not store the solution (" + std::to_string(outcome.json.size()) +
                           " bytes): " + e.what(),
                       ""});
        return;
    }
    const bool failed = outcome.status == VDL_BATCH_FAILED;
    say("job " + outcome.id +
        (!recorded ? " dropped (aborted or taken back meanwhile)" : failed ? " failed: " + outcome.message : " completed"));
}

void Worker::watchOnce(JobStore& store) {
    if (registered_ && !lost_ && !retrySmaller(store, [&] { return store.beat(options_.id, instance_); }))
        lost_ = true;
    std::string job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job = jobId_;
    }
    if (!job.empty() && (leaving() || !store.holds(options_.id, instance_, job))) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (jobId_ == job && model_) VDLterminate(model_);
    }
}

// The watcher keeps its own connection, so that a long statement of the
// serving thread never delays a heartbeat; it reconnects as the serving
// thread does, quietly (the serving thread logs the outage).
void Worker::watch() {
    std::unique_ptr<JobStore> store;
    Backoff backoff;
    const auto done = [this] { return done_.load(); };
    while (!done_) {
        const unsigned seen = reconnects_;
        try {
            if (!store) store = std::make_unique<JobStore>(options_.store);
            watchOnce(*store);
            if (backoff.attempts() > 0) ++reconnects_;
            backoff.reset();
            rest(options_.heartbeat, done);
        } catch (const StoreError& e) {
            store.reset();
            if (!e.transient) {
                std::lock_guard<std::mutex> lock(mutex_);
                watchFault_ = e.what();
                return;
            }
            pauseAfterOutage(backoff.next(), seen, done);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(mutex_);
            watchFault_ = e.what();
            return;
        }
    }
}

}  // namespace vdl::batch
