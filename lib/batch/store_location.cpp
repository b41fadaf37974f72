/*
 * Turns the text of a store address into a StoreAddress and opens a connection from it.
 * parseStoreAddress picks one of three paths by the text: empty takes the per-user default, a
 * sqlite: prefix a file path, and the rest is judged as a server address. Each path returns 0, or
 * an error code with the message set. Parsing opens no database, though the default path does
 * create its folders.
 */
#include "batch/store_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "batch/sqlite_connection.h"
#include "vordal.h"
#ifdef VDL_HAVE_LIBPQ
#include "batch/pg_connection.h"
#endif

namespace vdl::batch {
namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Hands the code back so that a caller can set the message and return in one statement.
int refuse(std::string* error, int code, const std::string& message) {
    *error = message;
    return code;
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    // A relative HOME is passed over like a missing one, and the user database is asked instead.
    // An empty result means that neither gave a folder.
    if (home && home[0] == '/') return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Creates every missing folder of `dir` (owner-only access); 0 or errno.
int makeFolders(const std::string& dir) {
    // The search starts at 1 to skip the root slash. For "/a/b" it makes "/a", then finds no
    // further slash, so substr takes the whole "/a/b" and the loop ends.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        // A folder that exists already, or that another process makes at the same moment, is no
        // failure.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

// Checks an address that is not a sqlite: one: secrets are refused in any
// form libpq reads, before the form itself is judged.
int serverAddress(const std::string& address, std::string* error) {
    const bool url = startsWith(address, "postgresql:") || startsWith(address, "postgres:");
#ifdef VDL_HAVE_LIBPQ
    bool parsed = false;
    if (int rc = checkPostgresAddress(address, &parsed, error)) return rc;
    if (url && !parsed)
        return refuse(error, VDL_ERROR_INVALID_ARGUMENT,
                      "The PostgreSQL batch store address in QSManager is not a valid connection URL");
#endif
    // Judged by the prefix alone, so a keyword form such as "host=db dbname=jobs" is refused here
    // even if libpq can read it.
    if (!url)
        return refuse(error, VDL_ERROR_INVALID_ARGUMENT,
                      "Unsupported batch store address in QSManager: expected sqlite:PATH or postgresql://HOST/DATABASE");
#ifndef VDL_HAVE_LIBPQ
    return refuse(error, VDL_ERROR_NOT_SUPPORTED,
                  "PostgreSQL batch stores are not available in this build: install libpq (Debian: libpq-dev) "
                  "and rebuild, or use a sqlite: address");
#endif
    return 0;
}

int defaultPath(std::string* path, std::string* error) {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string dir;
    // A relative value would depend on the working folder, so it counts as unset.
    if (data && data[0] == '/') {
        dir = data;
    } else {
        const std::string home = homeDirectory();
        if (home.empty())
            return refuse(error, VDL_ERROR_INVALID_ARGUMENT,
                          "No home directory for the default batch store: set QSManager to sqlite:PATH");
        dir = home + "/.local/share";
    }
    dir += "/vordal";
    if (int err = makeFolders(dir))
        return refuse(error, VDL_ERROR_FILE_WRITE,
                      "Unable to create the batch store folder '" + dir + "': " + std::strerror(err));
    *path = dir + "/batch.db";
    return 0;
}

int sqliteAddress(const std::string& address, std::string* path, std::string* error) {
    std::string file = address.substr(std::strlen("sqlite:"));
    if (startsWith(file, "//")) {
        // sqlite:///abs/path: an empty host part, then the absolute path.
        file.erase(0, 2);
        if (!startsWith(file, "/"))
            return refuse(error, VDL_ERROR_INVALID_ARGUMENT, "A sqlite: batch store address takes no host part");
    }
    // An in-memory database belongs to a single connection, so other processes could not share it.
    if (file.empty() || file == ":memory:")
        return refuse(error, VDL_ERROR_INVALID_ARGUMENT, "A sqlite: batch store address needs a file path");
    if (file.find_first_of("?#") != std::string::npos)
        return refuse(error, VDL_ERROR_INVALID_ARGUMENT,
                      "A sqlite: batch store address takes a plain file path, without '?' or '#' parts");
    // Indexing is valid because an empty path was refused above.
    if (file[0] != '/') {
        // Every process and worker must find the same file, whatever its
        // working folder.
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            return refuse(error, VDL_ERROR_INVALID_ARGUMENT, "Unable to resolve the batch store path");
        file = std::string(cwd) + "/" + file;
    }
    *path = file;
    return 0;
}

}  // namespace

std::string StoreAddress::describe() const {
    // Leaves the server's URL out, so callers can log the result for either kind.
    return kind == Kind::Sqlite ? target : "the PostgreSQL batch store";
}

int parseStoreAddress(const std::string& address, StoreAddress* out, std::string* error) {
    // On a refusal the kind stays Sqlite and the target is left unchanged, so *out is of use only
    // after a 0. The user and password are not set here; the caller fills them in.
    out->kind = StoreAddress::Kind::Sqlite;
    if (address.empty()) return defaultPath(&out->target, error);
    if (startsWith(address, "sqlite:")) return sqliteAddress(address, &out->target, error);
    if (int rc = serverAddress(address, error)) return rc;
    out->kind = StoreAddress::Kind::Postgres;
    out->target = address;
    return 0;
}

std::unique_ptr<Connection> openStore(const StoreAddress& address) {
#ifdef VDL_HAVE_LIBPQ
    if (address.kind == StoreAddress::Kind::Postgres) return openPostgres(address);
#endif
    // Without libpq, parseStoreAddress refuses server addresses, so what it accepted is a file.
    // Passing false means a missing file is an error and is not created.
    return openSqlite(address.target, false);
}

}  // namespace vdl::batch
