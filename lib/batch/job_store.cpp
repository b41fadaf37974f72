#include "batch/job_store.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "vordal.h"

namespace vdl::batch {
namespace {

// Status values in the SQL text are the VDL_BATCH_ codes: 1 CREATED,
// 2 SUBMITTED, 3 ABORTED, 4 FAILED, 5 COMPLETED.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS jobs ("
    " id TEXT PRIMARY KEY,"
    " status INTEGER NOT NULL,"
    " error_code INTEGER NOT NULL DEFAULT 0,"
    " error_message TEXT NOT NULL DEFAULT '',"
    " model TEXT NOT NULL,"
    " attributes TEXT NOT NULL,"
    " params TEXT NOT NULL,"
    " unnamed_vars TEXT NOT NULL,"
    " unnamed_constrs TEXT NOT NULL,"
    " solution TEXT,"
    " worker TEXT,"
    " created DOUBLE PRECISION NOT NULL,"
    " submitted DOUBLE PRECISION NOT NULL,"
    " started DOUBLE PRECISION,"
    " finished DOUBLE PRECISION);"
    "CREATE INDEX IF NOT EXISTS jobs_queue ON jobs (status, worker, submitted);"
    "CREATE TABLE IF NOT EXISTS workers ("
    " id TEXT PRIMARY KEY,"
    " pid INTEGER NOT NULL,"
    " host TEXT NOT NULL,"
    " heartbeat DOUBLE PRECISION NOT NULL);";

// Jobs held by a worker that has no row (any more).
const char* const kOrphanedJobs =
    "SELECT id FROM jobs WHERE status = 2 AND worker IS NOT NULL AND worker NOT IN (SELECT id FROM workers)";

std::string hostName() {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return "";
    return buf;
}

}  // namespace

std::string newIdentifier() {
    static std::mt19937_64 rng{std::random_device{}()};
    const unsigned long long a = rng(), b = rng();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx", a >> 32, (a >> 16) & 0xffff, a & 0xffff,
                  b >> 48, b & 0xffffffffffffull);
    return buf;
}

double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

JobStore::JobStore(const StoreAddress& address) : db_(openStore(address)) {
    Transaction tx(*db_, Lock::Exclusive);
    db_->exec(kSchema);
    tx.commit();
}

void JobStore::submit(const std::string& id, const JobInput& in) {
    const double t = now();
    Stmt(*db_,
         "INSERT INTO jobs (id, status, model, attributes, params, unnamed_vars, unnamed_constrs, created, submitted)"
         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         id, VDL_BATCH_SUBMITTED, in.model, in.attributes, in.params, in.unnamedVars, in.unnamedConstrs, t, t)
        .run();
}

bool JobStore::state(const std::string& id, JobState* out) {
    Stmt q(*db_, "SELECT status, error_code, error_message FROM jobs WHERE id = ?", id);
    if (!q.step()) return false;
    out->status = static_cast<int>(q.integer(0));
    out->errorCode = static_cast<int>(q.integer(1));
    out->errorMessage = printable(q.text(2));
    return true;
}

Change JobStore::solution(const std::string& id, std::string* json) {
    Stmt q(*db_, "SELECT status, solution FROM jobs WHERE id = ?", id);
    if (!q.step()) return Change::Missing;
    if (q.integer(0) != VDL_BATCH_COMPLETED || q.isNull(1)) return Change::Refused;
    *json = q.text(1);
    return Change::Done;
}

// Runs an UPDATE or DELETE of one job (bound values: the id, then the
// others); tells a missing job from one whose status does not allow it.
template <typename... Values>
Change JobStore::changeStatus(const char* sql, const std::string& id, const Values&... values) {
    Transaction tx(*db_);
    if (Stmt(*db_, sql, id, values...).run() == 0) {
        Stmt q(*db_, "SELECT 1 FROM jobs WHERE id = ?", id);
        return q.step() ? Change::Refused : Change::Missing;
    }
    tx.commit();
    return Change::Done;
}

Change JobStore::abort(const std::string& id) {
    return changeStatus("UPDATE jobs SET status = 3, error_code = 0, error_message = '', finished = ?2"
                        " WHERE id = ?1 AND status IN (1, 2)",
                        id, now());
}

Change JobStore::retry(const std::string& id) {
    return changeStatus("UPDATE jobs SET status = 2, error_code = 0, error_message = '', solution = NULL,"
                        " worker = NULL, submitted = ?2, started = NULL, finished = NULL"
                        " WHERE id = ?1 AND status IN (3, 4)",
                        id, now());
}

