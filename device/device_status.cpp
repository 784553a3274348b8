// The device's state from its alerts: the status line and picture of the main window, the
// alert list and the status window. The texts are plain text (lines separated by "\n"), never
// markup, so the device's words are shown as they are.
#include "device/device_status.h"

#include <string_view>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_state.h"
#include "device/device_supplies.h"
#include "host/api/bidi.h"

namespace plugin {
namespace {

constexpr const char* kAlerts = "AlertStatus";

enum StatusImage { kNoAlertImage = 0, kCriticalImage = 3, kWarningImage = 4 };

constexpr const char* kWarningPicture = "icon/Common/Status_Printer_Warning.png";
constexpr const char* kFaultPicture = "icon/Common/Status_Printer_Fault.png";

// An empty optional means the buffer has no such attribute at that index, so callers can tell a
// missing attribute from an empty one.
std::optional<std::string> AlertValue(const BiDiDataBuffer& buffer, int index,
                                      const char* attribute) {
  UnicodeString value;
  if (!buffer.GetIndexed(value, kAlerts, index, attribute)) return std::nullopt;
  return value.str();
}

// An alert is present exactly when it has a time stamp; both loops stop at the first index without
// one, so a gap ends the list.
bool AlertExists(const BiDiDataBuffer& buffer, int index) {
  return AlertValue(buffer, index, "alert-time-stamp").has_value();
}

}  // namespace

// Example: alerts warning A, critical B, warning C, critical D give the text "-  B" and image 3.
// A's line is dropped when B arrives, and C stops the loop, so D is never read.
AlertSummary SummarizeAlerts(const BiDiDataBuffer& buffer) {
  AlertSummary summary;
  bool warning = false;
  bool critical = false;
  // A critical alert replaces the lines before it; warnings after it are left out.
  for (int k = 0; AlertExists(buffer, k); ++k) {
    const std::string severity = AlertValue(buffer, k, "alert-severity-level").value_or("");
    if (severity == "warning") {
      warning = true;
      // The break ends the whole loop, so any alert after this warning, even a critical one, is
      // left out.
      if (critical) break;
    } else if (severity == "critical") {
      // Only the first critical alert clears the text; later critical alerts are added after it.
      if (!critical) summary.text.clear();
      critical = true;
    }
    if (!summary.text.empty()) summary.text += "\n";
    summary.text += "-  " + AlertValue(buffer, k, "alert-text-brief").value_or("");
  }
  if (critical) {
    summary.image = kCriticalImage;
  } else if (warning) {
    summary.image = kWarningImage;
  } else {
    summary.image = kNoAlertImage;
    // Alerts of any other severity still add lines with image 0, so the ready text appears only
    // when there are no alerts at all.
    if (summary.text.empty()) summary.text = Translate("Device is Ready").str();
  }
  return summary;
}

void UpdateDeviceStatus(const BiDiDataBuffer& buffer) {
  const AlertSummary summary = SummarizeAlerts(buffer);
  SetFeatureIntValue("DeviceStatusImage", "CurrentIntValue", summary.image);
  SetFeatureTextValue("DeviceStatus", "CurrentTextValue", summary.text);
  UpdateTonerAndTrayStatus(buffer);
  LoadAlertList(buffer);
  LoadConsumableList(buffer);
}

void LoadAlertList(const BiDiDataBuffer& buffer) {
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("BiDiAlertDataGroup");
  if (!group) return;
  // Removes the first row until none is left; a failed removal stops the loop rather than trying
  // the same row again and again.
  while (group->RecordCount() >= 1) {
    if (!group->RemoveRecord(0)) break;
  }
  for (int k = 0; AlertExists(buffer, k); ++k) {
    const std::string severity = AlertValue(buffer, k, "alert-severity-level").value_or("");
    AttributeMap record;
    // Every severity other than "warning", a missing one included, gets the fault picture.
    record["BiDiAlertImagePath"] = severity == "warning" ? kWarningPicture : kFaultPicture;
    record["BiDiAlertDisplayText"] = AlertValue(buffer, k, "alert-text-brief").value_or("");
    group->AddRecord(record);
  }
}

// The product is put in at the first "%s" of the translated format, so "Status - %s" with "P1"
// gives "Status - P1". A translation without "%s" falls back to the bare title.
std::string StatusWindowTitle() {
  const std::optional<std::string> product = CurrentText("InstOptProductString");
  const std::string format = Translate("Status - %s").str();
  const std::size_t slot = format.find("%s");
  if (!product || slot == std::string::npos) return Translate("Status").str();
  return format.substr(0, slot) + *product + format.substr(slot + 2);
}

}  // namespace plugin

PLUGIN_EXPORT void InvokeBiDiStatusDialog() {
  plugin::Guarded(__func__, [] {
    SetFeatureTextValue("BiDi Status Window", "CurrentTextValue", plugin::StatusWindowTitle());
    SetFeatureBoolValue("BiDi Status Window", "Visibility", true);
  });
}
