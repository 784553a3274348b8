// The device's state in the window: the one-line status and its picture, the alert list, and
// the status window's title.
#pragma once

#include <string>

class BiDiDataBuffer;

namespace plugin {

// The status line and picture from the device's alerts.
struct AlertSummary {
  std::string text;  // the alerts' lines, or "Device is Ready" translated
  int image = 0;     // 0 no warning or critical alert, 4 warnings only, 3 a critical alert
};
AlertSummary SummarizeAlerts(const BiDiDataBuffer& buffer);

// Status, picture, toner and tray texts, the alert list and the consumables list.
void UpdateDeviceStatus(const BiDiDataBuffer& buffer);

// "BiDiAlertDataGroup": one row per alert, with the picture of its severity.
void LoadAlertList(const BiDiDataBuffer& buffer);

// "Status - PRODUCT", or "Status" when there is no product string or no translation for it.
std::string StatusWindowTitle();

}  // namespace plugin
