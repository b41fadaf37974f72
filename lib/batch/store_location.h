// Where the batch store lives: the database file named by a "sqlite:" URL
// (the QSManager parameter, or a worker's --store option), else a per-user
// default under the user's data directory.
#pragma once
#include <string>

namespace vdl::batch {

// The absolute path of the store's database file for `address`, or an error
// code with *error set.  The address only chooses that file: no query,
// fragment or host part is accepted, and the text of an address that is not
// a sqlite: URL (it may hold credentials) is never repeated in *error.
int storePath(const std::string& address, std::string* path, std::string* error);

}  // namespace vdl::batch
