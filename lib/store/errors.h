// Recording failures: every failing call leaves its message on the handle it
// was given and returns the code.
#pragma once
#include "store/objects.h"

namespace vdl {

int fail(VDLenv* env, int code, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int fail(VDLmodel* model, int code, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

}  // namespace vdl
