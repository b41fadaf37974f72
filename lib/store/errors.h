// Recording failures: every failing call leaves its message on the handle it
// was given and returns the code.
#pragma once
#include <string>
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

}  // namespace vdl
