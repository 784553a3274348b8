// Finishing profiles: the choice dialog applies the profile in focus to the job ("DFAFlag"),
// the set-up dialog adds, renames and removes profiles while the device is not asked, and the
// name dialog takes a profile's name. The set-up dialog moves the focus to edit the list; when
// it closes, the focus goes back to the job's profile wherever it now stands in the list.
#include "dialogs/finishing_profiles.h"

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "dialogs/dialog_transactions.h"
#include "dialogs/finishing_summary.h"
#include "ticket/finishing_overlays.h"

namespace plugin {
namespace {

constexpr const char* kGroup = "InstOptDFAProfileGroup";
constexpr const char* kNameField = "InstOptDFAProfileName";
constexpr const char* kManualName = "ManualDFAProfileName";
constexpr const char* kSetupDialog = "DFAProfileSetupDialog";
constexpr const char* kNameDialog = "DFAProfileManualDialog";
constexpr const char* kChoiceDialog = "DFAProfileFinishingDialog";
constexpr const char* kListButtons[] = {"DFAProfileAdd", "DFAProfileEdit", "DFAProfileRemove"};
constexpr const char* kRecordButtons[] = {"DFAProfileEdit", "DFAProfileRemove"};

// True while the name dialog renames the profile in focus, false while it adds one.
bool editingProfile = false;
// The profile applied to the job when the set-up dialog opened, by name; followed through a
// rename.
std::optional<std::string> jobProfile;

int ProfileInFocus() {
  int focus = -1;
  GetFeatureIntValue(kGroup, "RecordInFocus", focus);
  return focus;
}

void SetProfileInFocus(int index) { SetFeatureIntValue(kGroup, "RecordInFocus", index); }

void SetRecordButtonsSensitive(bool sensitive) {
  for (const char* button : kRecordButtons) SetFeatureBoolValue(button, "Sensitivity", sensitive);
}

void SetDfaFlagFromFocus() {
  SetFeatureIntValue("DFAFlag", "CurrentIntValue", ProfileInFocus() == -1 ? 0 : 1);
}

// What the job's finishing looks like now that the profile choice changed.
void FollowProfileChoice() {
  DeriveFinishingOverlays();
  UpdateFinishingSummaryText();
}

void OpenProfileSetupDialog() {
  // The device's own list cannot be edited; a list kept by hand starts with nothing selected.
  if (CurrentInt("BiDiActivation", 0) == 1) {
    for (const char* button : kListButtons) SetFeatureBoolValue(button, "Visibility", false);
  } else {
    for (const char* button : kListButtons) SetFeatureBoolValue(button, "Visibility", true);
    SetRecordButtonsSensitive(false);
  }
  jobProfile.reset();
  if (CurrentInt("DFAFlag", 0) == 1) jobProfile = ProfileNameAt(ProfileInFocus());
  SetProfileInFocus(-1);
  ShowDialog(kSetupDialog, true, "InvokeDFAProfileDialog");
}

void SelectProfile() {
  if (ProfileInFocus() == -1) {
    SetRecordButtonsSensitive(false);
  } else {
    SetRecordButtonsSensitive(true);
    SetFeatureIntValue("DFAFlag", "CurrentIntValue", 1);
  }
}

void AddProfile() {
  SetFeatureTextValue(kManualName, "CurrentTextValue", "");
  editingProfile = false;
  ShowDialog(kNameDialog, true, "DFAProfileAdd");
}

void EditProfile() {
  const std::optional<std::string> name = ProfileNameAt(ProfileInFocus());
  if (!name) {
    LogFailure("DFAProfileEdit", "No profile selected");
    return;
  }
  SetFeatureTextValue(kManualName, "CurrentTextValue", *name);
  editingProfile = true;
  ShowDialog(kNameDialog, true, "DFAProfileEdit");
}

void ConfirmProfileName() {
  constexpr const char* kRoutine = "DFAManualDialogOK";
  const std::string name = CurrentText(kManualName, "");
  if (!name.empty()) {
    if (DynamicFeatureGroup* group = FetchDynamicFeatureGroup(kGroup)) {
      // A renamed profile leaves its place and is added again at the end of the list.
      if (editingProfile) {
        const int focus = ProfileInFocus();
        if (jobProfile && ProfileNameAt(focus) == jobProfile) jobProfile = name;
        group->RemoveRecord(focus);
        editingProfile = false;
      }
      AttributeMap record;
      record[kNameField] = name;
      group->AddRecord(record);
    } else {
      LogFailure(kRoutine, std::string("Cannot find feature ") + kGroup);
    }
  }
  SetProfileInFocus(-1);
  SetRecordButtonsSensitive(false);
  ShowDialog(kNameDialog, false, kRoutine);
}

void CancelProfileName() {
  SetProfileInFocus(-1);
  ShowDialog(kNameDialog, false, "DFAManualDialogCancel");
}

void RemoveProfile() {
  if (DynamicFeatureGroup* group = FetchDynamicFeatureGroup(kGroup))
    group->RemoveRecord(ProfileInFocus());
  SetProfileInFocus(-1);
  SetRecordButtonsSensitive(false);
}

void ConfirmProfileSetup() {
  const DynamicFeatureGroup* group = FetchDynamicFeatureGroup(kGroup);
  if (!group || group->RecordCount() == 0) {
    SetFeatureBoolValue("DFAMenuItem", "Sensitivity", false);
    SetFeatureIntValue("DFAFlag", "CurrentIntValue", 0);
  } else {
    SetFeatureBoolValue("DFAMenuItem", "Visibility", true);
    SetFeatureBoolValue("DFAMenuItem", "Sensitivity", true);
  }
  ShowDialog(kSetupDialog, false, "DFAProfileDialogOK");
  // Selecting a profile to edit it does not apply it: the job keeps the profile it had, unless
  // that profile was removed.
  const int jobIndex = jobProfile ? FindProfile(*jobProfile) : -1;
  SetProfileInFocus(jobIndex);
  SetFeatureIntValue("DFAFlag", "CurrentIntValue", jobIndex == -1 ? 0 : 1);
  jobProfile.reset();
  FollowProfileChoice();
}

void OpenProfileChoiceDialog() {
  if (!SetFeatureBoolValue(kChoiceDialog, "Visibility", true))
    LogFailure("InvokeDFAFinishingDialog", "Cannot find feature InvokeDFAFinishingDialog");
  SetDfaFlagFromFocus();
}

void ConfirmProfileChoice() {
  // The routine's name is written as support staff know it from the log.
  ShowDialog(kChoiceDialog, false, "DFAFinsihingDialogOK");
  SetDfaFlagFromFocus();
  FollowProfileChoice();
}

void CancelProfileChoice() {
  ShowDialog(kChoiceDialog, false, "DFAFinishingDialogCancel");
  SetProfileInFocus(-1);
  SetFeatureIntValue("DFAFlag", "CurrentIntValue", 0);
  FollowProfileChoice();
}

}  // namespace

std::optional<std::string> ProfileNameAt(int index) {
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup(kGroup);
  if (!group || !group->LoadRecord(index)) return std::nullopt;
  return CurrentText(kNameField);
}

int FindProfile(const std::string& name) {
  const DynamicFeatureGroup* group = FetchDynamicFeatureGroup(kGroup);
  const int count = group ? group->RecordCount() : 0;
  for (int index = 0; index < count; ++index) {
    if (ProfileNameAt(index) == name) return index;
  }
  return -1;
}

}  // namespace plugin

