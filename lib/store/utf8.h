// Well-formed UTF-8: names and texts leave the library as UTF-8, so bytes
// that are not must be refused or escaped where they come in.
#pragma once
#include <cstddef>
#include <string_view>

namespace vdl {

// Length of the well-formed UTF-8 sequence starting at s[i], 0 if there is none.
inline size_t utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else return 0;
    if (i + len > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return len;
}

inline bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t len = utf8Length(s, i);
        if (!len) return false;
        i += len;
    }
    return true;
}

}  // namespace vdl
