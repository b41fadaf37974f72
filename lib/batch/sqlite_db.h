// A thin RAII layer over SQLite: one connection, prepared statements whose
// values are always bound (never spliced into the SQL text), and immediate
// transactions.  Every failure throws StoreError carrying SQLite's message.
#pragma once
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace vdl::batch {

struct StoreError : std::runtime_error {
    StoreError(int sqliteCode, const std::string& message) : std::runtime_error(message), code(sqliteCode) {}
    int code;  // SQLite's primary result code
};

class Db {
public:
    // Opens (creating when missing) the database file at `path`, taken as a
    // plain file name: URI forms are not interpreted.  Writers wait for each
    // other instead of failing at once.
    explicit Db(const std::string& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* handle() const { return db_; }
    // Runs fixed SQL text that takes no values.
    void exec(const char* sql);
    [[noreturn]] void raise(const char* what) const;

private:
    sqlite3* db_ = nullptr;
};

class Stmt {
public:
    template <typename... Values>
    Stmt(Db& db, const char* sql, const Values&... values) : db_(db) {
        prepare(sql);
        int i = 0;
        (bindOne(++i, values), ...);
    }
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Advances to the next row: false when there is none (or the statement
    // did not return rows).
    bool step();
    // Runs a statement that returns no rows; the number of rows it changed.
    int run();

    std::string text(int column) const;
    double real(int column) const;
    long long integer(int column) const;
    bool isNull(int column) const;

private:
    void prepare(const char* sql);
    void bindOne(int i, const std::string& v);
    void bindOne(int i, const char* v);
    void bindOne(int i, double v);
    void bindOne(int i, int v);
    void bindOne(int i, long long v);
    void check(int rc, const char* what) const;

    Db& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE: the write lock is taken at the start, so two processes
// cannot both read a state and then act on it.  Rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Db& db_;
    bool open_ = true;
};

}  // namespace vdl::batch
