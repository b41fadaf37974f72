#include "store/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cxxabi.h>

#include "store/env.h"
#include "store/utf8.h"

namespace vdl {
namespace {

// While another thread solves a model, the model's message (and its
// environment's) belongs to the solving thread, which may write it at any
// time: a call refused then leaves its message in this thread's own slot,
// which the message getters of this thread read first.
struct Refusal {
    const void* handle = nullptr;
    std::string text;
};
thread_local Refusal lastRefusal;
// Made now for the loading thread: see solve/highs/worker_room.cpp.
[[maybe_unused]] const bool refusalSlotMade = (prepareThreadForExceptions(), true);

bool busyElsewhere(VDLenv* env) { return envSolvingElsewhere(env); }
bool busyElsewhere(VDLmodel* model) { return solvingElsewhere(model); }

// Records `text` as the last error of `handle`, whose message is `message`.
template <typename H>
void record(H* handle, std::string& message, std::string text) {
    if (busyElsewhere(handle)) {
        lastRefusal = {handle, std::move(text)};
        return;
    }
    if (lastRefusal.handle == handle) lastRefusal.handle = nullptr;
    message = std::move(text);
}

template <typename H>
const char* lastError(H* handle, const std::string& message) {
    if (lastRefusal.handle == handle) return lastRefusal.text.c_str();
    if (busyElsewhere(handle)) return "Optimization in progress on this model";
    return message.c_str();
}

// Messages often quote input (a file's bytes, a name); callers decode them as
// UTF-8, so a stray byte would turn the report of one error into another.
// Bytes that are not well-formed UTF-8 are written as \xNN.
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t len = utf8Length(s, i);
        if (len) {
            out.append(s, i, len);
            i += len;
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(s[i]));
        out += hex;
        ++i;
    }
    return out;
}

std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return fmt;
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return validUtf8(out);
}

// Never throws: a message that cannot be made for want of memory says so
// (in the room every string has without allocating).
template <typename H>
void recordFormatted(H* handle, std::string& message, const char* fmt, va_list args) {
    try {
        record(handle, message, vformat(fmt, args));
    } catch (const std::bad_alloc&) {
        if (lastRefusal.handle == handle) lastRefusal.handle = nullptr;
        if (!busyElsewhere(handle)) message = "Out of memory";
    }
}

}  // namespace

void prepareThreadForExceptions() {
    // This library's thread-local data is one block, made with this slot.
    // Both reads are kept: the runtime declares its getter free of effects.
    const void* volatile touched = lastRefusal.handle;
    const void* volatile made = abi::__cxa_get_globals();
    (void)touched;
    (void)made;
}

int fail(VDLenv* env, int code, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    if (live(env)) recordFormatted(env, env->error, fmt, args);
    va_end(args);
    return code;
}

int fail(VDLmodel* model, int code, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    if (live(model)) recordFormatted(model, model->error, fmt, args);
    va_end(args);
    return code;
}

}  // namespace vdl

extern "C" {

const char* VDLgeterrormsg(VDLenv* env) {
    if (!env) return "No environment (null handle)";
    if (!vdl::live(env)) return "Invalid environment (freed or not an environment)";
    return vdl::lastError(env, env->error);
}

const char* VDLgetmerrormsg(VDLmodel* model) {
    if (!model) return "No model (null handle)";
    if (!vdl::live(model)) return "Invalid model (freed or not a model)";
    return vdl::lastError(model, model->error);
}

void VDLversion(int* major, int* minor, int* technical) {
    if (major) *major = VDL_VERSION_MAJOR;
    if (minor) *minor = VDL_VERSION_MINOR;
    if (technical) *technical = VDL_VERSION_TECHNICAL;
}

}  // extern "C"
