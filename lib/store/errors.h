// Recording failures: every failing call leaves its message on the handle it
// was given and returns the code.
#pragma once
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "store/objects.h"

namespace vdl {

int fail(VDLenv* env, int code, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int fail(VDLmodel* model, int code, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Puts the model's last error message back as it was when the scope ends:
// a trial run that may fail, whose failure only informs a decision, leaves
// no message behind.
class KeepErrorMessage {
public:
    explicit KeepErrorMessage(VDLmodel* model) : model_(model), saved_(model->error) {}
    ~KeepErrorMessage() { model_->error = std::move(saved_); }
    KeepErrorMessage(const KeepErrorMessage&) = delete;
    KeepErrorMessage& operator=(const KeepErrorMessage&) = delete;

private:
    VDLmodel* model_;
    std::string saved_;
};

// Records an exception caught at the library's edge on the handle:
// VDL_ERROR_OUT_OF_MEMORY or VDL_ERROR_INTERNAL.
int failUnexpected(VDLmodel* model, bool outOfMemory);
int failUnexpected(VDLenv* env, bool outOfMemory);

// Makes the C++ runtime's exception data of the calling thread.  The
// runtime, loaded with the module, makes a thread's data at the thread's
// first exception; a thread whose first exception is an allocation failure
// then finds no memory for it, and the system's loader ends the process.
void prepareThreadForExceptions();

// Runs f, turning an exception into an error code recorded on the model or
// environment; f must leave the handle unchanged when it throws (the adders
// truncate back to their start sizes).  Every entry point runs its work
// through it: no exception leaves the library.
template <typename H, typename F>
int guarded(H* handle, F&& f) {
    prepareThreadForExceptions();
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return failUnexpected(handle, true);
    } catch (const std::system_error& e) {
        // A thread the system could not start (an engine's workers) lacked
        // memory or address space as well.
        return failUnexpected(handle, e.code() == std::errc::resource_unavailable_try_again ||
                                          e.code() == std::errc::not_enough_memory);
    } catch (...) {
        return failUnexpected(handle, false);
    }
}

}  // namespace vdl
