#include "batch/job_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "batch/snapshot_text.h"
#include "batch/sqlite_connection.h"

#include "vordal.h"

namespace vdl::batch {
namespace {

// Status values in the SQL text are the VDL_BATCH_ codes: 1 CREATED,
// 2 SUBMITTED, 3 ABORTED, 4 FAILED, 5 COMPLETED.  Times are seconds since
// the epoch on the store's clock, store_clock() (see store_connection.h).
const char* const kJobsTable =
    "CREATE TABLE jobs ("
    " id TEXT PRIMARY KEY,"
    " status INTEGER NOT NULL,"
    " error_code INTEGER NOT NULL DEFAULT 0,"
    " error_message TEXT NOT NULL DEFAULT '',"
    " snapshot TEXT NOT NULL,"
    " sealed_solution TEXT,"
    " worker TEXT,"
    " created DOUBLE PRECISION NOT NULL,"
    " submitted DOUBLE PRECISION NOT NULL,"
    " started DOUBLE PRECISION,"
    " finished DOUBLE PRECISION);"
    "CREATE INDEX jobs_queue ON jobs (status, worker, submitted);";

const char* const kNewStore =
    "CREATE TABLE store_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE workers ("
    " id TEXT PRIMARY KEY,"
    " pid INTEGER NOT NULL,"
    " host TEXT NOT NULL,"
    " heartbeat DOUBLE PRECISION NOT NULL,"
    " timeout DOUBLE PRECISION NOT NULL DEFAULT 5,"
    " instance TEXT NOT NULL DEFAULT '');";

// From layout 1: the job rows move over with an empty snapshot; a job
// still queued in the old format fails with a message saying why.  Its
// solutions are sealed afterwards, as those of layout 2, and its workers'
// rows get an instance, as those of layout 3.
const char* const kFromVersion1Prepare =
    "DROP INDEX jobs_queue;"
    "ALTER TABLE jobs RENAME TO jobs_v1;"
    "CREATE TABLE store_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "ALTER TABLE workers ADD COLUMN timeout DOUBLE PRECISION NOT NULL DEFAULT 5;";
const char* const kFromVersion1Copy =
    "INSERT INTO jobs (id, status, error_code, error_message, snapshot, sealed_solution, worker, created, submitted,"
    " started, finished)"
    " SELECT id, CASE WHEN status = 2 THEN 4 ELSE status END,"
    " CASE WHEN status = 2 THEN ? ELSE error_code END,"
    " CASE WHEN status = 2 THEN 'Filed in an older job format: submit the model again' ELSE error_message END,"
    " '', solution, NULL, created, submitted, started, finished FROM jobs_v1";

// From layout 2: solutions get their seal.  The column is renamed, so that
// a process of an older library that is still connected fails on it
// instead of writing a solution without a seal.
const char* const kFromVersion2 = "ALTER TABLE jobs RENAME COLUMN solution TO sealed_solution";

// From layout 3: each worker's row names the process that holds it (rows of
// older workers hold none, as a reserved row).  Solutions are sealed to
// their jobs afterwards.
const char* const kFromVersion3 = "ALTER TABLE workers ADD COLUMN instance TEXT NOT NULL DEFAULT ''";

// Bytes of a job snapshot from which its submitter folds it into the store
// file at once (Connection::foldLogNow).
constexpr size_t kFoldedJobSize = 64 * 1024;

// A worker counts as live while its heartbeat lies within its timeout of
// the store's clock, either way: a heartbeat ahead of the clock (one the
// library cannot have written, or a SQLite machine's clock set back) keeps
// a dead worker's jobs for no longer than one behind it.
const std::string kLiveWorker = "abs(heartbeat - store_clock()) <= timeout";
const std::string kDeadWorker = "NOT (" + kLiveWorker + ")";

// Statuses the library writes, by their VDL_BATCH_ codes.
const char* statusName(long long status) {
    static const char* const names[] = {"CREATED", "SUBMITTED", "ABORTED", "FAILED", "COMPLETED"};
    return status >= VDL_BATCH_CREATED && status <= VDL_BATCH_COMPLETED ? names[status - VDL_BATCH_CREATED]
                                                                         : nullptr;
}

DamagedJob damagedRow(const std::string& why) {
    return DamagedJob("The job's row in the batch store is damaged: " + why);
}

// The columns a job's row is checked by, first in every read of it (a
// truth value as a number: PostgreSQL's reads as 't' or 'f').
const char* const kCheckedColumns =
    "status, error_code, error_message, CASE WHEN sealed_solution IS NULL THEN 0 ELSE 1 END";

// The job's state from the kCheckedColumns of q, refused as damage unless
// the library can have written it: a batch status, a failed job with the
// error that failed it, a solution kept by a completed job only.
JobState checkedState(const Stmt& q) {
    const char* status = q.holdsInteger(0) ? statusName(q.integer(0)) : nullptr;
    if (!status) throw damagedRow("its status '" + printable(q.text(0)).substr(0, 40) + "' is not a batch status");
    if (!q.holdsInteger(1))
        throw damagedRow("its error code '" + printable(q.text(1)).substr(0, 40) + "' is not a number");
    JobState state;
    state.status = static_cast<int>(q.integer(0));
    state.errorCode = static_cast<int>(q.integer(1));
    state.errorMessage = printable(q.text(2));
    if (state.status == VDL_BATCH_FAILED && state.errorCode == 0)
        throw damagedRow("its status is FAILED but its error code is 0");
    if (state.status != VDL_BATCH_COMPLETED && q.integer(3) != 0)
        throw damagedRow(std::string("its status is ") + status + " but it holds a solution");
    return state;
}

// A queued job held by a claim (bound values: the worker, the instance): its
// worker's row is held by the claiming process.  A process that takes a
// dead worker's row over hands back every job under its id at once, and a
// claim is made only by the process that holds the worker's row, so a
// worker that continues after another took its id over finds none of the
// other's jobs its own.
const char* const kHeldByClaim = "status = 2 AND worker IN (SELECT id FROM workers WHERE id = ? AND instance = ?)";

// Jobs held by a worker that has no row (any more).
const char* const kOrphanedJobs =
    "SELECT id FROM jobs WHERE status = 2 AND worker IS NOT NULL AND worker NOT IN (SELECT id FROM workers)";

// Removes a store file this process was making, with SQLite's files beside it.
void removeStoreFile(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
}

std::string hostName() {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return "";
    return buf;
}

}  // namespace

std::string newIdentifier() {
    // Submissions may run on several threads at once: one generator, locked.
    static std::mutex lock;
    static std::mt19937_64 rng{std::random_device{}()};
    unsigned long long a, b;
    {
        const std::lock_guard<std::mutex> held(lock);
        a = rng();
        b = rng();
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx", a >> 32, (a >> 16) & 0xffff, a & 0xffff,
                  b >> 48, b & 0xffffffffffffull);
    return buf;
}

double monotonicNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

JobStore::JobStore(const StoreAddress& address)
    : JobStore(connect(address), address.kind == StoreAddress::Kind::Postgres) {}

JobStore::JobStore(std::unique_ptr<Connection> db, bool fresh) : db_(std::move(db)) { setUp(fresh); }

// A missing SQLite store file is set up under a temporary name beside its
// own and linked to it: when several processes make it at once, the first
// link wins and the others open that file.
void JobStore::makeStoreFile(const std::string& path) {
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 || errno != ENOENT) return;  // opening it tells what is wrong
    const std::string temporary = path + ".new-" + newIdentifier();
    try {
        {
            JobStore fresh(openSqlite(temporary, true), true);
        }  // closed: SQLite folds its log into the file
        if (link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST)
            throw StoreError("unable to create the store file: " + std::string(std::strerror(errno)));
    } catch (...) {
        removeStoreFile(temporary);
        throw;
    }
    removeStoreFile(temporary);
}

