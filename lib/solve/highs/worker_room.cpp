// Room for HiGHS's worker threads before its first run on a thread.  HiGHS
// starts a pool of worker threads per calling thread at that thread's first
// run; a thread it cannot start there ends the process (its pool's
// constructor throws with threads already running), and so does a worker
// that finds no memory for its thread-local data.  Each worker maps a stack
// and, at its first allocation, reserves a malloc arena (64 MiB, mapped twice
// over for alignment); workers starting at once reserve theirs while the
// next ones' stacks are mapped.  So under an address-space limit that leaves
// less room than the whole pool may reserve, HiGHS runs on the calling thread
// alone (when the user left its thread count to HiGHS).  Otherwise as many
// threads are started and joined first (their stacks stay in the system's
// cache of thread stacks, where HiGHS's workers find them), room is left for
// what the workers take, and the pool is started at once, before the run
// allocates anything; a run for which this fails is refused as out of memory.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel/HighsParallel.h"
#include "solve/run/address_room.h"
#include "solve/highs/highs_run.h"

namespace vdl {
namespace {

thread_local bool poolStarted = false;
thread_local int poolThreads = 0;  // the count the pool was started with

// Thread-local data of a library loaded at run time (this one, HiGHS's) is
// made on its first use in each thread, and a thread that finds no memory
// for it is ended by the system's loader.  The loading thread, which most
// programs solve on, makes its own now, while memory is at hand.
[[maybe_unused]] const bool threadDataMade = (poolStarted = false, HighsTaskExecutor::getThisWorkerDeque(), true);

// Room left beyond the workers' stacks for the pool's queues and the
// workers' thread-local data.
constexpr size_t kPoolMargin = size_t{16} << 20;

// The stack size of a thread started without attributes, as HiGHS's are.
size_t defaultStackSize() {
    pthread_attr_t attr;
    size_t size = size_t{8} << 20;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

// What a worker may reserve: its stack, and its malloc arena mapped twice.
constexpr size_t kArenaReservation = size_t{128} << 20;

// Address space left under the process's limit; SIZE_MAX without a limit.
size_t addressHeadroom() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const size_t used = static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > used ? static_cast<size_t>(limit.rlim_cur) - used : 0;
}

void tryThreads(int count) {
    std::vector<std::thread> tried;
    tried.reserve(static_cast<size_t>(count));
    try {
        for (int k = 0; k < count; ++k) tried.emplace_back([] {});
    } catch (const std::system_error&) {
        for (std::thread& t : tried) t.join();
        throw std::bad_alloc();
    }
    for (std::thread& t : tried) t.join();
}

}  // namespace

void ensureWorkerRoom(const Highs& highs) {
    const int option = static_cast<int>(highs.getOptions().threads);
    // HiGHS refuses a run whose thread count differs from its pool's (its
    // model status then "Not Set"): a Threads set after this thread's first
    // run starts the pool again with the new count.  No run is in progress
    // on this thread here.
    if (poolStarted && (option <= 0 || option == poolThreads)) return;
    if (poolStarted) {
        Highs::resetThreadScheduler(true);
        poolStarted = false;
    }
    // The count HiGHS's scheduler takes for the option's default of 0.
    int threads = option > 0 ? option : static_cast<int>(highs::parallel::available_core_count());
    const size_t perWorker = defaultStackSize() + kArenaReservation;
    if (option <= 0 && threads > 1 && addressHeadroom() < kPoolMargin + static_cast<size_t>(threads - 1) * perWorker)
        threads = 1;
    if (threads > 1) {
        tryThreads(threads - 1);
        // The system keeps only a few freed stacks for reuse: room for all
        // the workers' stacks is checked, not only that they could start.
        ensureAddressRoom(kPoolMargin + static_cast<size_t>(threads - 1) * defaultStackSize());
    }
    // The pool HiGHS's own run would start, with the same count.
    highs::parallel::initialize_scheduler(threads);
    poolStarted = true;
    poolThreads = threads;
}

}  // namespace vdl
