#include "batch/sqlite_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace vdl::batch {
namespace {

// How long a connection waits for another process's write lock.
constexpr int kBusyTimeoutMs = 30000;
// Tries of the switch to WAL, and of folding the log into the file, 20 ms
// apart.
constexpr int kSetupAttempts = 500;

// The process's file-size limit in bytes, 0 for none.
unsigned long long fileSizeLimit() {
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 0;
}

std::string limitRefusal(unsigned long long limit) {
    return "refused by the process's file-size limit (RLIMIT_FSIZE, " + std::to_string(limit) + " bytes)";
}

// Why a write failed with EFBIG, which SQLite reports as a disk I/O error:
// mostly the process's file-size limit (the worker ignores SIGXFSZ, so the
// write fails instead of killing it).
std::string fileTooLarge() {
    if (const unsigned long long limit = fileSizeLimit()) return "a write to the store file was " + limitRefusal(limit);
    return "a write to the store file was refused: the file would exceed the largest size allowed";
}

// Another process holding the write lock beyond the busy timeout is worth
// waiting for again; a write refused for its size may succeed smaller; any
// other failure will not.  Called at once after the failed call: SQLite
// does not always keep the system's error code of a failed write, which
// errno then still holds.
[[noreturn]] void raise(sqlite3* db, const char* what) {
    const int err = errno;
    const int code = sqlite3_errcode(db) & 0xff;
    const std::string prefix = std::string(what) + ": ";
    if ((code == SQLITE_IOERR || code == SQLITE_FULL) && (sqlite3_system_errno(db) == EFBIG || err == EFBIG))
        throw StoreError(prefix + fileTooLarge(), code, Retry::Smaller);
    const Retry retry = code == SQLITE_BUSY || code == SQLITE_LOCKED ? Retry::Later
                        : code == SQLITE_TOOBIG                      ? Retry::Smaller
                                                                     : Retry::Never;
    throw StoreError(prefix + sqlite3_errmsg(db), code, retry);
}

// Creates a new store file readable and writable by its owner only,
// whatever the umask: SQLite gives the -wal, -shm and journal files it makes
// beside it the database file's mode.
void createPrivateFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw StoreError("unable to create the store file: " + std::string(std::strerror(errno)));
    const bool privateMode = fchmod(fd, 0600) == 0;
    const int err = errno;
    close(fd);
    if (!privateMode) throw StoreError("unable to restrict the store file's mode: " + std::string(std::strerror(err)));
}

void storeClock(sqlite3_context* context, int, sqlite3_value**) {
    using namespace std::chrono;
    sqlite3_result_double(context, duration<double>(system_clock::now().time_since_epoch()).count());
}

