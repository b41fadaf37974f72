/*
 * Sends each text first to the environment's log file, then to its log callback or, without one,
 * to stdout; openLogFile opens a file stream that its shared owners close.
 */
#include "store/log.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "store/env.h"

namespace vdl {

void logText(VDLenv* env, const std::string& text) {
    EnvState* s = envState(env);
    if (!s || intParam(env, ParamId::OutputFlag) == 0) return;
    if (s->logFile) {
        std::fwrite(text.data(), 1, text.size(), s->logFile.get());
        std::fflush(s->logFile.get());
    }
    // LogToConsole 0 silences the callback as well as stdout; the log file has already been
    // written by then.
    if (intParam(env, ParamId::LogToConsole) == 0) return;
    if (s->logCallback) {
        // The callback may keep nothing: hand it a private, writable copy.
        std::vector<char> line(text.begin(), text.end());
        line.push_back('\0');
        s->logCallback(line.data(), s->logUserData);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void logLine(VDLenv* env, const std::string& text) { logText(env, text + "\n"); }

int openLogFile(const std::string& name, std::shared_ptr<std::FILE>* file, std::string* error) {
    if (name.empty()) {
        file->reset();
        return 0;
    }
    std::FILE* f = std::fopen(name.c_str(), "a");
    if (!f) {
        *error = "Unable to open log file '" + name + "': " + std::strerror(errno);
        return VDL_ERROR_FILE_WRITE;
    }
    // fclose is the deleter, so the stream closes when its last owner lets go; a failed open
    // leaves *file as it was.
    file->reset(f, std::fclose);
    return 0;
}

}  // namespace vdl
