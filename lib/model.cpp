/*
 * Gives each new model handle its own default-constructed state, freed with the handle.
 */
#include "model.h"

#include "env.h"

_VDLmodel::_VDLmodel() : vdl::Handle(kKind), state(std::make_unique<vdl::ModelState>()) {}
_VDLmodel::~_VDLmodel() = default;
