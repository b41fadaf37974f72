/*
 * Builds each environment handle with a fresh state it alone owns.
 */
#include "env.h"

_VDLenv::_VDLenv() : vdl::Handle(kKind), state(std::make_unique<vdl::EnvState>()) {}
_VDLenv::~_VDLenv() = default;
