// The job store's connection to a PostgreSQL server, for stores that
// workers on several machines serve.  Built only when libpq was found
// (VDL_HAVE_LIBPQ).
#pragma once
#include <memory>
#include <string>

#include "batch/store_connection.h"

namespace vdl::batch {

struct StoreAddress;

// 0 when `url` is a connection URL that holds no password, else an error
// code with *error set.  The URL's text is never repeated in *error.
int checkPostgresUrl(const std::string& url, std::string* error);

// Connects to the server the address names, with its user name and
// password (from the secret parameters) where given.
std::unique_ptr<Connection> openPostgres(const StoreAddress& address);

}  // namespace vdl::batch
