// The handle range: a large span of addresses reserved once (no memory is
// committed for it) and handed out in order by a bump pointer, committed a
// chunk at a time.  A table of the handles not yet freed tells ours from any
// other pointer; pages on which every handle has been freed are given back to
// the system (their addresses stay reserved, so none is ever reused).
#include "store/handles.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace vdl {
namespace {

constexpr size_t kReserved = size_t{64} << 30;  // 64 GiB of addresses: some hundred million handles
// Under a limit of the address space, a smaller range: still some hundred
// thousand handles.
constexpr size_t kLeastReserved = size_t{64} << 20;
constexpr size_t kCommitChunk = size_t{1} << 20;
constexpr size_t kAlign = alignof(std::max_align_t);

class HandleRange {
public:
    // Null when the range or the memory is used up: never throws, so that
    // the nothrow form of Handle's new keeps its word.
    void* allocate(size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!reserve()) return nullptr;
        size = (std::max<size_t>(size, 1) + kAlign - 1) / kAlign * kAlign;
        if (size > reserved_ - used_ || !commit(used_ + size)) return nullptr;
        char* p = base_ + used_;
        // The tables grow node by node; when one cannot, the entries made
        // so far are taken back and nothing has changed.
        size_t counted = 0;
        try {
            objects_.emplace(p, size);
            forEachPage(p, size, [&](size_t page) {
                ++pageUse_[page];
                ++counted;
            });
        } catch (const std::bad_alloc&) {
            objects_.erase(p);
            forEachPage(p, size, [&](size_t page) {
                if (counted == 0) return;
                --counted;
                if (--pageUse_[page] == 0) pageUse_.erase(page);
            });
            return nullptr;
        }
        const size_t oldPage = pageOf(used_);
        used_ += size;
        // The page the bump pointer left gets no more handles: if all of its
        // handles are gone already, it goes back now.
        if (pageOf(used_) != oldPage) releaseIfUnused(oldPage);
        return p;
    }

    // Reserves the range now: the library does so when it is loaded, before
    // a limit of the address space is likely to be set.
    void reserveNow() {
        std::lock_guard<std::mutex> lock(mutex_);
        reserve();
    }

    // Forgets the handle at p; the object is destroyed by the caller in
    // between, and its pages are released afterwards (`release`).
    bool forget(const void* p, size_t* size) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = objects_.find(p);
        if (it == objects_.end()) return false;
        *size = it->second;
        objects_.erase(it);
        return true;
    }

    void release(const void* p, size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        forEachPage(p, size, [&](size_t page) {
            auto it = pageUse_.find(page);
            if (it != pageUse_.end() && --it->second == 0) releaseIfUnused(page);
        });
    }

    bool isLive(const Handle* h, Kind k) {
        std::lock_guard<std::mutex> lock(mutex_);
        return objects_.count(h) != 0 && h->kind == k && h->alive;
    }

private:
    bool reserve() {
        if (base_) return true;
        pageSize_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        for (size_t size = kReserved; size >= kLeastReserved; size /= 2) {
            void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) continue;
            base_ = static_cast<char*>(p);
            reserved_ = size;
            return true;
        }
        return false;
    }

    bool commit(size_t end) {
        if (end <= committed_) return true;
        const size_t upTo = std::min(reserved_, (end + kCommitChunk - 1) / kCommitChunk * kCommitChunk);
        if (mprotect(base_ + committed_, upTo - committed_, PROT_READ | PROT_WRITE) != 0) return false;
        committed_ = upTo;
        return true;
    }

    size_t pageOf(size_t offset) const { return offset / pageSize_; }

    template <typename F>
    void forEachPage(const void* p, size_t size, F f) const {
        const size_t offset = static_cast<size_t>(static_cast<const char*>(p) - base_);
        for (size_t page = pageOf(offset); page <= pageOf(offset + size - 1); ++page) f(page);
    }

    // A page without handles that the bump pointer has left is returned.
    void releaseIfUnused(size_t page) {
        if (page >= pageOf(used_)) return;
        auto it = pageUse_.find(page);
        if (it == pageUse_.end() || it->second != 0) return;
        pageUse_.erase(it);
        madvise(base_ + page * pageSize_, pageSize_, MADV_DONTNEED);
    }

    std::mutex mutex_;
    char* base_ = nullptr;
    size_t pageSize_ = 4096, reserved_ = 0, used_ = 0, committed_ = 0;
    std::unordered_map<const void*, size_t> objects_;  // handles not yet freed, with their sizes
    std::unordered_map<size_t, unsigned> pageUse_;     // live handles per page in use
};

HandleRange& range() {
    static auto* r = new HandleRange();  // outlives every static that may free a handle
    return *r;
}

[[maybe_unused]] const bool reservedAtLoad = (range().reserveNow(), true);

}  // namespace

void* Handle::operator new(std::size_t size) {
    if (void* p = range().allocate(size)) return p;
    throw std::bad_alloc();
}

void* Handle::operator new(std::size_t size, const std::nothrow_t&) noexcept { return range().allocate(size); }

void Handle::operator delete(void* p) noexcept {
    size_t size;
    if (p && range().forget(p, &size)) range().release(p, size);
}

bool isLive(const Handle* h, Kind k) { return h && range().isLive(h, k); }

void retire(Handle* h) {
    size_t size;
    if (!h || !range().forget(h, &size)) return;
    h->~Handle();  // may free further handles (a model its callback data)
    range().release(h, size);
}

}  // namespace vdl
