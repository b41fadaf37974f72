// The text layer of a job snapshot: a sealed text (a header line, then the
// sealed part: the line naming the job, then the body), whose body holds
// records of tokens.
//
//   VORDALJOB <version> <crc32 of the sealed part, 8 hex digits> <its bytes>\n
//   <crc32 of the job's ID, 8 hex digits>\n
//   <body: one record per line, "tag token token ...">
//
// A token is a number (the shortest decimal that reads back exactly, or
// inf, -inf, nan), an integer, or a text written as '=' followed by its
// bytes, each byte outside '!'..'~' and each '%' as %XX; a text is
// well-formed UTF-8.  A snapshot is thus printable ASCII whatever the names
// it carries, and any store column type holds it.  Damage and truncation
// show as a wrong length or checksum, a text put into another job's row as
// the wrong job; a snapshot of a newer version is refused by its number,
// which the header line of every version carries where version 1 had it.
// Version 1, which older libraries write, has no job line: it is read
// without that check.  Job solutions are sealed the same way.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vdl::batch {

// A snapshot that cannot be read, with the reason.
struct SnapshotError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a sealed text holds, as its header and messages name it.
struct SealKind {
    const char* magic;  // the header's first word
    int version;        // the newest version this library reads and writes
    const char* what;   // "job snapshot", for messages
};
inline constexpr SealKind kJobSnapshot{"VORDALJOB", 2, "job snapshot"};
inline constexpr SealKind kJobSolution{"VORDALSOLUTION", 2, "stored solution"};

// `body` under a header of `kind` with its length and checksum, sealed to
// the job `job` (its ID).
std::string sealed(const SealKind& kind, std::string_view body, std::string_view job);
// The body of a text sealed to the job `job`; throws SnapshotError when the
// header, the length or a checksum does not match, or its version is newer.
std::string_view unsealed(const SealKind& kind, std::string_view text, std::string_view job);

class SnapshotWriter {
public:
    // Starts a record: a new line holding its tag.
    void record(const char* tag);
    void number(double v);
    void integer(long long v);
    void text(std::string_view v);
    // Whether every text written was well-formed UTF-8; the snapshot of a
    // model whose texts are not must not be filed.
    bool textsUtf8() const { return textsUtf8_; }
    // The finished snapshot of the job `job`: header and body.
    std::string finish(std::string_view job) const;

private:
    std::string body_;
    bool textsUtf8_ = true;
};

class SnapshotReader {
public:
    // Checks the seal to the job `job` (unsealed); throws SnapshotError.
    SnapshotReader(std::string_view snapshot, std::string_view job);
    // Moves to the next record, which must carry `tag`.
    void record(const char* tag);
    double number();
    long long integer(long long lo, long long hi);
    // A count of items that follow, each taking at least one byte of what
    // is left: a damaged count never makes a reader allocate without bound.
    size_t count();
    std::string text();
    // The record must hold no further token.
    void endRecord();
    // The body must hold no further record.
    void end();

private:
    std::string_view token(const char* what);
    [[noreturn]] void damaged(const std::string& what) const;

    std::string_view body_;
    size_t pos_ = 0;        // next byte of body_
    size_t recordEnd_ = 0;  // end of the current record's line
    const char* tag_ = "";
};

// CRC-32 (the polynomial of zlib, PNG and Ethernet) of `data`.
unsigned long crc32(std::string_view data);

}  // namespace vdl::batch
