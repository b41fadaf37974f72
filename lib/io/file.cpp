// File kinds by suffix, whole-file reading and writing with optional gzip or
// bzip2 compression, and the number helpers of the text formats.
#include "io/file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef VDL_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef VDL_HAVE_BZIP2
#include <bzlib.h>
#endif

#include "store/utf8.h"
#include "vordal.h"

namespace vdl {

// Byte-wise comparison that stops at once when the lengths differ. Each char is cast to unsigned
// char because tolower is undefined for the negative values a plain char can hold.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

// The length test must come first: without it the subtraction would wrap around for a name shorter
// than the suffix.
bool endsWith(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && equalsIgnoreCase(name.substr(name.size() - suffix.size()), suffix);
}

// One row of the suffix table. classify copies all three fields into its result, so the suffix
// must be stored in lower case and without the dot.
struct SuffixKind {
    const char* suffix;
    FileKind kind;
    bool generic;
};

const SuffixKind kSuffixes[] = {
    {"mps", FileKind::Mps, false},     {"rew", FileKind::Mps, true},         {"lp", FileKind::Lp, false},
    {"rlp", FileKind::Lp, true},       {"sol", FileKind::Solution, false},   {"mst", FileKind::MipStart, false},
    {"hnt", FileKind::Hints, false},   {"bas", FileKind::Basis, false},      {"ord", FileKind::Priorities, false},
    {"attr", FileKind::Attributes, false}, {"json", FileKind::Json, false}, {"prm", FileKind::Params, false},
};

}  // namespace

// Peels the name from the right, first one compression suffix, then the format suffix.
// "run.MPS.gz" gives Gzip, leaves "run.MPS" and ends as kind Mps with suffix "mps". A null name
// gives the defaults.
FileName classify(const char* name) {
    FileName f;
    if (!name) return f;
    std::string_view n(name);
    if (endsWith(n, ".gz")) {
        f.compression = Compression::Gzip;
        // Drops the three characters of ".gz" so that the search for the last dot finds the format
        // suffix.
        n.remove_suffix(3);
    } else if (endsWith(n, ".bz2")) {
        f.compression = Compression::Bzip2;
        n.remove_suffix(4);
    }
    const size_t dot = n.rfind('.');
    // The compression found above is kept even when the kind stays Unknown, as for "data.gz".
    if (dot == std::string_view::npos) return f;
    const std::string_view suffix = n.substr(dot + 1);
    // The suffixes in the table are distinct, so at most one row matches; with no match the kind
    // stays Unknown and the suffix empty.
    for (const SuffixKind& s : kSuffixes) {
        if (!equalsIgnoreCase(suffix, s.suffix)) continue;
        f.kind = s.kind;
        f.genericNames = s.generic;
        f.suffix = s.suffix;
    }
    return f;
}

bool isModelKind(FileKind k) { return k == FileKind::Mps || k == FileKind::Lp; }

// Json counts as an attribute kind; Params, Unknown and the two model kinds do not. A new FileKind
// falls to the default and is refused until it is listed here.
bool isAttrKind(FileKind k) {
    switch (k) {
        case FileKind::Solution:
        case FileKind::MipStart:
        case FileKind::Hints:
        case FileKind::Basis:
        case FileKind::Priorities:
        case FileKind::Attributes:
        case FileKind::Json: return true;
        default: return false;
    }
}

// ------------------------------------------------------------------ numbers

bool parseNumber(std::string_view word, double* out) {
    // Each failing path returns before *out is assigned, so the caller's value is left alone on
    // false.
    if (word.empty()) return false;
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading '+'. A second
    // sign is refused, since from_chars would take the '-' in "+-5" by itself.
    if (word[0] == '+' || word[0] == '-') {
        negative = word[0] == '-';
        word.remove_prefix(1);
        if (word.empty() || word[0] == '+' || word[0] == '-') return false;
    }
    double v = 0.0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, v);
    // The whole word must be consumed: "12abc" stops at 'a' and fails. For an out-of-range number
    // ptr still lies past the digits, so such a word goes on to the strtod step.
    if (ptr != end) return false;
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero.
        v = std::strtod(std::string(word).c_str(), nullptr);
    } else if (ec != std::errc()) {
        return false;
    }
    // from_chars accepts "nan" as a number, so it has to be refused here.
    if (std::isnan(v)) return false;
    // Runs before the sign is put back, so "-1e400" overflows to infinity, becomes 1e100 and is
    // returned as -1e100.
    if (std::isinf(v)) v = 1e100;
    *out = negative ? -v : v;
    return true;
}

