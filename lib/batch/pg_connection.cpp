#include "batch/pg_connection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "batch/pg_library.h"
#include "batch/store_location.h"
#include "vordal.h"

namespace vdl::batch {
namespace {

// The advisory lock every transaction of the store takes, shared or
// exclusive: the database-wide form of SQLite's one writer at a time for
// the transactions that need it.
constexpr const char* kBeginShared = "BEGIN; SELECT pg_advisory_xact_lock_shared(7305188512001)";
constexpr const char* kBeginExclusive = "BEGIN; SELECT pg_advisory_xact_lock(7305188512001)";

constexpr const char kStoreClock[] = "store_clock()";

// The job store's SQL for PostgreSQL: '?' and '?N' placeholders as '$N',
// store_clock() as the server's clock.
std::string serverSql(const char* sql) {
    std::string out;
    int next = 0;
    bool quoted = false;
    for (const char* p = sql; *p; ++p) {
        if (*p == '\'') quoted = !quoted;
        if (!quoted && std::strncmp(p, kStoreClock, sizeof kStoreClock - 1) == 0) {
            out += "extract(epoch from clock_timestamp())::double precision";
            p += sizeof kStoreClock - 2;
        } else if (*p != '?' || quoted) {
            out += *p;
        } else if (p[1] >= '0' && p[1] <= '9') {
            out += '$';
        } else {
            out += '$' + std::to_string(++next);
        }
    }
    return out;
}

std::string asText(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    return std::to_string(std::get<long long>(v));
}

void ignoreNotice(void*, const char*) {}

// Whether an option of a connection string carries a secret: libpq marks
// those it would mask in a dialog (password, sslpassword and the like).
bool isSecret(const PQconninfoOption& o) {
    const std::string key = o.keyword;
    return (o.dispchar && o.dispchar[0] == '*') || key == "password" || key == "sslpassword";
}

// Seconds a connection attempt may take when neither the address
// (connect_timeout) nor the environment (PGCONNECT_TIMEOUT) says.
constexpr const char* kDefaultConnectTimeout = "10";

class PgRows : public Rows {
public:
    PgRows(const Libpq& pq, PGresult* result) : pq_(pq), result_(result) {}
    ~PgRows() override { pq_.PQclear(result_); }
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    bool step() override { return ++row_ < pq_.PQntuples(result_); }
    int changes() const override { return std::atoi(pq_.PQcmdTuples(result_)); }
    std::string text(int column) const override {
        return std::string(pq_.PQgetvalue(result_, row_, column), pq_.PQgetlength(result_, row_, column));
    }
    long long integer(int column) const override {
        return std::strtoll(pq_.PQgetvalue(result_, row_, column), nullptr, 10);
    }
    bool holdsInteger(int column) const override {
        const char* text = pq_.PQgetvalue(result_, row_, column);
        char* end = nullptr;
        errno = 0;
        std::strtoll(text, &end, 10);
        return *text && !*end && errno == 0;
    }
    bool isNull(int column) const override { return pq_.PQgetisnull(result_, row_, column) != 0; }

private:
    const Libpq& pq_;
    PGresult* result_;
    int row_ = -1;
};

class PgConnection : public Connection {
public:
    PgConnection(const Libpq& pq, const StoreAddress& address) : pq_(pq) {
        char* parseError = nullptr;
        PQconninfoOption* options = pq_.PQconninfoParse(address.target.c_str(), &parseError);
        pq_.PQfreemem(parseError);
        if (!options) throw StoreError("the PostgreSQL address is not a valid connection URL");
        std::vector<const char*> keys, values;
        bool timeoutSet = std::getenv("PGCONNECT_TIMEOUT") != nullptr;
        for (const PQconninfoOption* o = options; o->keyword; ++o) {
            const std::string key = o->keyword;
            const bool replaced = (key == "user" && !address.user.empty()) || isSecret(*o);
            if (o->val && *o->val && !replaced) {
                keys.push_back(o->keyword);
                values.push_back(o->val);
                timeoutSet = timeoutSet || key == "connect_timeout";
            }
        }
        if (!timeoutSet) {
            keys.push_back("connect_timeout");
            values.push_back(kDefaultConnectTimeout);
        }
        if (!address.user.empty()) {
            keys.push_back("user");
            values.push_back(address.user.c_str());
        }
        if (!address.password.empty()) {
            keys.push_back("password");
            values.push_back(address.password.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        conn_ = pq_.PQconnectdbParams(keys.data(), values.data(), 0);
        pq_.PQconninfoFree(options);
        if (!conn_) throw StoreError("out of memory connecting to the PostgreSQL server");
        if (pq_.PQstatus(conn_) != CONNECTION_OK) {
            const std::string message = trimmed(pq_.PQerrorMessage(conn_));
            // A server that is down, starting or full may take the next
            // attempt; refused credentials or a missing database will not.
            const bool refused = pq_.PQconnectionNeedsPassword(conn_) ||
                                 message.find("authentication failed") != std::string::npos ||
                                 message.find("does not exist") != std::string::npos;
            pq_.PQfinish(conn_);
            throw StoreError("connecting to the PostgreSQL server: " + message, 0,
                             refused ? Retry::Never : Retry::Later);
        }
        // CREATE ... IF NOT EXISTS reports existing tables as notices: the
        // library prints nothing on its own.
        pq_.PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    }
    ~PgConnection() override { pq_.PQfinish(conn_); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    std::unique_ptr<Rows> run(const char* sql, const std::vector<Value>& values) override {
        std::vector<std::string> texts;
        texts.reserve(values.size());
        for (const Value& v : values) texts.push_back(asText(v));
        std::vector<const char*> params;
        for (const std::string& t : texts) params.push_back(t.c_str());
        const std::string numbered = serverSql(sql);
        std::lock_guard<std::mutex> lock(mutex_);
        auto rows = std::make_unique<PgRows>(pq_, checked(pq_.PQexecParams(
            conn_, numbered.c_str(), static_cast<int>(params.size()), nullptr, params.data(), nullptr, nullptr, 0)));
        ++statementsRun_;
        return rows;
    }
    void exec(const char* sql) override {
        std::lock_guard<std::mutex> lock(mutex_);
        pq_.PQclear(checked(pq_.PQexec(conn_, serverSql(sql).c_str())));
        ++statementsRun_;
    }
    void begin(Lock lock) override {
        try {
            exec(lock == Lock::Exclusive ? kBeginExclusive : kBeginShared);
        } catch (...) {
            // BEGIN may have run before the lock failed: no Transaction owns
            // it to roll it back, and the connection would stay in it.
            rollback();
            throw;
        }
    }
    void commit() override { exec("COMMIT"); }
    void rollback() noexcept override {
        std::lock_guard<std::mutex> lock(mutex_);
        pq_.PQclear(pq_.PQexec(conn_, "ROLLBACK"));
    }
    void checkIntegrity() override {}
    bool hasTable(const char* name) override {
        // A catalog query, not to_regclass: it sees a table another set-up
        // has just committed.
        return run("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?",
                   {std::string(name)})
            ->step();
    }
    bool hasKey(const char* table, const char* column) override {
        return run("SELECT 1 FROM pg_catalog.pg_index i"
                   " JOIN pg_catalog.pg_class c ON c.oid = i.indrelid"
                   " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                   " JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = i.indkey[0]"
                   " WHERE n.nspname = current_schema() AND c.relname = ? AND a.attname = ? AND i.indisunique"
                   " AND i.indimmediate AND i.indisvalid AND i.indnatts = 1 AND i.indpred IS NULL",
                   {std::string(table), std::string(column)})
            ->step();
    }
    // Autovacuum reuses the space of deleted rows.
    void reclaimSpace() override {}
    // The server keeps its own log.
    void foldLog() override {}
    void foldLogNow() noexcept override {}
    // The server writes the files.
    void checkRoomFor(size_t) override {}
    const char* claimLockClause() const override { return " FOR UPDATE SKIP LOCKED"; }

private:
    // libpq's message on one line: its line breaks and indents as single
    // spaces, none at the end.
    static std::string trimmed(const std::string& message) {
        std::string s;
        for (const char c : message) {
            const bool space = c == '\n' || c == '\t' || c == ' ';
            if (!space) s += c;
            else if (!s.empty() && s.back() != ' ') s += ' ';
        }
        if (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // The result of a statement that succeeded; else throws the server's
    // message.
    PGresult* checked(PGresult* result) {
        const ExecStatusType status = result ? pq_.PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
        const std::string message = result ? pq_.PQresultErrorMessage(result) : pq_.PQerrorMessage(conn_);
        const char* state = result ? pq_.PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const bool transient = pq_.PQstatus(conn_) != CONNECTION_OK || (state && transientState(state));
        // 54000: a value beyond the largest the server takes.
        const bool tooLarge = state && std::strcmp(state, "54000") == 0;
        pq_.PQclear(result);
        throw StoreError(trimmed(message), 0, transient ? Retry::Later : tooLarge ? Retry::Smaller : Retry::Never);
    }
    // Connection lost, server shutting down or starting, too many
    // connections, serialization failure, deadlock.
    static bool transientState(const std::string& state) {
        return state.rfind("08", 0) == 0 || state.rfind("57P0", 0) == 0 || state == "53300" || state == "40001" ||
               state == "40P01";
    }

    const Libpq& pq_;
    PGconn* conn_ = nullptr;
    std::mutex mutex_;  // one statement at a time on the connection
};

}  // namespace

int checkPostgresAddress(const std::string& address, bool* parsed, std::string* error) {
    *parsed = false;
    const char* why = nullptr;
    const Libpq* pq = libpq(&why);
    if (!pq) {
        *error = std::string("PostgreSQL batch stores are not available: ") + why +
                 "; install libpq (Debian: libpq5), or use a sqlite: address";
        return VDL_ERROR_NOT_SUPPORTED;
    }
    char* parseError = nullptr;
    PQconninfoOption* options = pq->PQconninfoParse(address.c_str(), &parseError);
    // libpq's message may quote parts of the address: it is not passed on.
    pq->PQfreemem(parseError);
    *parsed = options != nullptr;
    if (!options) return 0;
    std::string secret;
    for (const PQconninfoOption* o = options; o->keyword && secret.empty(); ++o)
        if (o->val && *o->val && isSecret(*o)) secret = o->keyword;
    pq->PQconninfoFree(options);
    if (secret.empty()) return 0;
    *error = "A PostgreSQL batch store address must not hold a password or other secret (option '" + secret +
             "'): give the password in the QSAPISecret parameter";
    return VDL_ERROR_INVALID_ARGUMENT;
}

std::unique_ptr<Connection> openPostgres(const StoreAddress& address) {
    // The address was checked, which loaded libpq.
    const char* why = nullptr;
    const Libpq* pq = libpq(&why);
    if (!pq) throw StoreError(why);
    return std::make_unique<PgConnection>(*pq, address);
}

}  // namespace vdl::batch