PLUGIN_EXPORT void InvokeDFAProfileDialog() {
  plugin::Guarded(__func__, [] { plugin::OpenProfileSetupDialog(); });
}
PLUGIN_EXPORT void DFAProfileDialogOK() {
  plugin::Guarded(__func__, [] { plugin::ConfirmProfileSetup(); });
}
PLUGIN_EXPORT void InvokeDFAFinishingDialog() {
  plugin::Guarded(__func__, [] { plugin::OpenProfileChoiceDialog(); });
}
PLUGIN_EXPORT void DFAFinishingDialogOK() {
  plugin::Guarded(__func__, [] { plugin::ConfirmProfileChoice(); });
}
PLUGIN_EXPORT void DFAFinishingDialogCancel() {
  plugin::Guarded(__func__, [] { plugin::CancelProfileChoice(); });
}
PLUGIN_EXPORT void DFAProfileListItemSelected() {
  plugin::Guarded(__func__, [] { plugin::SelectProfile(); });
}
PLUGIN_EXPORT void DFAProfileAdd() {
  plugin::Guarded(__func__, [] { plugin::AddProfile(); });
}
PLUGIN_EXPORT void DFAProfileEdit() {
  plugin::Guarded(__func__, [] { plugin::EditProfile(); });
}
PLUGIN_EXPORT void DFAProfileRemove() {
  plugin::Guarded(__func__, [] { plugin::RemoveProfile(); });
}
PLUGIN_EXPORT void DFAManualDialogOK() {
  plugin::Guarded(__func__, [] { plugin::ConfirmProfileName(); });
}
PLUGIN_EXPORT void DFAManualDialogCancel() {
  plugin::Guarded(__func__, [] { plugin::CancelProfileName(); });
}
