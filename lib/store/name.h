// The name of a variable or linear row, kept in 16 bytes, and the list of
// them that a model keeps (NameList, below).
//
// Models carry hundreds of thousands of generated names ("assign[1999,99]"),
// nearly all of them 15 bytes or shorter, so such a name lives inside the
// object itself: its bytes, a NUL, and 15 - length in the last byte, which
// makes the last byte the terminator of a 15-byte name.  A longer name lives
// in one heap block (its length, its bytes, a NUL) whose address fills the
// first bytes; the last byte then holds kOnHeap, a value no short name's
// last byte can take.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vdl {

class Name {
public:
    Name() noexcept { clear(); }
    Name(std::string_view text) { store(text); }
    Name(const std::string& text) : Name(std::string_view(text)) {}
    Name(const char* text) : Name(std::string_view(text)) {}
    Name(const Name& other) : Name(other.view()) {}
    Name(Name&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, kBytes);
        other.clear();
    }
    ~Name() { release(); }

    Name& operator=(const Name& other) { return assign(other.view()); }
    Name& operator=(Name&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, kBytes);
            other.clear();
        }
        return *this;
    }
    Name& operator=(std::string_view text) { return assign(text); }
    Name& operator=(const std::string& text) { return assign(text); }
    Name& operator=(const char* text) { return assign(text); }

    bool empty() const { return tag() == kShortMax; }
    size_t size() const {
        if (!onHeap()) return kShortMax - tag();
        size_t n;
        std::memcpy(&n, block(), sizeof n);
        return n;
    }
    const char* c_str() const { return onHeap() ? block() + sizeof(size_t) : bytes_; }
    std::string_view view() const { return {c_str(), size()}; }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const Name& a, const Name& b) { return a.view() == b.view(); }
    friend bool operator!=(const Name& a, const Name& b) { return !(a == b); }
    // Comparisons with any text type (std::string, std::string_view, C strings).
    template <class Text, class = std::enable_if_t<std::is_convertible_v<const Text&, std::string_view>>>
    friend bool operator==(const Name& a, const Text& b) {
        return a.view() == std::string_view(b);
    }
    template <class Text, class = std::enable_if_t<std::is_convertible_v<const Text&, std::string_view>>>
    friend bool operator==(const Text& a, const Name& b) {
        return b == a;
    }
    template <class Text, class = std::enable_if_t<std::is_convertible_v<const Text&, std::string_view>>>
    friend bool operator!=(const Name& a, const Text& b) {
        return !(a == b);
    }
    template <class Text, class = std::enable_if_t<std::is_convertible_v<const Text&, std::string_view>>>
    friend bool operator!=(const Text& a, const Name& b) {
        return !(b == a);
    }

private:
    static constexpr size_t kBytes = 16;
    static constexpr size_t kShortMax = kBytes - 1;
    static constexpr unsigned char kOnHeap = 0xFF;

    unsigned char tag() const { return static_cast<unsigned char>(bytes_[kShortMax]); }
    bool onHeap() const { return tag() == kOnHeap; }
    char* block() const {
        char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    void clear() noexcept {
        bytes_[0] = '\0';
        bytes_[kShortMax] = static_cast<char>(kShortMax);
    }
    void release() noexcept {
        if (onHeap()) delete[] block();
    }
    // Fills a name that holds no heap block.
    void store(std::string_view text) {
        const size_t n = text.size();
        if (n <= kShortMax) {
            if (n > 0) std::memcpy(bytes_, text.data(), n);  // an empty view may hold no pointer
            bytes_[n] = '\0';
            bytes_[kShortMax] = static_cast<char>(kShortMax - n);
            return;
        }
        char* p = new char[sizeof n + n + 1];
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, text.data(), n);
        p[sizeof n + n] = '\0';
        std::memcpy(bytes_, &p, sizeof p);
        bytes_[kShortMax] = static_cast<char>(kOnHeap);
    }
    // The new text is copied before the old one is freed: it may lie inside it.
    Name& assign(std::string_view text) {
        Name fresh(text);
        *this = std::move(fresh);
        return *this;
    }

    alignas(sizeof(char*)) char bytes_[kBytes];
};

static_assert(sizeof(Name) == 16, "a name takes 16 bytes");
static_assert(sizeof(char*) <= 15, "a heap address fits before the tag byte");

// The names of a model's variables or linear rows: size() names, of which
// only the part up to the last one set is stored, so that elements added
// without names take no room.  Names are read with [] and written with set.
class NameList {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Name& operator[](size_t i) const { return i < stored_.size() ? stored_[i] : none(); }

    // Sets the name of element i (i < size()).
    void set(size_t i, std::string_view text) {
        if (i >= stored_.size()) {
            if (text.empty()) return;
            stored_.resize(i + 1);
        }
        stored_[i] = text;
    }
    void push_back(std::string_view text) {
        if (!text.empty()) {
            stored_.resize(size_);
            stored_.emplace_back(text);
        }
        ++size_;
    }
    void push_back(const Name& name) { push_back(name.view()); }
    void push_back(const char* text) { push_back(std::string_view(text)); }
    void push_back(const std::string& text) { push_back(std::string_view(text)); }
    template <class Text>
    void emplace_back(const Text& text) {
        push_back(text);
    }
    void emplace_back() { ++size_; }
    void resize(size_t n) {
        if (stored_.size() > n) stored_.resize(n);
        size_ = n;
    }
    void clear() { resize(0); }
    // Keeps the names of the elements whose map entry is not negative, in
    // order (map holds one entry per element).
    template <class Map>
    void keep(const Map& map) {
        size_t out = 0;
        for (size_t i = 0; i < stored_.size(); ++i) {
            if (map[i] < 0) continue;
            if (out != i) stored_[out] = std::move(stored_[i]);
            ++out;
        }
        stored_.resize(out);
        size_t kept = 0;
        for (size_t i = 0; i < size_; ++i) kept += map[i] >= 0;
        size_ = kept;
    }
    // The names of the first n elements.
    NameList head(size_t n) const {
        NameList out;
        out.stored_.assign(stored_.begin(), stored_.begin() + static_cast<std::ptrdiff_t>(std::min(n, stored_.size())));
        out.size_ = std::min(n, size_);
        return out;
    }

private:
    static const Name& none() {
        static const Name empty;
        return empty;
    }
    std::vector<Name> stored_;
    size_t size_ = 0;
};

}  // namespace vdl
