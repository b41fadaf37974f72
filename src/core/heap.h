// Returning freed heap memory to the system after bulk work.
//
// Building a family of a million elements or an objective of a million
// terms grows arrays step by step; the smaller buffers they grew through are
// freed, but stay resident as free heap until something of their size is
// allocated again.  After such a step the kernels hand those pages back, so
// that the model's peak memory is what it holds, not what it held on the
// way.  Small steps skip it: walking the heap costs more than it saves.
#pragma once
#include <cstddef>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace heap {

inline constexpr size_t kBulkElements = size_t{1} << 16;

inline void releaseAfterBulk(size_t elements) {
#ifdef __GLIBC__
    if (elements >= kBulkElements) malloc_trim(0);
#else
    (void)elements;
#endif
}

}  // namespace heap
