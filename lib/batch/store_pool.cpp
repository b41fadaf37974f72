#include "batch/store_pool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace vdl::batch {
namespace {

struct Pooled {
    std::mutex mutex;  // one call at a time on the connection
    std::unique_ptr<JobStore> store;
    pid_t owner = 0;  // the process that opened it
    ino_t file = 0;   // a SQLite store's file, as opened
    dev_t device = 0;
};

// Whether a SQLite store's path still names the file the connection has
// open: a store file removed (or replaced) meanwhile is opened anew, so
// that no job goes into a file nobody else sees.
bool sameFile(const StoreAddress& address, const Pooled& entry) {
    struct stat now {};
    if (address.kind != StoreAddress::Kind::Sqlite) return true;
    return stat(address.target.c_str(), &now) == 0 && now.st_ino == entry.file && now.st_dev == entry.device;
}

std::mutex gPoolMutex;

// Never destroyed: batch handles may be used while the process exits.
std::map<std::string, std::shared_ptr<Pooled>>& pool() {
    static auto* connections = new std::map<std::string, std::shared_ptr<Pooled>>();
    return *connections;
}

std::shared_ptr<Pooled> entryFor(const StoreAddress& address) {
    std::string key = address.kind == StoreAddress::Kind::Sqlite ? "sqlite\n" : "postgresql\n";
    key += address.target + '\n' + address.user + '\n' + address.password;
    std::lock_guard<std::mutex> lock(gPoolMutex);
    std::shared_ptr<Pooled>& entry = pool()[key];
    if (!entry) entry = std::make_shared<Pooled>();
    return entry;
}

}  // namespace

void withStore(const StoreAddress& address, bool rereadable, const std::function<void(JobStore&)>& f) {
    const std::shared_ptr<Pooled> entry = entryFor(address);
    std::lock_guard<std::mutex> lock(entry->mutex);
    if (entry->store && entry->owner != getpid()) {
        // Opened before a fork: the connection belongs to the parent, and
        // closing it here would close the parent's session.  It is left
        // as it is and this process opens its own.
        (void)entry->store.release();
    }
    if (entry->store && !sameFile(address, *entry)) entry->store.reset();
    for (bool reused = entry->store != nullptr;; reused = false) {
        if (!entry->store) {
            entry->store = std::make_unique<JobStore>(address);
            entry->owner = getpid();
            struct stat opened {};
            if (address.kind == StoreAddress::Kind::Sqlite && stat(address.target.c_str(), &opened) == 0) {
                entry->file = opened.st_ino;
                entry->device = opened.st_dev;
            }
        }
        const unsigned long before = entry->store->statementsRun();
        try {
            f(*entry->store);
            return;
        } catch (const StoreError& e) {
            if (!e.transient) throw;
            const bool changedNothing = entry->store->statementsRun() == before;
            entry->store.reset();
            if (!(reused && (rereadable || changedNothing))) throw;
        }
    }
}

}  // namespace vdl::batch
