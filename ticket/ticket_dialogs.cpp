// The ticket dialogs: saving the settings as a job ticket file, loading one back, returning
// every setting to its default, and the check of the saved-job entries.
#include <string>
#include <string_view>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "core/queue_settings.h"
#include "host/api/ticket_parser.h"

namespace plugin {
namespace {

constexpr const char* kTagHandler = "JobTicketPTKTTagHandler";
constexpr const char* kLoadDialog = "LoadJobTicket";
constexpr const char* kSaveDialog = "SaveJobTicket";

// The path chosen in a file dialog, which the dialog's OK also closes.
std::string TakeChosenPath(const char* dialog) {
  SetFeatureBoolValue(dialog, "Visibility", false);
  std::string path;
  GetFeatureTextValue(dialog, "CurrentTextValue", path);
  return path;
}

// The summaries and device data that follow the features a load or a reset changed.
void RefreshAfterLoad() {
  UpdateMediaSummary();
  UpdateFinishingSummary();
  SPAddCoverDialogOK();
  RefreshBiDiData();
}

void ShowWriteFailure() {
  const UnicodeString caption = Translate("Warning");
  RequestPopupDialog("Warning",
                     Translate("Access denied error while writing the configuration file"),
                     &caption, nullptr, nullptr);
}

bool HasNonBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

}  // namespace

void LoadTicketFromDialog() {
  const std::string path = TakeChosenPath(kLoadDialog);
  // The file is read and parsed before anything changes, so a ticket that cannot be read
  // leaves the settings, lists included, as they were.
  if (!path.empty() && !ParseJobTicket(path)) return;
  SetFeaturesToDefaults();
  if (!path.empty()) ApplyJobTicket(kTagHandler);
  RefreshAfterLoad();
}

void SaveTicketFromDialog() {
  const std::string path = TakeChosenPath(kSaveDialog);
  MasterFeatureList* features = GetMasterFeatureList();
  std::string ticket;
  if (!features ||
      !features->GenerateOutput(ticket, kOutputTicket, 1, kTicketVersion, kTicketDocumentType))
    return ShowWriteFailure();
  // Written beside the target and renamed over it: a save that fails keeps the old file.
  std::string error;
  if (path.empty() ||
      !ReplaceFileKeepingMode(path, ticket, TicketHoldsPasscodeOrAccountingCode(ticket), error)) {
    if (!path.empty()) LogFailure("SaveJobTicketOKCB", "Cannot write " + path + ": " + error);
    ShowWriteFailure();
  }
}

void RestoreDefaults() {
  SPListDeleteAll();
  State().preCutTabDialogArmed = false;
  SetFeaturesToDefaults();
  UpdateMediaSummary();
  UpdateFinishingSummary();
  UpdateImageShiftSummary();
  RefreshBiDiData();
}

void CheckSavedJobEntries() {
  const bool filled =
      HasNonBlank(CurrentText("SavedFilename", "")) && HasNonBlank(CurrentText("SavedFolder", ""));
  SetFeatureBoolValue("Saved Ok PushButton", "Sensitivity", filled);
}

}  // namespace plugin

PLUGIN_EXPORT void InvokeLoadJobTicketDialog() {
  plugin::Guarded(__func__, [] { SetFeatureBoolValue("LoadJobTicket", "Visibility", true); });
}

PLUGIN_EXPORT void LoadJobTicketOKCB() { plugin::Guarded(__func__, plugin::LoadTicketFromDialog); }

PLUGIN_EXPORT void LoadJobTicketCancelCB() {
  plugin::Guarded(__func__, [] { SetFeatureBoolValue("LoadJobTicket", "Visibility", false); });
}

PLUGIN_EXPORT void InvokeSaveJobTicketDialog() {
  plugin::Guarded(__func__, [] { SetFeatureBoolValue("SaveJobTicket", "Visibility", true); });
}

PLUGIN_EXPORT void SaveJobTicketOKCB() { plugin::Guarded(__func__, plugin::SaveTicketFromDialog); }

PLUGIN_EXPORT void SaveJobTicketCancelCB() {
  plugin::Guarded(__func__, [] { SetFeatureBoolValue("SaveJobTicket", "Visibility", false); });
}

PLUGIN_EXPORT void InvokeFeatureDefaults() { plugin::Guarded(__func__, plugin::RestoreDefaults); }

PLUGIN_EXPORT void ValidateTextEntry() { plugin::Guarded(__func__, plugin::CheckSavedJobEntries); }
