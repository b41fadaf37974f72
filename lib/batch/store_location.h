// Where the batch store lives: the database file named by a "sqlite:" URL,
// the PostgreSQL server named by a "postgresql:" URL (the QSManager
// parameter, or a worker's --store option), else a per-user default SQLite
// file under the user's data directory.
#pragma once
#include <memory>
#include <string>

#include "batch/store_connection.h"

namespace vdl::batch {

struct StoreAddress {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    // SQLite: the database file's absolute path.  PostgreSQL: the
    // connection URL, which holds no password.
    std::string target;
    // PostgreSQL credentials, from the secret parameters (or a worker's
    // standard input); empty when not given.  Never shown or logged.
    std::string user, password;

    // The store as messages and logs name it: the file's path, but never a
    // server URL's text.
    std::string describe() const;
};

// The store `address` names, or an error code with *error set.  A SQLite
// address only chooses a file: no query, fragment or host part is accepted.
// The text of an address that is not a sqlite: URL (it may hold
// credentials) is never repeated in *error.
int parseStoreAddress(const std::string& address, StoreAddress* out, std::string* error);

// A new connection to the store; a SQLite store's file must exist.
std::unique_ptr<Connection> openStore(const StoreAddress& address);

}  // namespace vdl::batch