// An empty word, which is what nextWord gives at the end of a line, is reported as missing; other
// bad words are quoted in the message.
double needNumber(std::string_view word, int line, const char* what) {
    double v;
    if (!parseNumber(word, &v)) {
        if (word.empty()) throw ParseError(line, std::string("missing ") + what);
        throw ParseError(line, std::string("invalid ") + what + " '" + std::string(word) + "'");
    }
    return v;
}

void needUtf8(std::string_view text, int line) {
    if (!isUtf8(text)) throw ParseError(line, "names must be valid UTF-8 text");
}

void appendNumber(std::string& out, double v) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) {
        const int n = std::snprintf(buf, sizeof buf, "%.17g", v);
        out.append(buf, static_cast<size_t>(n));
        return;
    }
    // to_chars writes no terminating zero, so the text is delimited by ptr.
    out.append(buf, ptr);
}

// ------------------------------------------------------------------- files

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int readPlain(const char* name, std::string* text, std::string* error) {
    File f(std::fopen(name, "rb"));
    if (!f) {
        *error = std::strerror(errno);
        return VDL_ERROR_FILE_READ;
    }
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text->append(buf, n);
    // fread returns 0 both at the end of the file and on failure; ferror tells the two apart.
    if (std::ferror(f.get())) {
        *error = "read error";
        return VDL_ERROR_FILE_READ;
    }
    return 0;
}

int writePlain(const char* name, const std::string& text, std::string* error) {
    File f(std::fopen(name, "wb"));
    if (!f) {
        *error = std::strerror(errno);
        return VDL_ERROR_FILE_WRITE;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
    // Buffered data may fail to reach the disk only at close, so the result of fclose counts.
    // release() hands over the handle so that it is not closed twice; after a short write the
    // unique_ptr closes it instead.
    if (!ok || std::fclose(f.release()) != 0) {
        *error = std::strerror(errno);
        return VDL_ERROR_FILE_WRITE;
    }
    return 0;
}

#ifdef VDL_HAVE_ZLIB
int readGzip(const char* name, std::string* text, std::string* error) {
    gzFile f = gzopen(name, "rb");
    if (!f) {
        *error = errno ? std::strerror(errno) : "cannot open";
        return VDL_ERROR_FILE_READ;
    }
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text->append(buf, static_cast<size_t>(n));
    int errnum = Z_OK;
    const char* msg = gzerror(f, &errnum);
    const std::string why = msg ? msg : "";  // the text dies with the stream
    // zlib passes data without a gzip header through unchanged, so this has to be asked, while the
    // stream is still open, to tell plain input apart.
    const bool plain = gzdirect(f) == 1;
    // A stream cut short ends without an error from gzread; gzclose reports
    // it (Z_BUF_ERROR), so the end state decides.
    const int closed = gzclose(f);
    if (n < 0 || errnum != Z_OK) {
        *error = "damaged compressed data (" + why + ")";
    } else if (closed != Z_OK) {
        *error = "damaged compressed data (truncated)";
    } else if (plain) {
        *error = "not gzip-compressed data";
    } else {
        return 0;
    }
    // Decoded data was appended before the fault showed, so the text is emptied on failure,
    // including whatever it held before the call.
    text->clear();
    return VDL_ERROR_FILE_READ;
}

int writeGzip(const char* name, const std::string& text, std::string* error) {
    gzFile f = gzopen(name, "wb");
    if (!f) {
        *error = errno ? std::strerror(errno) : "cannot open";
        return VDL_ERROR_FILE_WRITE;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        // gzwrite takes an unsigned length and returns an int, so the text goes out in pieces of
        // at most 1 MiB: 2.5 MiB takes three calls.
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(text.size() - done, 1u << 20));
        ok = gzwrite(f, text.data() + done, chunk) == static_cast<int>(chunk);
        done += chunk;
    }
    // gzclose stands first so that it runs even after a failed write; it also flushes the
    // remaining data, so its result counts.
    ok = gzclose(f) == Z_OK && ok;
    if (!ok) *error = "compressed write failed";
    return ok ? 0 : VDL_ERROR_FILE_WRITE;
}
#endif