std::unique_ptr<Connection> JobStore::connect(const StoreAddress& address) {
    if (address.kind == StoreAddress::Kind::Sqlite) makeStoreFile(address.target);
    return openStore(address);
}

int JobStore::schemaVersion() {
    if (!db_->hasTable("store_meta")) return db_->hasTable("jobs") ? 1 : 0;
    Stmt q(*db_, "SELECT value FROM store_meta WHERE key = 'schema'");
    if (!q.step()) throw StoreError("the batch store's layout is damaged: it has no layout version");
    // Layouts from 2 on carry their version; 1 had none.
    const std::string text = q.text(0);
    char* end = nullptr;
    errno = 0;
    const long version = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || *end || errno || version < 2 ||
        version > 1000000)
        throw StoreError("the batch store's layout is damaged: its layout version is '" + text.substr(0, 40) + "'");
    return static_cast<int>(version);
}

void JobStore::checkTables() {
    const auto damaged = [](const std::string& why) { return StoreError("the batch store's layout is damaged: " + why); };
    for (const std::string table : {"jobs", "workers"}) {
        if (!db_->hasTable(table.c_str())) throw damaged("it has no table '" + table + "'");
        // Registrations and claims count on one row per id.
        if (!db_->hasKey(table.c_str(), "id")) throw damaged("its table '" + table + "' has no key on 'id'");
    }
}

