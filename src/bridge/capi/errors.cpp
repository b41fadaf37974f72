// Bridge functions for error messages, the version and the engine self-check.
#include "bridge/binding.h"
#include "vordal_module.h"

namespace {

PyMethodDef kMethods[] = {
    BRIDGE_FN(VDLgeterrormsg),
    BRIDGE_FN(VDLgetmerrormsg),
    BRIDGE_FN(VDLversion),
    BRIDGE_FN(VDLselfcheck),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
