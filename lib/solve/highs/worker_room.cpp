// Room for HiGHS's worker threads before its first run on a thread.  HiGHS
// starts a pool of worker threads per calling thread at that thread's first
// run; a thread it cannot start there ends the process (its pool's
// constructor throws with threads already running).  So the address space
// the workers' stacks take is tried first, and a run without that room is
// refused as out of memory instead.
#include <pthread.h>
#include <sys/mman.h>

#include <new>
#include <thread>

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

// What one worker thread takes of the address space: its stack and guard
// page, with a margin for its thread-local data and its task queue.
size_t workerFootprint() {
    size_t stack = size_t{8} << 20;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }
    return stack + (size_t{1} << 20);
}

// Room left beyond the workers' own for what the run allocates before they
// have started (the solver's copy of the model, the pool's queues).
constexpr size_t kRunMargin = size_t{16} << 20;

}  // namespace

void ensureWorkerRoom(const Highs& highs) {
    if (poolStarted) return;
    int threads = static_cast<int>(highs.getOptions().threads);
    if (threads <= 0) threads = static_cast<int>((std::thread::hardware_concurrency() + 1) / 2);
    if (threads > 1) {
        const size_t room = static_cast<size_t>(threads - 1) * workerFootprint() + kRunMargin;
        void* p = mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        munmap(p, room);
    }
    poolStarted = true;
}

}  // namespace vdl