void JobStore::setUp(bool fresh) {
    // A plain read first: the store is set up but once.
    const auto refuseUnlessFresh = [&](int version) {
        if (version == 0 && !fresh) throw StoreError("the store file is damaged: it holds no batch store tables");
    };
    const int seen = schemaVersion();
    if (seen == kSchemaVersion) {
        checkTables();
        return;
    }
    refuseUnlessFresh(seen);
    Transaction tx(*db_, Lock::Exclusive);
    const int version = schemaVersion();
    refuseUnlessFresh(version);
    if (version > kSchemaVersion)
        throw StoreError("the batch store has layout version " + std::to_string(version) +
                         ", newer than this library knows (" + std::to_string(kSchemaVersion) +
                         "): update the library");
    if (version == 0) {
        db_->exec(kNewStore);
        db_->exec(kJobsTable);
    } else if (version < kSchemaVersion) {
        upgrade(version);
    }
    checkTables();
    Stmt(*db_,
         "INSERT INTO store_meta (key, value) VALUES ('schema', ?)"
         " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
         std::to_string(kSchemaVersion))
        .run();
    tx.commit();
}

// Upgrades an older layout in place, inside setUp's transaction.
void JobStore::upgrade(int version) {
    if (version == 1) {
        db_->exec(kFromVersion1Prepare);
        db_->exec(kJobsTable);
        Stmt(*db_, kFromVersion1Copy, VDL_ERROR_NOT_SUPPORTED).run();
        db_->exec("DROP TABLE jobs_v1");
    } else if (version == 2) {
        db_->exec(kFromVersion2);
    }
    db_->exec(kFromVersion3);
    sealSolutionsToJobs(version >= 3);
}

// Jobs that did not complete keep no solution; a completed job's solution
// is sealed to the job (`sealedBefore`: under the seal of layout 3, which
// names no job).  A stored solution that is damaged already is left as it
// is, for the reader to refuse.
void JobStore::sealSolutionsToJobs(bool sealedBefore) {
    Stmt(*db_, "UPDATE jobs SET sealed_solution = NULL WHERE status <> ?", VDL_BATCH_COMPLETED).run();
    std::vector<std::pair<std::string, std::string>> solutions;
    {
        Stmt q(*db_, "SELECT id, sealed_solution FROM jobs WHERE sealed_solution IS NOT NULL");
        while (q.step()) solutions.emplace_back(q.text(0), q.text(1));
    }
    for (const auto& [id, text] : solutions) {
        std::string body;
        try {
            body = sealedBefore ? std::string(unsealed(kJobSolution, text, id)) : text;
        } catch (const SnapshotError&) {
            continue;
        }
        Stmt(*db_, "UPDATE jobs SET sealed_solution = ? WHERE id = ?", sealed(kJobSolution, body, id), id).run();
    }
}

bool JobStore::submit(const std::string& id, const std::string& snapshot) {
    const std::string sql =
        "INSERT INTO jobs (id, status, snapshot, created, submitted) VALUES (?, ?, ?, store_clock(), store_clock())"
        " RETURNING CASE WHEN EXISTS (SELECT 1 FROM workers WHERE " + kLiveWorker + ") THEN 1 ELSE 0 END";
    Stmt q(*db_, sql.c_str(), id, VDL_BATCH_SUBMITTED, snapshot);
    const bool served = q.step() && q.integer(0) != 0;
    q.run();
    // A worker under a file-size limit below the job can neither fold the
    // job's pages into the store file nor write past them at the log's end.
    if (snapshot.size() >= kFoldedJobSize) db_->foldLogNow();
    return served;
}

bool JobStore::state(const std::string& id, JobState* out) {
    const std::string sql = std::string("SELECT ") + kCheckedColumns + " FROM jobs WHERE id = ?";
    Stmt q(*db_, sql.c_str(), id);
    if (!q.step()) return false;
    *out = checkedState(q);
    return true;
}

