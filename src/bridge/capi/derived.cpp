// Bridge functions for derived models.
//   _bridge.VDLrelaxmodel(model) -> (code, model or None)   (and the others)
#include "bridge/binding.h"

namespace {

PyMethodDef kMethods[] = {
    BRIDGE_FN(VDLrelaxmodel),
    BRIDGE_FN(VDLfixmodel),
    BRIDGE_FN(VDLpresolvemodel),
    BRIDGE_FN(VDLdualmodel),
    BRIDGE_FN(VDLfeasibility),
    BRIDGE_FN(VDLlinearizemodel),
    BRIDGE_FN(VDLsinglescenariomodel),
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace
