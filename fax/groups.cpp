// Recipients from a phonebook: the add-from-phonebook window, which assembles a new recipient
// list from phonebook entries and groups, and saving the recipient list as a group of the
// personal phonebook.
#include "core/entry_points.h"
#include "core/export.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "fax/cover_sheet_summary.h"
#include "fax/fax_state.h"
#include "fax/phonebooks.h"
#include "fax/recipients.h"

namespace plugin::fax {
namespace {

// Feature names of the two windows and of the controls this file enables or reads.
constexpr const char* kPhonebookWindow = "Add Rcpt From PB Window";
constexpr const char* kGroupWindow = "LanFax Add Group Window";
constexpr const char* kGroupName = "LanFaxAddGroup Group Name";
constexpr const char* kAddButton = "AddFaxRcptDialogAddButton";
constexpr const char* kTempRemoveButton = "Cur Rcpt Remove Button";

// Adds every member of `members` ("key;key;...") found in the phonebook list to the temporary
// list, unless a record with that key is there already.
void AddGroupMembersToTempList(const std::string& members) {
  // Walks the list one key at a time: "k1;k2;" yields "k1" and then "k2", and after the last ';'
  // start passes the end. A list without a final ';' ends at its size, and the empty pieces that
  // ";;" produces are skipped.
  std::size_t start = 0;
  while (start < members.size()) {
    std::size_t end = members.find(';', start);
    if (end == std::string::npos) end = members.size();
    const std::string key = members.substr(start, end - start);
    // The duplicate check runs once per key, before anything is added, and then every phonebook
    // record with that key is added.
    if (!key.empty() && FindKey(kTemporaryList, key) == -1) {
      const int count = RecordCount(kPhonebookList);
      for (int i = 0; i < count; ++i) {
        RecipientInfo entry = ReadRecord(kPhonebookList, i);
        if (entry.key == key) AddRecord(kTemporaryList, entry);
      }
    }
    start = end + 1;
  }
}

// An individual entry is added only once; a group entry adds its members instead. The phonebook
// selection is cleared afterwards, even after a duplicate, but not when nothing was focused.
void AddFromPhonebook() {
  constexpr const char* kRoutine = "AddFaxRecipientFromPB";
  const int focused = FocusedRecord(kPhonebookList);
  if (focused == -1) return LogFailure(kRoutine, "No record selected in list box");
  const RecipientInfo entry = ReadRecord(kPhonebookList, focused);
  if (entry.type == kIndividual) {
    if (FindKey(kTemporaryList, entry.key) != -1) {
      SetFocusedRecord(kPhonebookList, -1);
      return LogFailure(kRoutine, "Duplicate recipient");
    }
    AddRecord(kTemporaryList, entry);
  } else if (entry.type == kGroup) {
    AddGroupMembersToTempList(entry.groupMembers);
  } else {
    LogFailure(kRoutine, "Invalid recipient type");
  }
  SetFocusedRecord(kPhonebookList, -1);
}

// Keeps the remove button in step with the temporary list's selection.
void SelectTemporary() { Enable(kTempRemoveButton, FocusedRecord(kTemporaryList) != -1); }

void RemoveFocusedTempRecipient() {
  const int focused = FocusedRecord(kTemporaryList);
  if (focused == -1) return LogFailure("RemoveTmpFaxRecipientTest", "No recipient selected");
  if (DynamicFeatureGroup* list = Group(kTemporaryList)) list->RemoveRecord(focused);
  // Clearing the focus makes SelectTemporary disable the remove button, since nothing is selected
  // any more.
  SetFocusedRecord(kTemporaryList, -1);
  SelectTemporary();
}

// The callback given to AskToRemove; any answer other than kPopupYes leaves the list as it is.
void RemoveTempOnYes(void*, int answer) {
  if (answer == kPopupYes) RemoveFocusedTempRecipient();
}

// Both ways out of the window end here. Only OK copies the temporary list into the recipient list
// first, so Cancel leaves the recipients as they were. In both cases the selections are cleared
// and the summary is rebuilt.
void CloseAddFromPhonebook(const char* routine) {
  UpdateCoverSheetSummaryText();
  SetFocusedRecord(kPhonebookList, -1);
  SetFocusedRecord(kTemporaryList, -1);
  ShowWindow(kPhonebookWindow, false, routine);
}

void SaveGroupMembers() {
  constexpr const char* kRoutine = "SaveGroupOK";
  const std::string name = CurrentText(kGroupName, "");
  if (!CheckRecipientName(name, kRoutine)) return;
  RecipientInfo group;
  // A name of "Sales" gives the key and name "[Sales]". CheckRecipientName has already returned
  // early when it rejected the name, so nothing is saved in that case.
  group.key = group.name = "[" + name + "]";
  group.type = kGroup;
  // Members go in first, so that the group never names an entry the phonebook lacks.
  const int count = RecordCount(kGroupList);
  for (int i = 0; i < count; ++i) {
    RecipientInfo member = ReadRecord(kGroupList, i);
    // Members missing from the personal phonebook are saved there as individuals with an empty
    // member list. Every member's key goes into the group's list, for example "k1;k2;", with a
    // trailing ';'.
    if (!FindRecipientInPersonalPB(member.key)) {
      member.type = kIndividual;
      member.groupMembers.clear();
      saveRecipientToPhonebook(member);
    }
    group.groupMembers += member.key + ";";
  }
  saveRecipientToPhonebook(group);
  // Shows the personal phonebook, so the list box includes the new entries and the group.
  SetCurrentPBInfo(kPersonalPhonebook);
  ShowWindow(kGroupWindow, false, kRoutine);
}

}  // namespace
}  // namespace plugin::fax