Change JobStore::solution(const std::string& id, std::string* json) {
    const std::string sql = std::string("SELECT ") + kCheckedColumns + ", sealed_solution FROM jobs WHERE id = ?";
    Stmt q(*db_, sql.c_str(), id);
    if (!q.step()) return Change::Missing;
    if (checkedState(q).status != VDL_BATCH_COMPLETED) return Change::Refused;
    // Only a completed job's row holds a solution, and never an empty one.
    if (q.isNull(4)) throw DamagedJob("The stored solution is missing: the job's row in the batch store is damaged");
    try {
        *json = unsealed(kJobSolution, q.text(4), id);
    } catch (const SnapshotError& e) {
        throw DamagedJob(e.what());
    }
    if (json->empty()) throw DamagedJob("The stored solution is damaged: it is empty");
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
    return changeStatus("UPDATE jobs SET status = 3, error_code = 0, error_message = '', finished = store_clock()"
                        " WHERE id = ? AND status IN (1, 2)",
                        id);
}

Change JobStore::retry(const std::string& id) {
    return changeStatus("UPDATE jobs SET status = 2, error_code = 0, error_message = '', sealed_solution = NULL,"
                        " worker = NULL, submitted = store_clock(), started = NULL, finished = NULL"
                        " WHERE id = ? AND status IN (3, 4)",
                        id);
}

Change JobStore::discard(const std::string& id) {
    const Change done = changeStatus("DELETE FROM jobs WHERE id = ? AND status <> 2", id);
    if (done == Change::Done) db_->reclaimSpace();
    return done;
}

bool JobStore::registerWorker(const std::string& worker, const std::string& instance, double timeout,
                              std::string* holder) {
    // Alone, so that two workers starting with one id cannot both take it.
    // The row of a dead holder is taken over (the caller hands its jobs
    // back); the worker's own row is refreshed whatever its heartbeat, so
    // that the job it still holds stays its own.
    Transaction tx(*db_, Lock::Exclusive);
    {
        const std::string holderSql =
            "SELECT instance, pid, host, CASE WHEN " + kLiveWorker + " THEN 1 ELSE 0 END FROM workers WHERE id = ?";
        Stmt q(*db_, holderSql.c_str(), worker);
        if (q.step() && !q.text(0).empty() && q.text(0) != instance && q.integer(3) == 1) {
            *holder = "pid " + q.text(1) + " on host '" + printable(q.text(2)) + "'";
            return false;
        }
    }
    Stmt(*db_,
         "INSERT INTO workers (id, pid, host, heartbeat, timeout, instance) VALUES (?, ?, ?, store_clock(), ?, ?)"
         " ON CONFLICT (id) DO UPDATE SET pid = excluded.pid, host = excluded.host, heartbeat = excluded.heartbeat,"
         " timeout = excluded.timeout, instance = excluded.instance",
         worker, static_cast<long long>(getpid()), hostName(), timeout, instance)
        .run();
    tx.commit();
    return true;
}

bool JobStore::reserveWorker(const std::string& worker) {
    Transaction tx(*db_, Lock::Exclusive);
    recoverStaleLocked();
    const bool live = Stmt(*db_, "SELECT 1 FROM workers LIMIT 1").step();
    if (!live)
        Stmt(*db_, "INSERT INTO workers (id, pid, host, heartbeat, timeout) VALUES (?, 0, ?, store_clock(), ?)",
             worker, hostName(), kHeartbeatTimeout)
            .run();
    tx.commit();
    return !live;
}

void JobStore::setWorkerPid(const std::string& worker, long pid) {
    Stmt(*db_, "UPDATE workers SET pid = ? WHERE id = ?", static_cast<long long>(pid), worker).run();
}

bool JobStore::served() {
    const std::string sql = "SELECT 1 FROM workers WHERE " + kLiveWorker + " LIMIT 1";
    return Stmt(*db_, sql.c_str()).step();
}

bool JobStore::beat(const std::string& worker, const std::string& instance) {
    return Stmt(*db_, "UPDATE workers SET heartbeat = store_clock() WHERE id = ? AND instance = ?", worker, instance)
               .run() > 0;
}

void JobStore::removeWorker(const std::string& worker, const std::string& instance) {
    Transaction tx(*db_, Lock::Exclusive);
    Stmt(*db_, "DELETE FROM workers WHERE id = ? AND instance = ?", worker, instance).run();
    recoverStaleLocked();
    tx.commit();
}