Change JobStore::discard(const std::string& id) {
    return changeStatus("DELETE FROM jobs WHERE id = ? AND status <> 2", id);
}

void JobStore::registerWorker(const std::string& worker) {
    Stmt(*db_,
         "INSERT INTO workers (id, pid, host, heartbeat) VALUES (?, ?, ?, ?)"
         " ON CONFLICT (id) DO UPDATE SET pid = excluded.pid, host = excluded.host, heartbeat = excluded.heartbeat",
         worker, static_cast<long long>(getpid()), hostName(), now())
        .run();
}

bool JobStore::reserveWorker(const std::string& worker) {
    Transaction tx(*db_, Lock::Exclusive);
    recoverStaleLocked();
    const bool served = Stmt(*db_, "SELECT 1 FROM workers LIMIT 1").step();
    if (!served)
        Stmt(*db_, "INSERT INTO workers (id, pid, host, heartbeat) VALUES (?, 0, ?, ?)", worker, hostName(), now())
            .run();
    tx.commit();
    return !served;
}

void JobStore::setWorkerPid(const std::string& worker, long pid) {
    Stmt(*db_, "UPDATE workers SET pid = ? WHERE id = ?", static_cast<long long>(pid), worker).run();
}

bool JobStore::beat(const std::string& worker) {
    return Stmt(*db_, "UPDATE workers SET heartbeat = ? WHERE id = ?", now(), worker).run() > 0;
}

void JobStore::removeWorker(const std::string& worker) {
    Transaction tx(*db_, Lock::Exclusive);
    Stmt(*db_, "DELETE FROM workers WHERE id = ?", worker).run();
    recoverStaleLocked();
    tx.commit();
}

void JobStore::recoverStale() {
    // Plain reads first: the write lock only when there is something to do.
    const bool staleWorker =
        Stmt(*db_, "SELECT 1 FROM workers WHERE heartbeat < ? LIMIT 1", now() - kHeartbeatTimeout).step();
    if (!staleWorker && !Stmt(*db_, kOrphanedJobs).step()) return;
    Transaction tx(*db_, Lock::Exclusive);
    recoverStaleLocked();
    tx.commit();
}

void JobStore::recoverStaleLocked() {
    Stmt(*db_, "DELETE FROM workers WHERE heartbeat < ?", now() - kHeartbeatTimeout).run();
    const std::string requeue = std::string("UPDATE jobs SET worker = NULL, started = NULL WHERE id IN (") +
                                kOrphanedJobs + ")";
    Stmt(*db_, requeue.c_str()).run();
}

bool JobStore::claim(const std::string& worker, std::string* id, JobInput* in) {
    // A plain read first: an idle worker takes no write lock.
    if (!Stmt(*db_, "SELECT 1 FROM jobs WHERE status = 2 AND worker IS NULL LIMIT 1").step()) return false;
    // Concurrent claims each lock the row they pick and pass over the rows
    // others have locked, so no job is taken twice.
    Transaction tx(*db_);
    {
        const std::string pick =
            std::string("SELECT id, model, attributes, params, unnamed_vars, unnamed_constrs FROM jobs"
                        " WHERE status = 2 AND worker IS NULL ORDER BY submitted, id LIMIT 1") +
            db_->claimLockClause();
        Stmt q(*db_, pick.c_str());
        if (!q.step()) return false;
        *id = q.text(0);
        *in = JobInput{q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)};
    }
    Stmt(*db_, "UPDATE jobs SET worker = ?, started = ? WHERE id = ?", worker, now(), *id).run();
    tx.commit();
    return true;
}

bool JobStore::holds(const std::string& worker, const std::string& id) {
    return Stmt(*db_, "SELECT 1 FROM jobs WHERE id = ? AND worker = ? AND status = 2", id, worker).step();
}

bool JobStore::finish(const std::string& worker, const std::string& id, int status, int errorCode,
                      const std::string& errorMessage, const std::string& json) {
    Stmt q(*db_,
           "UPDATE jobs SET status = ?, error_code = ?, error_message = ?, solution = ?, finished = ?"
           " WHERE id = ? AND worker = ? AND status = 2",
           status, errorCode, errorMessage, json, now(), id, worker);
    return q.run() > 0;
}

void JobStore::release(const std::string& worker, const std::string& id) {
    Stmt(*db_, "UPDATE jobs SET worker = NULL, started = NULL WHERE id = ? AND worker = ? AND status = 2", id, worker)
        .run();
}

}  // namespace vdl::batch
