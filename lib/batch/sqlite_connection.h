// The job store's connection to an embedded SQLite database file (WAL mode),
// which every process of the machine opens by its path.
#pragma once
#include <memory>
#include <string>

#include "batch/store_connection.h"

namespace vdl::batch {

// Opens (creating when missing) the database file at `path`, taken as a
// plain file name: URI forms are not interpreted.
std::unique_ptr<Connection> openSqlite(const std::string& path);

}  // namespace vdl::batch
