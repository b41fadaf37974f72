// The job store: batch jobs and the workers that run them, in one database
// that every process and worker opens: a SQLite file or a PostgreSQL server
// (see store_location.h), reached through the Connection interface.
//
// A job is SUBMITTED until a worker finishes it; while a worker runs it, the
// job row names that worker.  Workers keep a heartbeat row, stamped by the
// store's clock (one clock for every machine), with the silence after which
// they count as dead (a heartbeat as far ahead of that clock counts as dead
// too); a job whose worker is dead goes back to the queue.
// Every statement binds its values.  Failures throw StoreError.
#pragma once
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "batch/store_connection.h"
#include "batch/store_location.h"

namespace vdl::batch {

// The layout of the store's tables.  1 was the layout without a version
// (several job files per row); 2 holds one job snapshot per row and each
// worker's timeout; 3 seals each solution with its length and checksum; 4
// seals solutions to their jobs, keeps none for jobs that did not complete,
// and marks each worker's row with the process that holds it.
inline constexpr int kSchemaVersion = 4;

// Default seconds between heartbeats (and abort checks) of a worker, and
// default silence after which a worker counts as dead.
inline constexpr double kHeartbeatInterval = 0.25;
inline constexpr double kHeartbeatTimeout = 5.0;

struct JobState {
    int status = 0;
    int errorCode = 0;
    std::string errorMessage;
};

// How a requested change of a job's state came out.
enum class Change { Done, Missing, Refused };

// A job row that the library cannot have written (an impossible status, a
// failed job without its error code, a solution kept by a job that did not
// complete, a completed job without its solution, a solution sealed to
// another job): damage of the store, with the reason.
struct DamagedJob : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class JobStore {
public:
    // Connects; sets the tables up, or upgrades them, when they are not of
    // kSchemaVersion; a store of a newer layout is refused.  A SQLite store
    // file appears whole: a missing one is set up under a temporary name
    // and then linked to its own, so that an existing file without the
    // tables (an empty one, say) is refused as damaged, never taken for a
    // store another process is still setting up.
    explicit JobStore(const StoreAddress& address);

    // Throws when the store is damaged: its file, or the layout of its
    // tables (which may have been damaged since this connection found it
    // sound).
    void checkIntegrity() {
        db_->checkIntegrity();
        checkTables();
    }
    // See Connection::foldLog.
    void foldLog() { db_->foldLog(); }
    unsigned long statementsRun() const { return db_->statementsRun(); }

    // Files a new job as SUBMITTED; true when a live worker serves the
    // store (asked by the same statement, one round trip to a server).  A
    // large job is folded into the store file at once.
    bool submit(const std::string& id, const std::string& snapshot);
    // False when there is no such job; throws DamagedJob when its row is
    // damaged.
    bool state(const std::string& id, JobState* out);
    // The JSON solution of a COMPLETED job; Refused for any other status.
    // Throws DamagedJob when the row or the stored solution is damaged.
    Change solution(const std::string& id, std::string* json);

    Change abort(const std::string& id);    // CREATED or SUBMITTED -> ABORTED
    Change retry(const std::string& id);    // ABORTED or FAILED -> SUBMITTED
    Change discard(const std::string& id);  // deletes a job that is not SUBMITTED

    // ---- workers
    // A worker's row names the worker (`worker`, its --id) and the process
    // that holds the row (`instance`, a random token of the process; empty
    // in a row reserved for a worker being started).
    //
    // Registers the worker (or refreshes its row) with this process's id and
    // the silence after which it counts as dead.  False, with *holder
    // describing the other, when a live worker of another process has the
    // same id; a dead one's row is taken over, jobs and all (the caller
    // hands them back).
    bool registerWorker(const std::string& worker, const std::string& instance, double timeout,
                        std::string* holder);
    // Registers a worker about to be started, unless a live one exists;
    // true when the caller should start it.
    bool reserveWorker(const std::string& worker);
    void setWorkerPid(const std::string& worker, long pid);
    // Whether a live worker serves the store.
    bool served();
    // The heartbeat; false when the worker's row is gone or held by another
    // process (it was taken for dead and its job handed back).
    bool beat(const std::string& worker, const std::string& instance);
    void removeWorker(const std::string& worker, const std::string& instance);
    // Drops workers without a fresh heartbeat and requeues their jobs.
    void recoverStale();
    // Takes the oldest queued job for the worker, which must hold its row;
    // false when none waits.  *id names the job picked also when the claim
    // then fails; one whose row this process could not write anew (a
    // file-size limit) is refused for its size before anything is written.
    bool claim(const std::string& worker, const std::string& instance, std::string* id, std::string* snapshot);
    // Fails a queued job that no worker holds, dropping its snapshot (and
    // giving its space back), so that the write is short whatever the job's
    // size; false when the job is no longer queued.
    bool failUntaken(const std::string& id, int errorCode, const std::string& errorMessage);
    // A job is held by the claim of the process that holds the worker's
    // row: a worker that continues after another process took its id over
    // holds none of that one's jobs.
    //
    // Whether the job is still SUBMITTED and held by the worker's claim.
    bool holds(const std::string& worker, const std::string& instance, const std::string& id);
    // Records the outcome when the worker's claim still holds the job; false
    // when it no longer does (aborted, requeued, discarded or taken over
    // meanwhile).  Only a COMPLETED job keeps its solution, sealed to the job.
    // The row, written anew with the job's snapshot (snapshotBytes), is
    // refused for its size before anything is written where this process
    // could not write it (a file-size limit).
    bool finish(const std::string& worker, const std::string& instance, const std::string& id, size_t snapshotBytes,
                int status, int errorCode, const std::string& errorMessage, const std::string& json);
    // Puts a job held by the worker's claim back into the queue; false when
    // the claim no longer holds it.
    bool release(const std::string& worker, const std::string& instance, const std::string& id);
    // Puts every job under the worker's id back into the queue: those of a
    // dead holder of the id, when its row was taken over.
    void releaseAll(const std::string& worker);

private:
    template <typename... Values>
    Change changeStatus(const char* sql, const std::string& id, const Values&... values);
    void recoverStaleLocked();
    // `fresh`: the store may have no tables yet (a new database, or a new
    // file this process made); else it must.
    JobStore(std::unique_ptr<Connection> db, bool fresh);
    static std::unique_ptr<Connection> connect(const StoreAddress& address);
    static void makeStoreFile(const std::string& path);
    void setUp(bool fresh);
    void upgrade(int version);
    void sealSolutionsToJobs(bool sealedBefore);
    int schemaVersion();
    void checkTables();
    std::unique_ptr<Connection> db_;
};

// A fresh random identifier in the 8-4-4-4-12 hex layout.
std::string newIdentifier();
// Seconds on this process's steady clock, for its own timings.
double monotonicNow();

}  // namespace vdl::batch
