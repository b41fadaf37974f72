// Tagged handles: every object the library hands out starts with a kind tag
// and a liveness flag, and its address is recorded for the life of the
// process.  A freed object keeps its small header (a tombstone) so its address
// is never reused and a stale pointer is always recognised.
#pragma once
#include <cstdint>

namespace vdl {

enum class Kind : std::uint32_t { Env = 0x56454e56, Model = 0x564d4f44, Batch = 0x56424154, CbData = 0x56434244 };

struct Handle {
    explicit Handle(Kind k);
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const Kind kind;
    bool alive = true;
};

// True when h was handed out by this library, is of kind k and not freed.
// Only the address is compared until it is known to be ours.
bool isLive(const Handle* h, Kind k);

// The handle itself when it is live and of T's kind, else null.
template <typename T>
T* live(T* p) {
    return isLive(p, T::kKind) ? p : nullptr;
}

}  // namespace vdl
