// The library's handle types, made with `new` from the handle range; on
// free it is destroyed (retire in handles.h); its address is never reused.
#pragma once
#include <memory>
#include <string>

#include "store/handles.h"
#include "store/solving_side.h"
#include "vordal.h"

namespace vdl {
struct EnvState;
struct ModelState;
}  // namespace vdl

struct _VDLenv : vdl::Handle {
    static constexpr vdl::Kind kKind = vdl::Kind::Env;
    _VDLenv();
    ~_VDLenv();
    std::string error;                    // last error message
    std::unique_ptr<vdl::EnvState> state;  // null once freed
};

struct _VDLmodel : vdl::Handle {
    static constexpr vdl::Kind kKind = vdl::Kind::Model;
    _VDLmodel();
    ~_VDLmodel();
    std::string error;
    std::unique_ptr<vdl::ModelState> state;
    // Made with the model and kept for its life, so that any thread reads it
    // without a check: callbacks, interrupts, tuning results.
    const std::unique_ptr<vdl::SolveState, vdl::SolveStateDelete> solve;
};
