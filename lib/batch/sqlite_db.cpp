/*
 * Wraps SQLite's C calls so that failures surface as StoreError. A Db owns the connection; Stmt
 * and Transaction borrow it and so must end before it does. A Stmt prepares and binds on
 * construction, is then stepped row by row, and its columns are read between steps.
 */
#include "batch/sqlite_db.h"

namespace vdl::batch {
namespace {

// How long a connection waits for another process's write lock.
constexpr int kBusyTimeoutMs = 30000;

}  // namespace

Db::Db(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and needs closing;
        // it is null only when memory ran out. The message is copied first because closing frees
        // it.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        // The low byte of an extended result code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT)
        // becomes 5 (SQLITE_BUSY).
        throw StoreError(rc & 0xff, message);
    }
    if (const int busy = sqlite3_busy_timeout(db_, kBusyTimeoutMs)) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw StoreError(busy & 0xff, message);
    }
}

Db::~Db() { sqlite3_close(db_); }

void Db::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) raise("exec");
}

// Reads the connection's latest error, so it must come before another call on the connection
// overwrites that.
void Db::raise(const char* what) const {
    throw StoreError(sqlite3_errcode(db_) & 0xff, std::string(what) + ": " + sqlite3_errmsg(db_));
}

void Stmt::prepare(const char* sql) { check(sqlite3_prepare_v2(db_.handle(), sql, -1, &stmt_, nullptr), "prepare"); }

Stmt::~Stmt() { sqlite3_finalize(stmt_); }

void Stmt::check(int rc, const char* what) const {
    if (rc != SQLITE_OK) db_.raise(what);
}

void Stmt::bindOne(int i, const std::string& v) {
    check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT), "bind");
}
void Stmt::bindOne(int i, const char* v) { bindOne(i, std::string(v)); }
void Stmt::bindOne(int i, double v) { check(sqlite3_bind_double(stmt_, i, v), "bind"); }
void Stmt::bindOne(int i, int v) { check(sqlite3_bind_int(stmt_, i, v), "bind"); }
void Stmt::bindOne(int i, long long v) { check(sqlite3_bind_int64(stmt_, i, v), "bind"); }

bool Stmt::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.raise("step");
}

int Stmt::run() {
    while (step()) {
    }
    // SQLite counts only INSERT, UPDATE and DELETE here; after another kind of statement an
    // earlier count still stands.
    return sqlite3_changes(db_.handle());
}

std::string Stmt::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    // The byte count is asked for after the text, whose conversion may change it, and keeps
    // embedded NULs. NULL reads as an empty string; isNull() tells them apart.
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, column)) : std::string();
}
double Stmt::real(int column) const { return sqlite3_column_double(stmt_, column); }
long long Stmt::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
bool Stmt::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Transaction::Transaction(Db& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // The result is ignored, since a destructor must not throw.
    if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    open_ = false;
}

}  // namespace vdl::batch
