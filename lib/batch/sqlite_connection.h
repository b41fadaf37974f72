// The job store's connection to an embedded SQLite database file (WAL mode),
// which every process of the machine opens by its path.
#pragma once
#include <memory>
#include <string>

#include "batch/store_connection.h"

namespace vdl::batch {

// Opens the database file at `path`, taken as a plain file name: URI forms
// are not interpreted.  With `create`, the file must not exist yet and is
// made, readable and writable by its owner only; else it must exist.
std::unique_ptr<Connection> openSqlite(const std::string& path, bool create);

}  // namespace vdl::batch
