// The job store's connection to a PostgreSQL server, for stores that
// workers on several machines serve.  Built only when libpq's header was
// found (VDL_HAVE_LIBPQ); libpq itself is loaded at run time (pg_library.h).
#pragma once
#include <memory>
#include <string>

#include "batch/store_connection.h"

namespace vdl::batch {

struct StoreAddress;

// Checks a libpq connection string (a URL or key=value pairs), loading
// libpq at the first call: *parsed tells whether libpq could read it; an
// error code with *error set when it holds a password or any other option
// that carries a secret, which *error names, or when libpq cannot be loaded
// (VDL_ERROR_NOT_SUPPORTED, *error saying why).  The address's text and the
// option's value are never repeated.
int checkPostgresAddress(const std::string& address, bool* parsed, std::string* error);

// Connects to the server the address names, with its user name and
// password (from the secret parameters) where given.
std::unique_ptr<Connection> openPostgres(const StoreAddress& address);

}  // namespace vdl::batch
