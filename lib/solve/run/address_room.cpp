/*
 * Probes for address space by mapping the whole size without access rights, then unmapping it
 * immediately.
 */
#include "solve/run/address_room.h"

#include <sys/mman.h>

#include <new>

namespace vdl {

void ensureAddressRoom(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    munmap(p, bytes);
}

}  // namespace vdl
