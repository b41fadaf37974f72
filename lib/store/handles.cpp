#include "store/handles.h"

#include <mutex>
#include <unordered_set>

namespace vdl {
namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// Headers are never deleted, so this set only grows; it lets a check tell our
// pointers from arbitrary ones before dereferencing anything.
std::unordered_set<const void*>& registry() {
    static auto* set = new std::unordered_set<const void*>();
    return *set;
}

}  // namespace

Handle::Handle(Kind k) : kind(k) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().insert(this);
}

bool isLive(const Handle* h, Kind k) {
    if (!h) return false;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        if (!registry().count(h)) return false;
    }
    return h->kind == k && h->alive;
}

}  // namespace vdl
