// The refresh: asks the device which options are installed (https first, then http), then for
// everything else, and hands the answer to the status, job, profile and media routines. Without
// an answer the window goes to manual mode.
#include "device/device_refresh.h"

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "device/device_media.h"
#include "device/device_state.h"
#include "device/device_status.h"
#include "device/job_lists.h"

namespace plugin {
namespace {

constexpr int kIppSession = 1;

// Hidden in manual mode, shown by a refresh that got an answer.
constexpr const char* kStatusFrame[] = {"BiDiStatusFrame Label", "BiDiStatusFrame"};

// The installed options the user sets by hand in manual mode.
constexpr const char* kManualOptions[] = {"InstOptLowerTrays",
                                          "InstOptHighCapFeeder",
                                          "InstOptFinisher",
                                          "InstOptFoldUnit",
                                          "HolePunchUnits",
                                          "InstOptCoilPunchUnit",
                                          "InstOptSquareFoldTrimUnit",
                                          "InstOptLanFax",
                                          "InstOptDFAProfileSetup",
                                          "JBAEnabled",
                                          "InstOptPPI"};

void EnterManualMode() {
  for (const char* feature : kStatusFrame) SetFeatureBoolValue(feature, "Visibility", false);
  SetFeatureBoolValue("PaperInDeviceMedia", "Visibility", false);
  for (const char* feature : kManualOptions) SetFeatureBoolValue(feature, "Sensitivity", true);
  SetFeatureIntValue("BiDiFeaturesInitialized", "CurrentIntValue", 0);
}

bool CreateSession(DeviceState& device) {
  if (!device.session) {
    device.session = CreateBiDiSession(kIppSession, 0);
    device.useHttps = true;
  }
  if (device.session && !device.buffer) device.buffer = CreateBiDiDataBuffer();
  return device.session && device.buffer;
}

// The options query; over http when https finds no device, and from then on.
void QueryInstalledOptions(DeviceState& device, const std::string& address) {
  const std::string target = address + kInstalledOptionsQuery;
  if (device.session->Query(QueryScheme() + target, *device.buffer)) {
    ApplyInstallableOptions(*device.buffer);
  } else if (device.useHttps && device.session->Query("http://" + target, *device.buffer)) {
    ApplyInstallableOptions(*device.buffer);
    device.useHttps = false;
  }
}

}  // namespace

std::string QueryScheme() { return Device().useHttps ? "https://" : "http://"; }

void SwitchOffForThisRun() {
  EnterManualMode();
  Device().unavailableThisRun = true;
}

void DisableBiDi() {
  EnterManualMode();
  SetFeatureIntValue("BiDiActivation", "CurrentIntValue", 0);
  SetFeatureTextValue("BiDiIPAddress", "CurrentTextValue", "");
}

void RefreshDeviceData() {
  DeviceState& device = Device();
  const std::string address = CurrentText("BiDiIPAddress", "");
  if (address.empty() || !CreateSession(device)) {
    SwitchOffForThisRun();
    return;
  }
  QueryInstalledOptions(device, address);
  if (!device.session->Query(QueryScheme() + address + kFullQuery, *device.buffer)) {
    SwitchOffForThisRun();
    return;
  }
  device.unavailableThisRun = false;

  UpdateDeviceStatus(*device.buffer);
  LoadActiveJobList(address);
  LoadCompletedJobList(address);
  LoadDFAProfileList(device.buffer);
  LoadDeviceMediaEntries(*device.buffer);
  FillDeviceMediaMenu();
  for (const char* feature : kStatusFrame) SetFeatureBoolValue(feature, "Visibility", true);
}

}  // namespace plugin

PLUGIN_EXPORT void RefreshBiDiData() {
  plugin::Guarded(__func__, [] { plugin::RefreshDeviceData(); });
}
