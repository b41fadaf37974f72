#include "batch/store_pool.h"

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
};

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
    for (bool reused = entry->store != nullptr;; reused = false) {
        if (!entry->store) {
            entry->store = std::make_unique<JobStore>(address);
            entry->owner = getpid();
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
