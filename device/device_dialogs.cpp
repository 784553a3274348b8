// The two device dialogs, transactions over their features: the set-up dialog (switch and
// address; OK refreshes or goes to manual mode) and the installable options dialog (OK clears
// the profile choice unless the finisher takes profiles and brings the finishing summary up to
// date).
#include <span>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "device/device_refresh.h"
#include "dialogs/dialog_transactions.h"

namespace plugin {
namespace {

enum class DeviceDialogRule {
  Refresh,          // OK refreshes, or goes to manual mode when the switch is off
  FinishingSummary  // OK drops the profile row in focus unless the finisher is 6
};

struct DeviceDialogRow {
  const char* dialog;
  std::span<const char* const> members;
  DeviceDialogRule rule;
};

constexpr const char* kSetupMembers[] = {"BiDiActivation", "BiDiIPAddress"};
constexpr const char* kInstalledOptionMembers[] = {
    "InstOptHighCapFeeder", "InstOptFinisher",           "InstOptFoldUnit",       "HolePunchUnits",
    "InstOptCoilPunchUnit", "InstOptSquareFoldTrimUnit", "InstOptDFAProfileName", "InstOptLanFax"};

constexpr int kProfileFinisher = 6;

enum DeviceDialogId { kSetup, kInstalledOptions };

constexpr DeviceDialogRow kDeviceDialogs[] = {
    {"BiDiSetupDialog", kSetupMembers, DeviceDialogRule::Refresh},
    {"InstallableOptionsDialog", kInstalledOptionMembers, DeviceDialogRule::FinishingSummary},
};

void Invoke(DeviceDialogId id, const char* routine) {
  const DeviceDialogRow& row = kDeviceDialogs[id];
  SaveCurrentFeatureValues(DialogMembers(row.members));
  ShowDialog(row.dialog, true, routine);
}

void Ok(DeviceDialogId id, const char* routine) {
  const DeviceDialogRow& row = kDeviceDialogs[id];
  ShowDialog(row.dialog, false, routine);
  switch (row.rule) {
    case DeviceDialogRule::Refresh:
      if (CurrentInt("BiDiActivation", 0) == 1) {
        RefreshDeviceData();
      } else {
        DisableBiDi();
      }
      break;
    case DeviceDialogRule::FinishingSummary:
      if (CurrentInt("InstOptFinisher", 0) != kProfileFinisher)
        SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", -1);
      UpdateFinishingSummary();
      break;
  }
}

void Cancel(DeviceDialogId id, const char* routine) {
  const DeviceDialogRow& row = kDeviceDialogs[id];
  ShowDialog(row.dialog, false, routine);
  RestoreOriginalFeatureValues(DialogMembers(row.members));
}

}  // namespace
}  // namespace plugin

#define DEVICE_DIALOG_CALLBACKS(id, invoke, ok, cancel)                     \
  PLUGIN_EXPORT void invoke() {                                             \
    plugin::Guarded(__func__, [] { plugin::Invoke(plugin::id, #invoke); }); \
  }                                                                         \
  PLUGIN_EXPORT void ok() {                                                 \
    plugin::Guarded(__func__, [] { plugin::Ok(plugin::id, #ok); });         \
  }                                                                         \
  PLUGIN_EXPORT void cancel() {                                             \
    plugin::Guarded(__func__, [] { plugin::Cancel(plugin::id, #cancel); }); \
  }

DEVICE_DIALOG_CALLBACKS(kSetup, InvokeBiDiSetupDialog, BiDiSetupDialogOK, BiDiSetupDialogCancel)
DEVICE_DIALOG_CALLBACKS(kInstalledOptions, InvokeInstallableOptionsDialog,
                        InstallableOptionsDialogOK, InstallableOptionsDialogCancel)