class SqliteRows : public Rows {
public:
    SqliteRows(sqlite3* db, const char* sql, const std::vector<Value>& values) : db_(db) {
        check(sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr), "prepare");
        try {
            for (size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
        } catch (...) {
            // No destructor runs for an object whose constructor throws; an
            // unfinalized statement would also keep the connection from closing.
            sqlite3_finalize(stmt_);
            throw;
        }
    }
    ~SqliteRows() override { sqlite3_finalize(stmt_); }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    bool step() override {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        raise(db_, "step");
    }
    int changes() const override { return sqlite3_changes(db_); }
    std::string text(int column) const override {
        const auto* p = sqlite3_column_text(stmt_, column);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    long long integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    bool holdsInteger(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER; }
    bool isNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    void check(int rc, const char* what) const {
        if (rc != SQLITE_OK) raise(db_, what);
    }
    void bind(int i, const Value& v) {
        if (const auto* s = std::get_if<std::string>(&v))
            check(sqlite3_bind_text64(stmt_, i, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
        else if (const auto* d = std::get_if<double>(&v))
            check(sqlite3_bind_double(stmt_, i, *d), "bind");
        else
            check(sqlite3_bind_int64(stmt_, i, std::get<long long>(v)), "bind");
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteConnection : public Connection {
public:
    SqliteConnection(const std::string& path, bool create) {
        if (create) createPrivateFile(path);
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
        const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw StoreError(message, rc & 0xff);
        }
        try {
            // Writers wait for each other instead of failing at once.
            if (sqlite3_busy_timeout(db_, kBusyTimeoutMs) != SQLITE_OK) raise(db_, "busy timeout");
            if (sqlite3_create_function_v2(db_, "store_clock", 0, SQLITE_UTF8, nullptr, storeClock, nullptr, nullptr,
                                           nullptr) != SQLITE_OK)
                raise(db_, "store clock");
            exec("PRAGMA synchronous=NORMAL");
            // A new file gets incremental vacuum (before its first table)
            // and WAL; an existing one WAL only when it holds a batch store
            // (an older one may lack it), so that opening a file that is
            // not a store, to refuse it, writes nothing into it.
            if (create) exec("PRAGMA auto_vacuum=INCREMENTAL");
            if (create || hasTable("jobs")) useWal();
            fitToFileSizeLimit();
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }
    ~SqliteConnection() override { sqlite3_close(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // A statement counts once prepared: it may fail later, when stepped,
    // after it changed something.
    std::unique_ptr<Rows> run(const char* sql, const std::vector<Value>& values) override {
        auto rows = std::make_unique<SqliteRows>(db_, sql, values);
        ++statementsRun_;
        return rows;
    }
    void exec(const char* sql) override {
        ++statementsRun_;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) raise(db_, "exec");
    }
    // BEGIN IMMEDIATE takes the write lock at the start, so two processes
    // cannot both read a state and then act on it: every transaction runs
    // alone, whatever lock it asks for.
    void begin(Lock) override { exec("BEGIN IMMEDIATE"); }
    void commit() override { exec("COMMIT"); }
    void rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
    // Walks every page of the file: a damaged page that no query of an
    // idle worker would touch is found before the worker serves the store.
    void checkIntegrity() override {
        SqliteRows check(db_, "PRAGMA quick_check(1)", {});
        const std::string verdict = check.step() ? check.text(0) : "no verdict";
        if (verdict != "ok") throw StoreError("the store file is damaged: " + verdict, SQLITE_CORRUPT);
    }
    bool hasTable(const char* name) override {
        return SqliteRows(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(name)})
            .step();
    }
    bool hasKey(const char* table, const char* column) override {
        return SqliteRows(db_,
                          "SELECT 1 FROM pragma_index_list(?1) AS l WHERE l.\"unique\" AND NOT l.partial"
                          " AND (SELECT group_concat(name) FROM pragma_index_info(l.name)) = ?2",
                          {std::string(table), std::string(column)})
            .step();
    }
    void reclaimSpace() override { exec("PRAGMA incremental_vacuum"); }
    // Waits (the busy timeout) for readers of the log's older part; the
    // next write then starts the log anew.  Another connection's checkpoint
    // (after each of its commits once the log is long) keeps it from
    // starting at all, without waiting (its row then reads busy, log -1):
    // it is tried again a little later.
    void foldLog() override {
        for (int attempt = 1; attempt < kSetupAttempts; ++attempt) {
            SqliteRows fold(db_, "PRAGMA wal_checkpoint(RESTART)", {});
            if (!fold.step() || fold.integer(0) == 0 || fold.integer(1) >= 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // FULL waits (the busy timeout) for other connections' statements under
    // way, so that every frame of the log reaches the file.
    void foldLogNow() noexcept override {
        (void)sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    }
    // SQLite writes a changed row anew, long texts and all, into free pages
    // and past the file's end; the pages it frees are free for later
    // transactions only.
    void checkRoomFor(size_t bytes) override {
        const unsigned long long limit = fileSizeLimit();
        if (!limit) return;
        SqliteRows sizes(db_, "SELECT page_count * page_size, freelist_count * page_size"
                              " FROM pragma_page_count, pragma_freelist_count, pragma_page_size", {});
        if (!sizes.step()) return;
        const auto file = static_cast<unsigned long long>(sizes.integer(0));
        const auto inUse = file - static_cast<unsigned long long>(sizes.integer(1));
        if (std::max(file, inUse + bytes) > limit)
            throw StoreError("writing a row of " + std::to_string(bytes) + " bytes anew in the store file (" +
                                 std::to_string(inUse) + " bytes in use) would be " + limitRefusal(limit),
                             SQLITE_FULL, Retry::Smaller);
    }
    const char* claimLockClause() const override { return ""; }

private:
    // Switching a new store to WAL takes a lock that SQLite's busy handler
    // does not wait for: when another process sets the store up at the same
    // moment, try again a little later.
    void useWal() {
        for (int attempt = 1;; ++attempt) {
            try {
                exec("PRAGMA journal_mode=WAL");
                return;
            } catch (const StoreError& e) {
                if ((e.code != SQLITE_BUSY && e.code != SQLITE_LOCKED) || attempt == kSetupAttempts) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    // Under a file-size limit the log is folded into the file once it holds
    // a quarter of the limit (SQLite's default: 1000 pages), so that a job's
    // writes, which go to the end of the log, find room below the limit; and
    // deleted content is overwritten only where that writes nothing more
    // (SQLite may be built to zero every freed page), so that dropping a
    // job's model, too large to be handed over, is a short write.
    void fitToFileSizeLimit() {
        const unsigned long long limit = fileSizeLimit();
        if (!limit) return;
        SqliteRows size(db_, "PRAGMA page_size", {});
        const unsigned long long page = size.step() && size.integer(0) > 0 ? size.integer(0) : 4096;
        const auto pages = static_cast<int>(std::clamp(limit / 4 / page, 1ULL, 1000ULL));
        if (sqlite3_wal_autocheckpoint(db_, pages) != SQLITE_OK) raise(db_, "log size");
        exec("PRAGMA secure_delete=FAST");
    }

    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path, bool create) {
    return std::make_unique<SqliteConnection>(path, create);
}

}  // namespace vdl::batch
