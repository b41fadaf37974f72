// Room for HiGHS's worker threads before its first run on a thread.  HiGHS
// starts a pool of worker threads per calling thread at that thread's first
// run; a thread it cannot start there ends the process (its pool's
// constructor throws with threads already running).  So as many threads are
// started and joined first: their stacks stay in the system's cache of
// thread stacks, where HiGHS's workers find them, and a run for which they
// cannot be started is refused as out of memory instead.
#include <sys/mman.h>

#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel/HighsTaskExecutor.h"
#include "solve/highs/highs_run.h"

namespace vdl {
namespace {

thread_local bool poolStarted = false;

// Thread-local data of a library loaded at run time (this one, HiGHS's) is
// made on its first use in each thread, and a thread that finds no memory
// for it is ended by the system's loader.  The loading thread, which most
// programs solve on, makes its own now, while memory is at hand.
[[maybe_unused]] const bool threadDataMade = (poolStarted = false, HighsTaskExecutor::getThisWorkerDeque(), true);

// Room left beyond the workers' stacks for what the run allocates before
// they have started (the pool's queues, the workers' thread-local data).
constexpr size_t kRunMargin = size_t{16} << 20;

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

void tryMargin() {
    void* p = mmap(nullptr, kRunMargin, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    munmap(p, kRunMargin);
}

}  // namespace

void ensureWorkerRoom(const Highs& highs) {
    if (poolStarted) return;
    int threads = static_cast<int>(highs.getOptions().threads);
    if (threads <= 0) threads = static_cast<int>((std::thread::hardware_concurrency() + 1) / 2);
    if (threads > 1) {
        tryThreads(threads - 1);
        tryMargin();
    }
    poolStarted = true;
}

}  // namespace vdl
