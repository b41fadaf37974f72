// Room for HiGHS's worker threads before its first run on a thread.  HiGHS
// starts a pool of worker threads per calling thread at that thread's first
// run; a thread it cannot start there ends the process (its pool's
// constructor throws with threads already running), and so does a worker
// that finds no memory for its thread-local data.  So as many threads are
// started and joined first (their stacks stay in the system's cache of thread
// stacks, where HiGHS's workers find them), room is left for what the
// workers take, and the pool is started at once, before the run allocates
// anything; a run for which this fails is refused as out of memory instead.
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel/HighsParallel.h"
#include "solve/address_room.h"
#include "solve/highs/highs_run.h"

namespace vdl {
namespace {

thread_local bool poolStarted = false;

// Thread-local data of a library loaded at run time (this one, HiGHS's) is
// made on its first use in each thread, and a thread that finds no memory
// for it is ended by the system's loader.  The loading thread, which most
// programs solve on, makes its own now, while memory is at hand.
[[maybe_unused]] const bool threadDataMade = (poolStarted = false, HighsTaskExecutor::getThisWorkerDeque(), true);

// Room left beyond the workers' stacks for the pool's queues and the
// workers' thread-local data.
constexpr size_t kPoolMargin = size_t{16} << 20;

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
    if (poolStarted) return;
    int threads = static_cast<int>(highs.getOptions().threads);
    if (threads <= 0) threads = static_cast<int>((std::thread::hardware_concurrency() + 1) / 2);
    if (threads > 1) {
        tryThreads(threads - 1);
        ensureAddressRoom(kPoolMargin);
    }
    // The pool HiGHS's own run would start, with the same count.
    highs::parallel::initialize_scheduler(static_cast<int>(highs.getOptions().threads));
    poolStarted = true;
}

}  // namespace vdl