#ifdef VDL_HAVE_BZIP2
int readBzip2(const char* name, std::string* text, std::string* error) {
    File f(std::fopen(name, "rb"));
    if (!f) {
        *error = std::strerror(errno);
        return VDL_ERROR_FILE_READ;
    }
    int bzerr = BZ_OK;
    BZFILE* b = BZ2_bzReadOpen(&bzerr, f.get(), 0, 0, nullptr, 0);
    if (bzerr != BZ_OK) {
        BZ2_bzReadClose(&bzerr, b);
        *error = "damaged compressed data";
        return VDL_ERROR_FILE_READ;
    }
    char buf[1 << 16];
    while (bzerr == BZ_OK) {
        const int n = BZ2_bzRead(&bzerr, b, buf, sizeof buf);
        // The call that reports BZ_STREAM_END can still deliver the last bytes, so both states
        // append.
        if ((bzerr == BZ_OK || bzerr == BZ_STREAM_END) && n > 0) text->append(buf, static_cast<size_t>(n));
    }
    // Taken before the close, which overwrites bzerr.
    const bool ok = bzerr == BZ_STREAM_END;
    BZ2_bzReadClose(&bzerr, b);
    if (!ok) *error = "damaged compressed data";
    return ok ? 0 : VDL_ERROR_FILE_READ;
}

int writeBzip2(const char* name, const std::string& text, std::string* error) {
    File f(std::fopen(name, "wb"));
    if (!f) {
        *error = std::strerror(errno);
        return VDL_ERROR_FILE_WRITE;
    }
    int bzerr = BZ_OK;
    BZFILE* b = BZ2_bzWriteOpen(&bzerr, f.get(), 9, 0, 0);
    size_t done = 0;
    while (bzerr == BZ_OK && done < text.size()) {
        const int chunk = static_cast<int>(std::min<size_t>(text.size() - done, 1u << 20));
        BZ2_bzWrite(&bzerr, b, const_cast<char*>(text.data() + done), chunk);
        done += static_cast<size_t>(chunk);
    }
    bool ok = bzerr == BZ_OK;
    // After an error the stream is abandoned rather than finished. This must come before fclose,
    // because finishing writes the last compressed block to the file.
    BZ2_bzWriteClose(&bzerr, b, ok ? 0 : 1, nullptr, nullptr);
    ok = ok && bzerr == BZ_OK && std::fclose(f.release()) == 0;
    if (!ok) *error = "compressed write failed";
    return ok ? 0 : VDL_ERROR_FILE_WRITE;
}
#endif

// Shared end of both dispatchers for a compression left out of the build; the caller passes the
// read or write error code to return.
int unsupported(Compression c, int code, std::string* error) {
    *error = c == Compression::Gzip ? "gzip-compressed files are not supported by this build"
                                    : "bzip2-compressed files are not supported by this build";
    return code;
}

}  // namespace

int readWholeFile(const char* name, Compression c, std::string* text, std::string* error) {
    // readGzip and writeGzip look at errno when gzopen fails, and zlib can fail without setting
    // it; clearing it keeps an older error out of the message.
    errno = 0;
    switch (c) {
        case Compression::None: return readPlain(name, text, error);
        case Compression::Gzip:
#ifdef VDL_HAVE_ZLIB
            return readGzip(name, text, error);
#else
            break;
#endif
        case Compression::Bzip2:
#ifdef VDL_HAVE_BZIP2
            return readBzip2(name, text, error);
#else
            break;
#endif
    }
    return unsupported(c, VDL_ERROR_FILE_READ, error);
}

int writeWholeFile(const char* name, Compression c, const std::string& text, std::string* error) {
    errno = 0;
    switch (c) {
        case Compression::None: return writePlain(name, text, error);
        case Compression::Gzip:
#ifdef VDL_HAVE_ZLIB
            return writeGzip(name, text, error);
#else
            break;
#endif
        case Compression::Bzip2:
#ifdef VDL_HAVE_BZIP2
            return writeBzip2(name, text, error);
#else
            break;
#endif
    }
    return unsupported(c, VDL_ERROR_FILE_WRITE, error);
}

}  // namespace vdl