void JobStore::recoverStale() {
    // Plain reads first: the write lock only when there is something to do.
    const std::string sql = "SELECT 1 FROM workers WHERE " + kDeadWorker + " LIMIT 1";
    const bool staleWorker = Stmt(*db_, sql.c_str()).step();
    if (!staleWorker && !Stmt(*db_, kOrphanedJobs).step()) return;
    Transaction tx(*db_, Lock::Exclusive);
    recoverStaleLocked();
    tx.commit();
}

void JobStore::recoverStaleLocked() {
    const std::string drop = "DELETE FROM workers WHERE " + kDeadWorker;
    Stmt(*db_, drop.c_str()).run();
    const std::string requeue = std::string("UPDATE jobs SET worker = NULL, started = NULL WHERE id IN (") +
                                kOrphanedJobs + ")";
    Stmt(*db_, requeue.c_str()).run();
}

bool JobStore::claim(const std::string& worker, const std::string& instance, std::string* id, std::string* snapshot) {
    // A plain read first: an idle worker takes no write lock.
    if (!Stmt(*db_, "SELECT 1 FROM jobs WHERE status = 2 AND worker IS NULL LIMIT 1").step()) return false;
    // Concurrent claims each lock the row they pick and pass over the rows
    // others have locked, so no job is taken twice.  A worker taken for
    // dead (its row gone) takes nothing until it registers again.
    Transaction tx(*db_);
    if (!Stmt(*db_, "SELECT 1 FROM workers WHERE id = ? AND instance = ?", worker, instance).step()) return false;
    {
        const std::string pick = std::string("SELECT id, snapshot FROM jobs"
                                             " WHERE status = 2 AND worker IS NULL ORDER BY submitted, id LIMIT 1") +
                                 db_->claimLockClause();
        Stmt q(*db_, pick.c_str());
        if (!q.step()) return false;
        *id = q.text(0);
        *snapshot = q.text(1);
    }
    // Handing the job over writes its row anew.
    db_->checkRoomFor(snapshot->size());
    Stmt(*db_, "UPDATE jobs SET worker = ?, started = store_clock() WHERE id = ?", worker, *id).run();
    tx.commit();
    return true;
}

bool JobStore::failUntaken(const std::string& id, int errorCode, const std::string& errorMessage) {
    const bool failed =
        Stmt(*db_,
             "UPDATE jobs SET status = ?, error_code = ?, error_message = ?, snapshot = '', finished = store_clock()"
             " WHERE id = ? AND status = 2 AND worker IS NULL",
             VDL_BATCH_FAILED, errorCode, errorMessage, id)
            .run() > 0;
    // The model's pages leave the file, so that folding the log later has
    // none of them to write (the worker's file-size limit kept them out).
    if (failed) db_->reclaimSpace();
    return failed;
}

bool JobStore::holds(const std::string& worker, const std::string& instance, const std::string& id) {
    const std::string sql = std::string("SELECT 1 FROM jobs WHERE id = ? AND ") + kHeldByClaim;
    return Stmt(*db_, sql.c_str(), id, worker, instance).step();
}

bool JobStore::finish(const std::string& worker, const std::string& instance, const std::string& id,
                      size_t snapshotBytes, int status, int errorCode, const std::string& errorMessage,
                      const std::string& json) {
    // NULLIF: a seal is never empty; a job that did not complete keeps none.
    const std::string solution = status == VDL_BATCH_COMPLETED ? sealed(kJobSolution, json, id) : "";
    db_->checkRoomFor(snapshotBytes + solution.size() + errorMessage.size());
    const std::string sql = std::string("UPDATE jobs SET status = ?, error_code = ?, error_message = ?,"
                                        " sealed_solution = NULLIF(?, ''), finished = store_clock()"
                                        " WHERE id = ? AND ") +
                            kHeldByClaim;
    return Stmt(*db_, sql.c_str(), status, errorCode, errorMessage, solution, id, worker, instance)
               .run() > 0;
}

bool JobStore::release(const std::string& worker, const std::string& instance, const std::string& id) {
    const std::string sql = std::string("UPDATE jobs SET worker = NULL, started = NULL WHERE id = ? AND ") +
                            kHeldByClaim;
    return Stmt(*db_, sql.c_str(), id, worker, instance).run() > 0;
}

void JobStore::releaseAll(const std::string& worker) {
    Stmt(*db_, "UPDATE jobs SET worker = NULL, started = NULL WHERE worker = ? AND status = 2", worker).run();
}

}  // namespace vdl::batch
