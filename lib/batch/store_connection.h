// One small interface between the job logic and the database that holds the
// jobs: an embedded SQLite file or a PostgreSQL server.  The job store
// writes its SQL once, with '?' placeholders; each connection binds the
// values (never splicing them into the SQL text) and runs it.  The SQL
// function store_clock() is the store's clock in seconds since the epoch:
// the server's on PostgreSQL, the machine's on SQLite, so that every worker
// is judged by one clock whatever its own says.  Every failure throws
// StoreError.
#pragma once
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace vdl::batch {

// Text that came out of the store (a damaged schema, a job row) made safe
// for messages and logs: control characters and bytes that are not
// well-formed UTF-8 become \xNN.
std::string printable(const std::string& text);

// How a failure of the store may come out when tried again.
enum class Retry {
    Never,    // a damaged or unreadable store, refused credentials
    Later,    // transient: the server went away, a connection was refused
    Smaller,  // a write refused for its size (a file-size limit, the largest value
              // the database takes): a smaller one may succeed
};

// A failure of the store.
struct StoreError : std::runtime_error {
    explicit StoreError(const std::string& message, int code = 0, Retry retry = Retry::Never)
        : std::runtime_error(printable(message)), code(code), transient(retry == Retry::Later),
          tooLarge(retry == Retry::Smaller) {}
    int code;  // the database's own result code, where it has one
    bool transient;
    bool tooLarge;
};

using Value = std::variant<std::string, double, long long>;

// The rows of one statement, walked forward once.
class Rows {
public:
    virtual ~Rows() = default;
    // Advances to the next row: false when there is none.
    virtual bool step() = 0;
    // The rows an INSERT, UPDATE or DELETE changed, once stepped through.
    virtual int changes() const = 0;
    virtual std::string text(int column) const = 0;
    virtual long long integer(int column) const = 0;
    // Whether the column holds an integer, which integer() then reads
    // (SQLite keeps any value in any column; a damaged row may hold text).
    virtual bool holdsInteger(int column) const = 0;
    virtual bool isNull(int column) const = 0;
};

// How a transaction keeps others out.  Shared ones (claims, state changes)
// run side by side where the database can, each locking the rows it
// changes; an exclusive one (setting the store up, finding dead workers)
// runs alone.
enum class Lock { Shared, Exclusive };

class Connection {
public:
    virtual ~Connection() = default;
    // Statements that reached the database and ran, counted by each
    // connection: a call whose first statement failed changed nothing.
    unsigned long statementsRun() const { return statementsRun_; }
    // Runs one statement with its values bound in order to the '?'s (or to
    // '?N' by number).
    virtual std::unique_ptr<Rows> run(const char* sql, const std::vector<Value>& values) = 0;
    // Runs fixed SQL text (possibly several statements) that takes no values.
    virtual void exec(const char* sql) = 0;
    virtual void begin(Lock lock) = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // Throws when the database is damaged (a server checks its own).
    virtual void checkIntegrity() = 0;
    virtual bool hasTable(const char* name) = 0;
    // Whether the table has a key on the one column: a unique index on it
    // alone, as INSERT ... ON CONFLICT (column) needs.
    virtual bool hasKey(const char* table, const char* column) = 0;
    // Gives the space of deleted rows back where the database does not do
    // so by itself.
    virtual void reclaimSpace() = 0;
    // Folds the database's write-ahead log into its file where it keeps one,
    // so that the next write starts the log anew: a write that a file-size
    // limit refused at the log's end may fit then.
    virtual void foldLog() = 0;
    // Folds what the log holds into the file where it keeps one, as far as
    // it can at once (waiting only for statements under way); a failure
    // leaves the log as it was.  A process without a file-size limit so
    // writes a large row into the file, which a process under a smaller
    // limit can neither do nor write past.
    virtual void foldLogNow() noexcept = 0;
    // Throws a StoreError for its size (Retry::Smaller), before anything is
    // written, when a row of `bytes` written anew would take the database
    // file past this process's file-size limit.
    virtual void checkRoomFor(size_t bytes) = 0;
    // Appended to the SELECT that picks a queued job inside a claim: lets
    // concurrent claims pass over rows another claim has taken.
    virtual const char* claimLockClause() const = 0;

protected:
    unsigned long statementsRun_ = 0;
};

// A statement and its rows: Stmt(db, sql, values...).
class Stmt {
public:
    template <typename... Values>
    Stmt(Connection& db, const char* sql, const Values&... values)
        : rows_(db.run(sql, std::vector<Value>{value(values)...})) {}

    bool step() { return rows_->step(); }
    // Runs a statement that returns no rows; the number of rows it changed.
    int run() {
        while (step()) {
        }
        return rows_->changes();
    }
    std::string text(int column) const { return rows_->text(column); }
    long long integer(int column) const { return rows_->integer(column); }
    bool holdsInteger(int column) const { return rows_->holdsInteger(column); }
    bool isNull(int column) const { return rows_->isNull(column); }

private:
    static Value value(const std::string& v) { return v; }
    static Value value(const char* v) { return std::string(v); }
    static Value value(double v) { return v; }
    static Value value(int v) { return static_cast<long long>(v); }
    static Value value(long v) { return static_cast<long long>(v); }
    static Value value(long long v) { return v; }

    std::unique_ptr<Rows> rows_;
};

// A transaction, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& db, Lock lock = Lock::Shared) : db_(db) { db_.begin(lock); }
    ~Transaction() {
        if (open_) db_.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        db_.commit();
        open_ = false;
    }

private:
    Connection& db_;
    bool open_ = true;
};

}  // namespace vdl::batch
