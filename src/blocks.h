// The module body: one marshalled code object per source block, in run order.
#pragma once
#include <cstddef>

struct VdlBlock {
    const char* stem;
    const unsigned char* data;
    size_t size;
};

extern const VdlBlock kVdlBlocks[];
extern const size_t kVdlBlockCount;
