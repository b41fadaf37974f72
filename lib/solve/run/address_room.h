// Whether the address space has room for a block of memory: tried before a
// step that an engine cannot survive running out of memory in (HiGHS starting
// its worker threads, SCIP creating an instance), so that the solve is
// refused as out of memory instead.
#pragma once
#include <cstddef>

namespace vdl {

// Throws std::bad_alloc when `bytes` of address space cannot be mapped now.
void ensureAddressRoom(size_t bytes);

}  // namespace vdl
