// Parameter files: one "name value" pair per line, '#' starts a comment
// line.  Reading applies every value or none; writing lists the values that
// differ from their defaults, never a secret one.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "store/env.h"
#include "store/errors.h"

namespace vdl {
namespace {

// The npos test must come first, since substr(npos) would throw for an all-blank string. The
// carriage return counts as a blank so that files with CRLF line ends read the same.
std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Parses text as a whole int or double; false when anything is left over.
bool parseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
    // good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Where long has 64 bits, 3000000000 parses without ERANGE and only the INT32 limits reject
    // it. Text without digits, such as "-", leaves end at its start and fails the first test.
    if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

// Writes *out even when it returns false, so the caller must use the number only on success.
// strtod also takes words such as "inf"; judging the value is left to checkDblValue.
bool parseDouble(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// The checked value of one file line for parameter id; 0 or an error code
// with the message in *error.
int parseValue(ParamId id, const std::string& text, ParamValue* value, std::string* error) {
    const ParamDef& d = paramDef(id);
    int i = 0;
    double x = 0.0;
    switch (d.type) {
        case ParamType::Int:
            // Text that is no number breaks out to the shared message below, while a number that
            // checkIntValue refuses returns that function's own code and message.
            if (parseInt(text, &i)) return checkIntValue(id, i, value, error);
            break;
        case ParamType::Double:
            if (parseDouble(text, &x)) return checkDblValue(id, x, value, error);
            break;
        case ParamType::String:
            return checkStrValue(id, text.c_str(), value, error);
    }
    *error = "Invalid value '" + text + "' for parameter " + d.name;
    return VDL_ERROR_FILE_READ;
}

}  // namespace
}  // namespace vdl

extern "C" {

int VDLreadparams(VDLenv* env, const char* filename) {
    return vdl::guarded(env, [&] {
        if (!vdl::live(env)) return vdl::invalidEnv(env);
        if (!filename) return vdl::fail(env, VDL_ERROR_NULL_ARGUMENT, "No file name given");
        std::ifstream in(filename);
        if (!in) return vdl::fail(env, VDL_ERROR_FILE_READ, "Unable to open parameter file '%s'", filename);
        std::vector<vdl::ParamChange> changes;
        std::string line;
        // The count rises for blank and comment lines too, so messages give the true line in the
        // file.
        for (int lineno = 1; std::getline(in, line); ++lineno) {
            line = vdl::trimmed(line);
            // Only a leading '#' makes a comment: "Threads 4 # x" has the value text "4 # x",
            // which parseInt rejects.
            if (line.empty() || line[0] == '#') continue;
            const size_t split = line.find_first_of(" \t");
            const std::string name = line.substr(0, split);
            // The value is all that follows the first blank, so it may contain blanks itself. A
            // name alone gives empty text, which the number parsers refuse.
            const std::string text = split == std::string::npos ? "" : vdl::trimmed(line.substr(split));
            vdl::ParamChange change{};
            if (!vdl::findParam(name.c_str(), &change.id)) {
                return vdl::fail(env, VDL_ERROR_UNKNOWN_PARAMETER, "Unknown parameter '%s' in line %d of parameter file '%s'",
                                 name.c_str(), lineno, filename);
            }
            std::string error;
            if (int code = vdl::parseValue(change.id, text, &change.value, &error)) {
                return vdl::fail(env, code, "%s in line %d of parameter file '%s'", error.c_str(), lineno, filename);
            }
            changes.push_back(std::move(change));
        }
        // getline ends the loop on a read error just as at the end of the file. Without this test
        // the lines read so far would be applied as if they were the whole file.
        if (in.bad()) return vdl::fail(env, VDL_ERROR_FILE_READ, "Unable to read parameter file '%s'", filename);
        return vdl::setParams(env, changes);
    });
}

int VDLwriteparams(VDLenv* env, const char* filename) {
    return vdl::guarded(env, [&] {
        vdl::EnvState* s = vdl::envState(env);
        if (!s) return vdl::invalidEnv(env);
        if (!filename) return vdl::fail(env, VDL_ERROR_NULL_ARGUMENT, "No file name given");
        // Opening truncates an existing file, so the environment and name checks come before it.
        std::ofstream out(filename);
        if (!out) {
            return vdl::fail(env, VDL_ERROR_FILE_WRITE, "Unable to open parameter file '%s' for writing: %s", filename,
                             std::strerror(errno));
        }
        out << "# Parameter settings that differ from their defaults\n";
        for (int i = 0; i < vdl::kNumParams; ++i) {
            const auto id = static_cast<vdl::ParamId>(i);
            // A skipped parameter has no line at all, so reading the file back supplies no change
            // for it, not even a reset to its default.
            if ((vdl::paramDef(id).flags & vdl::kParamOpaque) || vdl::isDefault(id, s->params[i])) continue;
            // The reader splits at the first blank and trims the rest, so the second blank does no
            // harm.
            out << vdl::paramDef(id).name << "  " << vdl::formatParamValue(id, s->params[i]) << "\n";
        }
        // Closing flushes the buffer, so a write that fails only then, as on a full disk, still
        // shows in the test below.
        out.close();
        if (!out) return vdl::fail(env, VDL_ERROR_FILE_WRITE, "Unable to write parameter file '%s'", filename);
        return 0;
    });
}

}  // extern "C"
