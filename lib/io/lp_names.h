// The names an LP file can hold, as its reader and writer agree on them: a
// word up to a blank, line end, comment or operator character, where '['
// inside a name opens a bracket that a later ']' closes, so the names that
// indexed adders make (x[1,2]) stay whole.
#pragma once
#include <string_view>

namespace vdl {

inline bool isLpOperator(char c) { return std::string_view("+-*^/<>=:[]|").find(c) != std::string_view::npos; }

// Length of the name that starts `text`.
inline size_t lpNameLength(std::string_view text) {
    int open = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' && i > 0) {
            ++open;
        } else if (c == ']' && open > 0) {
            --open;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n' || c == '\\' ||
                   isLpOperator(c)) {
            break;
        }
    }
    return i;
}

}  // namespace vdl
