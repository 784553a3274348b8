// The device files' shared state.
#include "device/device_state.h"

#include "core/feature_values.h"

namespace plugin {

DeviceState& Device() {
  static DeviceState state;
  return state;
}

bool DeviceCommunicationOn() {
  return CurrentInt("BiDiActivation", 0) == 1 && !Device().unavailableThisRun;
}

}  // namespace plugin
