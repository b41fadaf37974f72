// Tagged handles: every object the library hands out starts with a kind tag
// and a liveness flag.  Handles live in an address range of their own that is
// handed out once, in order: a freed handle's address is never given to
// another object while the process lives, so a stale pointer is always
// recognised, while the memory of freed handles goes back to the system
// (memory stays flat however many handles are made and freed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace vdl {

enum class Kind : std::uint32_t { Env = 0x56454e56, Model = 0x564d4f44, Batch = 0x56424154, CbData = 0x56434244 };

struct Handle {
    explicit Handle(Kind k) : kind(k) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    virtual ~Handle() = default;
    const Kind kind;
    bool alive = true;

    // Every handle object is made with `new` from the handle range; throws
    // std::bad_alloc (or returns null for the nothrow form) when it is used up.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;  // a constructor threw
};

// True when h was handed out by this library, is of kind k, is not freed and
// is live.  Only the address is compared until it is known to be ours.
bool isLive(const Handle* h, Kind k);

// Frees the handle: it stops being ours at once (every later check of its
// address fails), its object is destroyed, and its memory is returned once
// nothing else lives on its pages.  Null or already freed: nothing happens.
void retire(Handle* h);

// The handle itself when it is live and of T's kind, else null.
template <typename T>
T* live(T* p) {
    return isLive(p, T::kKind) ? p : nullptr;
}

}  // namespace vdl
