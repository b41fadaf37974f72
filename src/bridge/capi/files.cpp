// Bridge functions for model files, attribute files and model copies.
//   _bridge.VDLreadmodel(env, filename) -> (code, model)
//   _bridge.VDLread(model, filename) -> code
//   _bridge.VDLwrite(model, filename) -> code
//   _bridge.VDLismodelfile(filename) -> int;  VDLisattrfile likewise
//   _bridge.VDLcopymodel(model) -> model capsule or None
#include "bridge/binding.h"

namespace {

PyMethodDef kMethods[] = {
    BRIDGE_FN(VDLreadmodel),
    BRIDGE_FN(VDLread),
    BRIDGE_FN(VDLwrite),
    BRIDGE_FN(VDLismodelfile),
    BRIDGE_FN(VDLisattrfile),
    BRIDGE_FN(VDLcopymodel),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
