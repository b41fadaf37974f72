/*
 * Escapes store text byte by byte for display, so that a line break in it, shown as \x0A, cannot
 * split a log line.
 */
#include <cstdio>

#include "batch/store_connection.h"
#include "store/utf8.h"

namespace vdl::batch {

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t len = utf8Length(text, i);
        if (len && byte >= 0x20 && byte != 0x7f) {
            out.append(text, i, len);
            i += len;
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
        // Only one byte is skipped, so well-formed text right after a bad byte is kept.
        ++i;
    }
    return out;
}

}  // namespace vdl::batch