using namespace plugin::fax;

// Brings the shown phonebook in line with the default one, then starts the temporary list as a
// copy of the recipients; the three buttons stay disabled until something is selected.
PLUGIN_EXPORT void ShowAddRcptFromPBDialog() {
  plugin::Guarded(__func__, [] {
    const int type = plugin::CurrentInt("LanFax Default PB", kPersonalPhonebook);
    if (type != State().currentType) {
      SetCurrentPBInfo(type);
      SetFeatureIntValue("Current PB Type", "CurrentIntValue", type);
    }
    CopyRecords(kRecipientList, kTemporaryList);
    for (const char* button : {kAddButton, kTempRemoveButton, "Cur Rcpt Prop Button"})
      Enable(button, false);
    ShowWindow(kPhonebookWindow, true, "ShowAddRcptFromPBDialog");
  });
}

PLUGIN_EXPORT void SelectPBFaxRecipient() {
  plugin::Guarded(__func__, [] { Enable(kAddButton, FocusedRecord(kPhonebookList) != -1); });
}

PLUGIN_EXPORT void SelectTmpFaxRecipient() {
  plugin::Guarded(__func__, [] { SelectTemporary(); });
}

PLUGIN_EXPORT void AddFaxRecipientFromPB() {
  plugin::Guarded(__func__, [] { AddFromPhonebook(); });
}

// With "LanFax Pref Remove One" set to 1, the user confirms first through AskToRemove; any other
// value removes the recipient straight away.
PLUGIN_EXPORT void RemoveTmpFaxRecipientTest() {
  plugin::Guarded(__func__, [] {
    const int focused = FocusedRecord(kTemporaryList);
    if (focused == -1)
      return plugin::LogFailure("RemoveTmpFaxRecipientTest", "No recipient selected");
    if (plugin::CurrentInt("LanFax Pref Remove One", 0) != 1) return RemoveFocusedTempRecipient();
    const RecipientInfo record = ReadRecord(kTemporaryList, focused);
    AskToRemove(record.name, record.faxNumber, RemoveTempOnYes);
  });
}

PLUGIN_EXPORT void AddRcptFromPBDialogOK() {
  plugin::Guarded(__func__, [] {
    CopyRecords(kTemporaryList, kRecipientList);
    CloseAddFromPhonebook("AddRcptFromPBDialogOK");
  });
}

PLUGIN_EXPORT void AddRcptFromPBDialogCancel() {
  plugin::Guarded(__func__, [] { CloseAddFromPhonebook("AddRcptFromPBDialogCancel"); });
}

PLUGIN_EXPORT void SaveGroup() {
  plugin::Guarded(__func__, [] {
    SetFeatureTextValue(kGroupName, "CurrentTextValue", "");
    CopyRecords(kRecipientList, kGroupList);
    Enable("LanFaxAddGroup Ok Button", false);  // the name is still empty
    ShowWindow(kGroupWindow, true, "SaveGroup");
  });
}

// OK needs both a non-empty name and at least one member.
PLUGIN_EXPORT void EnableSaveGroupOK() {
  plugin::Guarded(__func__, [] {
    Enable("LanFaxAddGroup Ok Button",
           !plugin::CurrentText(kGroupName, "").empty() && RecordCount(kGroupList) > 0);
  });
}

PLUGIN_EXPORT void SaveGroupOK() {
  plugin::Guarded(__func__, [] { SaveGroupMembers(); });
}

PLUGIN_EXPORT void SaveGroupCancel() {
  plugin::Guarded(__func__, [] { ShowWindow(kGroupWindow, false, "SaveGroupCancel"); });
}
