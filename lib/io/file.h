// Files as whole texts: the kind a name denotes, transparent (de)compression,
// and the text helpers every format shares (numbers, names, parse errors).
#pragma once
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vdl {

enum class Compression { None, Gzip, Bzip2 };

enum class FileKind {
    Unknown,
    Mps,
    Lp,
    Solution,   // .sol
    MipStart,   // .mst
    Hints,      // .hnt
    Basis,      // .bas
    Priorities, // .ord
    Attributes, // .attr
    Json,       // .json
    Params,     // .prm
};

struct FileName {
    FileKind kind = FileKind::Unknown;
    Compression compression = Compression::None;
    bool genericNames = false;  // .rew and .rlp: written with generic element names
    std::string suffix;         // the format suffix, lower case, without the dot
};

// The kind a file name denotes by its suffix (letter case ignored), after an
// optional compression suffix.
FileName classify(const char* name);
bool isModelKind(FileKind k);
bool isAttrKind(FileKind k);

// Reads or writes a whole file, compressed by its name.  Return 0 or fill
// *error (without the file name) and return the error code.
int readWholeFile(const char* name, Compression c, std::string* text, std::string* error);
int writeWholeFile(const char* name, Compression c, const std::string& text, std::string* error);

// A parse failure at a line of the file being read.
struct ParseError : std::runtime_error {
    int line;
    ParseError(int l, const std::string& what) : std::runtime_error(what), line(l) {}
};

// A model the file being written cannot hold as it is (a name it cannot
// keep); the text names the element.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws a ParseError at `line` unless `text` (names read from a file) is
// well-formed UTF-8, as every name handed out must be.
void needUtf8(std::string_view text, int line);

// Lines of a text, '\r' stripped, counted from 1.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view* line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view l = text_.substr(pos_, end - pos_);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        pos_ = end + 1;
        ++lineno_;
        *line = l;
        return true;
    }
    int lineno() const { return lineno_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int lineno_ = 0;
};

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits off the next blank-separated word; empty at the end of the line.
inline std::string_view nextWord(std::string_view& rest) {
    size_t i = 0;
    while (i < rest.size() && isBlank(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !isBlank(rest[j])) ++j;
    std::string_view word = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return word;
}

inline std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b);

// A whole word as a number: decimal or scientific notation with an optional
// sign, or inf / infinity; infinities become +-1e100.  False for anything else.
bool parseNumber(std::string_view word, double* out);
// The same, throwing a ParseError naming `what` on failure.
double needNumber(std::string_view word, int line, const char* what);

// The shortest text that reads back as exactly v; infinities are written as
// +-1e+100 (the library's infinity) so that every value survives.
void appendNumber(std::string& out, double v);

}  // namespace vdl
