#include "batch/worker.h"

#include <chrono>
#include <thread>

#include "batch/job_codec.h"

namespace vdl::batch {
namespace {

void pause() { std::this_thread::sleep_for(std::chrono::duration<double>(kHeartbeatInterval)); }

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

}  // namespace

Worker::Worker(WorkerOptions options, std::function<bool()> stopRequested, std::ostream& log)
    : options_(std::move(options)), stopRequested_(std::move(stopRequested)), log_(log) {}

void Worker::say(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_ << printable("worker " + options_.id + ": " + line) << std::endl;
}

int Worker::run() {
    VDLenv* env = quietEnv();
    if (!env) {
        say("unable to start an environment");
        return 1;
    }
    int code = 0;
    try {
        JobStore store(options_.store);
        store.checkIntegrity();
        store.registerWorker(options_.id, kHeartbeatTimeout);
        say("serving " + options_.store.describe());
        std::thread watcher(&Worker::watch, this);
        try {
            serve(store, env);
        } catch (const std::exception& e) {
            say(std::string("batch store failure: ") + e.what());
            code = 1;
        }
        done_ = true;
        watcher.join();
        if (!watchFault_.empty()) {
            say("batch store failure: " + watchFault_);
            code = 1;
        }
        store.removeWorker(options_.id);
    } catch (const std::exception& e) {
        say(std::string("batch store failure: ") + e.what());
        code = 1;
    }
    VDLfreeenv(env);
    say("stopped");
    return code;
}

void Worker::serve(JobStore& store, VDLenv* env) {
    double idleSince = monotonicNow();
    while (!leaving()) {
        store.recoverStale();
        std::string id, snapshot;
        if (store.claim(options_.id, &id, &snapshot)) {
            runJob(store, env, id, snapshot);
            idleSince = monotonicNow();
        } else if (options_.idleExit > 0 && monotonicNow() - idleSince > options_.idleExit) {
            say("idle, exiting");
            return;
        } else {
            pause();
        }
    }
}

void Worker::runJob(JobStore& store, VDLenv* env, const std::string& id, const std::string& snapshot) {
    VDLmodel* model = nullptr;
    std::string error;
    std::vector<std::string> dropped;
    const int decoded = decodeJob(env, snapshot, &model, &error, &dropped);
    for (const std::string& param : dropped) say("job " + id + ": dropped parameter " + param);
    if (decoded) {
        store.finish(options_.id, id, VDL_BATCH_FAILED, decoded, error, "");
        say("job " + id + " failed: " + error);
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
        store.release(options_.id, id);
        say("job " + id + " released");
        return;
    }
    const bool recorded = jsonRc ? store.finish(options_.id, id, VDL_BATCH_FAILED, jsonRc, message, "")
                                 : store.finish(options_.id, id, VDL_BATCH_COMPLETED, 0, "", solution);
    say("job " + id +
        (!recorded ? " dropped (aborted or taken back meanwhile)" : jsonRc ? " failed: " + message : " completed"));
}

void Worker::watch() {
    try {
        JobStore store(options_.store);
        while (!done_) {
            if (!store.beat(options_.id)) lost_ = true;
            std::string job;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job = jobId_;
            }
            if (!job.empty() && (leaving() || !store.holds(options_.id, job))) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (jobId_ == job && model_) VDLterminate(model_);
            }
            pause();
        }
    } catch (const std::exception& e) {
        // Without a heartbeat the store hands this worker's job to another:
        // the worker stops and says why.
        std::lock_guard<std::mutex> lock(mutex_);
        watchFault_ = e.what();
        lost_ = true;
    }
}

}  // namespace vdl::batch
