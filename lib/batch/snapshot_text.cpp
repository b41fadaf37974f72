/*
 * Turns a job's values into one sealed line-based text and back. The writer appends records to a
 * body, which finish() seals under a header with its length, its checksum and a checksum of the
 * job ID. The reader's constructor undoes the seal before a record is parsed, then walks the body
 * with a position and the end of the current line. Reads must follow the order of the writes:
 * record() opens a line, the token readers consume it, and end() confirms that nothing is left.
 * Damage found in the text is thrown as SnapshotError.
 */
#include "batch/snapshot_text.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/utf8.h"

namespace vdl::batch {
namespace {

// Space and line break must be escaped because they separate tokens and records, and '%' because
// it starts an escape. '=' may stay plain: only the first byte of a token is tested as the text
// mark.
bool plainByte(unsigned char c) { return c > ' ' && c <= '~' && c != '%'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Each entry is the effect of shifting one byte value through the reflected polynomial, so crc32()
// needs one lookup per byte instead of eight steps.
std::array<unsigned long, 256> crcTable() {
    std::array<unsigned long, 256> table{};
    for (unsigned long n = 0; n < 256; ++n) {
        unsigned long c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

unsigned long crc32(std::string_view data) {
    static const std::array<unsigned long, 256> table = crcTable();
    // The register starts and ends inverted, so leading zero bytes change the result; empty data
    // gives 0.
    unsigned long c = 0xFFFFFFFFUL;
    for (const char ch : data) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFUL;
}

// ---------------------------------------------------------------- writing

void SnapshotWriter::record(const char* tag) {
    // The break goes between records, not after the last one, since end() takes a trailing break
    // for damage.
    if (!body_.empty()) body_ += '\n';
    body_ += tag;
}

void SnapshotWriter::number(double v) {
    char buf[40];
    // 17 significant digits bring any finite double back exactly; 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, " %.17g", v);
    body_ += buf;
}

void SnapshotWriter::integer(long long v) { body_ += ' ' + std::to_string(v); }

void SnapshotWriter::text(std::string_view v) {
    // Once false, the flag stays false for the writer's whole life.
    textsUtf8_ = textsUtf8_ && isUtf8(v);
    body_ += " =";
    for (const char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (plainByte(c)) {
            body_ += ch;
        } else {
            // Room for '%', two digits and the terminating zero; a UTF-8 é becomes %C3%A9.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            body_ += hex;
        }
    }
}

std::string SnapshotWriter::finish(std::string_view job) const { return sealed(kJobSnapshot, body_, job); }

// ---------------------------------------------------------------- seals

std::string sealed(const SealKind& kind, std::string_view body, std::string_view job) {
    char jobLine[16];
    std::snprintf(jobLine, sizeof jobLine, "%08lx\n", crc32(job));
    // The job line lies inside the checksummed part and counts in its length: a body of 20 bytes
    // is announced as 29.
    const std::string sealedPart = jobLine + std::string(body);
    char header[64];
    std::snprintf(header, sizeof header, "%s %d %08lx %zu\n", kind.magic, kind.version, crc32(sealedPart),
                  sealedPart.size());
    return header + sealedPart;
}

// The result is a view into `text`, which must outlive it and the SnapshotReader that keeps it.
std::string_view unsealed(const SealKind& kind, std::string_view text, std::string_view job) {
    const auto damaged = [&](const std::string& what) {
        return SnapshotError(std::string("The ") + kind.what + " is damaged: " + what);
    };
    // A job that failed before a worker could take it (too large for a
    // file-size limit, or filed in an older format) keeps no snapshot.
    if (text.empty()) throw SnapshotError(std::string("The ") + kind.what + " is missing");
    const size_t eol = text.find('\n');
    if (eol == std::string_view::npos || eol > 64) throw damaged("no header line");
    const std::string header(text.substr(0, eol));
    char magic[16] = {};
    int version = 0;
    unsigned long crc = 0;
    size_t length = 0;
    int used = 0;
    // %n gives the number of characters read, so anything after the length on the header line is
    // rejected too.
    if (std::sscanf(header.c_str(), "%15s %d %8lx %zu%n", magic, &version, &crc, &length, &used) != 4 ||
        std::strcmp(magic, kind.magic) != 0 || static_cast<size_t>(used) != header.size())
        throw damaged(std::string("not a ") + kind.what);
    // Tested before length and checksum, so that a newer format is reported as such and not as
    // damage.
    if (version > kind.version)
        throw SnapshotError(std::string("The ") + kind.what + " has format version " + std::to_string(version) +
                            ", newer than this library reads (" + std::to_string(kind.version) +
                            "): update the library");
    if (version < 1) throw damaged("unknown format version");
    std::string_view body = text.substr(eol + 1);
    if (body.size() < length)
        throw damaged("truncated (" + std::to_string(body.size()) + " of " + std::to_string(length) + " bytes)");
    if (body.size() > length) throw damaged("bytes beyond its end");
    if (crc32(body) != crc) throw damaged("checksum mismatch");
    if (version == 1) return body;  // names no job
    const size_t jobEnd = body.find('\n');
    unsigned long jobCrc = 0;
    int jobUsed = 0;
    // Without a line break this is empty and fails the size test below, so jobEnd is a real
    // position when the body is cut after it.
    const std::string jobLine(body.substr(0, jobEnd == std::string_view::npos ? 0 : jobEnd));
    if (jobLine.size() != 8 || std::sscanf(jobLine.c_str(), "%8lx%n", &jobCrc, &jobUsed) != 1 || jobUsed != 8)
        throw damaged("it names no job");
    if (crc32(job) != jobCrc) throw damaged("it is sealed to another job");
    return body.substr(jobEnd + 1);
}

// ---------------------------------------------------------------- reading

SnapshotReader::SnapshotReader(std::string_view snapshot, std::string_view job)
    : body_(unsealed(kJobSnapshot, snapshot, job)) {}

void SnapshotReader::damaged(const std::string& what) const {
    std::string where = *tag_ ? std::string(" in record '") + tag_ + "'" : "";
    throw SnapshotError("The job snapshot is damaged: " + what + where);
}

void SnapshotReader::record(const char* tag) {
    if (pos_ < recordEnd_) damaged("extra values");
    // Both positions are 0 before the first record, which has no break ahead of it.
    if (recordEnd_ > 0) ++pos_;  // the line break after the previous record
    if (pos_ >= body_.size()) damaged(std::string("record '") + tag + "' missing");
    const size_t eol = body_.find('\n', pos_);
    recordEnd_ = eol == std::string_view::npos ? body_.size() : eol;
    tag_ = tag;
    // The first cut keeps the tag within its line when the next space belongs to a later record,
    // or when there is none.
    const std::string_view found = body_.substr(pos_, recordEnd_ - pos_).substr(0, body_.find(' ', pos_) - pos_);
    if (found != tag) damaged("expected record '" + std::string(tag) + "'");
    pos_ += found.size();
}

std::string_view SnapshotReader::token(const char* what) {
    if (pos_ >= recordEnd_ || body_[pos_] != ' ') damaged(std::string("missing ") + what);
    ++pos_;
    size_t end = pos_;
    while (end < recordEnd_ && body_[end] != ' ') ++end;
    const std::string_view t = body_.substr(pos_, end - pos_);
    pos_ = end;
    if (t.empty()) damaged(std::string("empty ") + what);
    return t;
}

double SnapshotReader::number() {
    const std::string t(token("number"));
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // A token that is no number at all leaves `end` at its first character, so this test catches
    // it as well as trailing characters.
    if (*end) damaged("'" + t.substr(0, 40) + "' is not a number");
    return v;
}

long long SnapshotReader::integer(long long lo, long long hi) {
    const std::string t(token("integer"));
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success; without the reset an
    // earlier error would reject a good value.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (*end || errno || v < lo || v > hi) damaged("'" + t.substr(0, 40) + "' is not an integer in range");
    return v;
}

// The bound is taken before the count's own token is consumed: with 10 bytes left, a count of 11
// is refused.
size_t SnapshotReader::count() { return static_cast<size_t>(integer(0, static_cast<long long>(body_.size() - pos_))); }

std::string SnapshotReader::text() {
    const std::string_view t = token("text");
    // An empty text is a lone '=', so token() can treat an empty token as damage.
    if (t[0] != '=') damaged("a text expected");
    std::string out;
    out.reserve(t.size() - 1);
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i] != '%') {
            out += t[i];
            continue;
        }
        // A bad first digit makes `lo` -1 too, so one test covers both digits and a cut-off
        // escape. "%20" gives 2 * 16 + 0 = 32, a space.
        const int hi = i + 2 < t.size() ? hexDigit(t[i + 1]) : -1, lo = hi >= 0 ? hexDigit(t[i + 2]) : -1;
        if (lo < 0) damaged("a broken escape in a text");
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // Names leave the library as UTF-8 (a JSON solution must decode): the
    // submitter files no other, so other bytes are damage.
    if (!isUtf8(out)) damaged("a text that is not UTF-8");
    return out;
}

void SnapshotReader::endRecord() {
    if (pos_ < recordEnd_) damaged("extra values");
}

void SnapshotReader::end() {
    endRecord();
    if (recordEnd_ < body_.size()) damaged("records beyond its end");
}

}  // namespace vdl::batch
