// The LAN fax window and its cover sheet set-up dialog: transactions over fixed feature sets.
// Opening remembers the members (the fax window also the recipient list), OK keeps what the
// user did, Cancel puts everything back.
#include "fax/fax_window.h"

#include <span>

#include "core/entry_points.h"
#include "core/export.h"
#include "dialogs/dialog_transactions.h"
#include "fax/cover_sheet_summary.h"
#include "fax/fax_state.h"

namespace plugin::fax {
namespace {

constexpr const char* kCoverSheetMembers[] = {
    "Cover Sheet Custom Text", "Sender Info",          "Show Rcpt Info",  "Show Sender Info",
    "Cover Sheet Size",        "Sender Fax Number",    "Sender Fax Name", "Sender Fax Organization",
    "Sender Fax Tel Number",   "Sender Fax Email Addr"};

enum class WindowRule {
  RecipientList,      // the recipient list is part of the transaction
  CoverSheetSummary,  // the summary is rebuilt on opening and after Cancel
};

struct WindowRow {
  const char* window;
  std::span<const char* const> members;
  WindowRule rule;
};

enum WindowId { kFaxWindow, kCoverSheetSetup };

constexpr WindowRow kWindows[] = {
    {"Lan Fax Window", kFaxWindowMembers, WindowRule::RecipientList},
    {"Cover Sheet Setup Window", kCoverSheetMembers, WindowRule::CoverSheetSummary},
};

void Open(WindowId id, const char* routine) {
  const WindowRow& row = kWindows[id];
  if (row.rule == WindowRule::CoverSheetSummary) UpdateCoverSheetSummaryText();
  SaveCurrentFeatureValues(DialogMembers(row.members));
  if (row.rule == WindowRule::RecipientList) {
    CopyRecords(kRecipientList, kSavedRecipientList);
    SetFeatureIntValue("Lan Fax TabSet", "CurrentIntValue", 0);
    SetFocusedRecord(kRecipientList, -1);
  }
  ShowWindow(row.window, true, routine);
}

void Ok(WindowId id, const char* routine) { ShowWindow(kWindows[id].window, false, routine); }

void Cancel(WindowId id, const char* routine) {
  const WindowRow& row = kWindows[id];
  if (row.rule == WindowRule::RecipientList) ShowWindow(row.window, false, routine);
  RestoreOriginalFeatureValues(DialogMembers(row.members));
  if (row.rule == WindowRule::RecipientList) CopyRecords(kSavedRecipientList, kRecipientList);
  // The restored recipients, sender fields and note show in the summary again.
  UpdateCoverSheetSummaryText();
  if (row.rule == WindowRule::CoverSheetSummary) ShowWindow(row.window, false, routine);
}

}  // namespace

void ShowLanFaxWindow() { Open(kFaxWindow, "ShowLanFaxWindow"); }

}  // namespace plugin::fax

PLUGIN_EXPORT void LanFaxWindowOK() {
  plugin::Guarded(__func__, [] { plugin::fax::Ok(plugin::fax::kFaxWindow, "LanFaxWindowOK"); });
}

PLUGIN_EXPORT void LanFaxWindowCancel() {
  plugin::Guarded(__func__,
                  [] { plugin::fax::Cancel(plugin::fax::kFaxWindow, "LanFaxWindowCancel"); });
}

PLUGIN_EXPORT void ShowFaxCoverSheetSetupDialog() {
  plugin::Guarded(__func__, [] {
    plugin::fax::Open(plugin::fax::kCoverSheetSetup, "ShowFaxCoverSheetSetupDialog");
  });
}

PLUGIN_EXPORT void FaxCoverSheetSetupDialogOK() {
  plugin::Guarded(__func__, [] {
    plugin::fax::Ok(plugin::fax::kCoverSheetSetup, "FaxCoverSheetSetupDialogOK");
  });
}

PLUGIN_EXPORT void FaxCoverSheetSetupDialogCancel() {
  plugin::Guarded(__func__, [] {
    plugin::fax::Cancel(plugin::fax::kCoverSheetSetup, "FaxCoverSheetSetupDialogCancel");
  });
}
