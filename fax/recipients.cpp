// The job's recipient list: the recipient dialog (add, edit, store in the personal phonebook),
// selection, removal with an optional question, and the mailbox check.
#include "fax/recipients.h"

#include "core/entry_points.h"
#include "core/export.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "fax/cover_sheet_summary.h"
#include "fax/fax_state.h"
#include "fax/phonebooks.h"

namespace plugin::fax {
namespace {

constexpr const char* kRecipientWindow = "LanFax Add Recipient Window";
// A value of 1 on this checkbox makes OK store the entry in the personal phonebook as well.
constexpr const char* kAddToPersonal = "AddToPersonalPB";

// The recipient dialog's fields and the record fields they edit.
struct DialogField {
  const char* feature;
  // The member pointer lets FillDialog and ReadDialog share one table, so a row added here is both
  // shown and read back.
  std::string RecipientInfo::*member;
};
constexpr DialogField kDialogFields[] = {
    {"RecipientName", &RecipientInfo::name},
    {"RecipientFaxNumber", &RecipientInfo::faxNumber},
    {"RecipientOrganization", &RecipientInfo::organization},
    {"RecipientPhone", &RecipientInfo::phone},
    {"RecipientEmail", &RecipientInfo::email},
    {"RecipientMailbox", &RecipientInfo::mailbox},
};

// The buttons that act on the focused recipient.
constexpr const char* kFocusedRecipientButtons[] = {
    "LanFax Details Button", "LanFax Save Entry Button", "LanFax Remove Button"};

void FillDialog(const RecipientInfo& record) {
  for (const DialogField& field : kDialogFields)
    SetFeatureTextValue(field.feature, "CurrentTextValue", record.*field.member);
}

// Only the six dialog fields are filled; AddRecipient sets `key` and `type` afterwards.
RecipientInfo ReadDialog() {
  RecipientInfo record;
  for (const DialogField& field : kDialogFields)
    record.*field.member = CurrentText(field.feature, "");
  return record;
}

// "AddToPersonalPB" back to off, visible and enabled.
void ResetAddToPersonal() {
  SetFeatureIntValue(kAddToPersonal, "CurrentIntValue", 0);
  SetFeatureBoolValue(kAddToPersonal, "Visibility", true);
  Enable(kAddToPersonal, true);
}

// Only spaces count as blank, so "   " gives false while a lone tab gives true.
bool HasNonBlank(const std::string& text) {
  return text.find_first_not_of(' ') != std::string::npos;
}

void ShowDuplicate(const RecipientInfo& record) {
  const UnicodeString caption = Translate("Duplicate Recipient");
  const std::string message =
      Translate("Fax Number:").str() + "  " + record.faxNumber + "&#10;" +
      Translate("Name:").str() + "  " + record.name + "&#10;&#10;" +
      Translate("This Recipient already exists in your Recipient List.").str();
  RequestPopupDialog("Error", message, &caption, nullptr, nullptr);
}

// This is the pop-up's answer callback. Any answer other than kPopupYes leaves the list untouched.
void RemoveOnYes(void*, int answer) {
  if (answer == kPopupYes) RemoveFocusedRecipient();
}

// The focused-record buttons are enabled only while a record is focused. "Save Group" is enabled
// only with nothing focused and at least one record in the list.
void SelectRecipient() {
  const bool focused = FocusedRecord(kRecipientList) != -1;
  for (const char* button : kFocusedRecipientButtons) Enable(button, focused);
  Enable("LanFax Save Group Button", !focused && RecordCount(kRecipientList) > 0);
}

// Opens the dialog on the focused record for editing; false when nothing is focused.
bool EditFocused(const char* routine, RecipientInfo& record) {
  const int focused = FocusedRecord(kRecipientList);
  if (focused == -1) {
    LogFailure(routine, "No recipient selected");
    return false;
  }
  record = ReadRecord(kRecipientList, focused);
  return true;
}

// The order matters here. The duplicate check runs while `editingRecipient` is still set, so the
// record being edited is not compared with itself. The old focused record is removed only after
// that check passes, and only then is the new one added.
void AddRecipient() {
  constexpr const char* kRoutine = "AddFaxRecipient";
  FaxState& state = State();
  RecipientInfo record = ReadDialog();
  if (!CheckRecipientName(record.name, kRoutine)) return;
  // The key is the name followed by the cleansed number. For example, name "Ann" and number
  // "555-1234" with cleanse string "-" give "Ann5551234".
  record.key = record.name + CleanseFaxNumber(record.faxNumber);
  record.type = kIndividual;
  if (IsRecipientKeyInList(record.key)) {
    ShowDuplicate(record);
    LogFailure(kRoutine, "Duplicate recipient");
    return;
  }
  // Removing the focused record turns an edit into a replacement. The flag is cleared afterwards
  // because IsRecipientKeyInList reads it.
  if (state.editingRecipient) {
    if (DynamicFeatureGroup* list = Group(kRecipientList))
      list->RemoveRecord(FocusedRecord(kRecipientList));
    state.editingRecipient = false;
  }
  AddRecord(kRecipientList, record);
  // The checkbox is reset because SaveEntry may have hidden and disabled it. The personal list is
  // re-listed when it is the one shown, so the new entry appears there.
  if (CurrentInt(kAddToPersonal, 0) == 1) {
    saveRecipientToPhonebook(record);
    ResetAddToPersonal();
    if (state.currentType == kPersonalPhonebook) SetCurrentPBInfo(kPersonalPhonebook);
  }
  UpdateCoverSheetSummaryText();
  // Focus is cleared before the buttons are updated, so afterwards only "Save Group" can be
  // enabled.
  SetFocusedRecord(kRecipientList, -1);
  SelectRecipient();
  ShowWindow(kRecipientWindow, false, kRoutine);
}

}  // namespace

// Each character found anywhere in `cleanse` is dropped. For example, "(555) 123-4567" with "()- "
// gives "5551234567", and an empty `cleanse` returns `number` unchanged.
std::string CleanseFaxNumber(const std::string& number, const std::string& cleanse) {
  std::string out;
  out.reserve(number.size());
  for (char c : number) {
    if (cleanse.find(c) == std::string::npos) out += c;
  }
  return out;
}

std::string CleanseFaxNumber(const std::string& number) {
  std::string cleanse;
  ReadArgument("FaxNumberCleanseString", cleanse);
  return CleanseFaxNumber(number, cleanse);
}

bool IsRecipientKeyInList(const std::string& key) {
  // When not editing, `skip` is -1, so every record is compared with the key.
  const int skip = State().editingRecipient ? FocusedRecord(kRecipientList) : -1;
  return FindKey(kRecipientList, key, skip) != -1;
}

bool CheckRecipientName(const std::string& name, const char* routine) {
  if (name.find_first_of(";[]") == std::string::npos) return true;
  LogFailure(routine, "Name holds \";\", \"[\" or \"]\"");
  const UnicodeString caption = Translate("Invalid Name");
  RequestPopupDialog("Error", Translate("A name cannot hold the characters ; [ or ]."), &caption,
                     nullptr, nullptr);
  return false;
}

// The Question pop-up passes its answer to `remove`. Nothing is removed until then.
void AskToRemove(const std::string& name, const std::string& number, PopupAnswerCallback remove) {
  const std::string message = Translate("Name:").str() + "   " + name + "\r\n" +
                              Translate("Fax Number:").str() + "   " + number + "\r\n\n" +
                              Translate("Are you sure you want to remove this Recipient?").str();
  RequestPopupDialog("Question", message, nullptr, remove, nullptr);
}

// This runs directly and from RemoveOnYes, so its log line always carries the
// RemoveFaxRecipientTest routine name.
void RemoveFocusedRecipient() {
  const int focused = FocusedRecord(kRecipientList);
  if (focused == -1) return LogFailure("RemoveFaxRecipientTest", "No recipient selected");
  if (DynamicFeatureGroup* list = Group(kRecipientList)) list->RemoveRecord(focused);
  SetFocusedRecord(kRecipientList, -1);
  SelectRecipient();
}

}  // namespace plugin::fax

using namespace plugin::fax;

// The dialog opens blank, with the checkbox off, for a new recipient.
PLUGIN_EXPORT void ShowFaxRecipientDialog() {
  plugin::Guarded(__func__, [] {
    FillDialog(RecipientInfo{});
    SetFeatureIntValue(kAddToPersonal, "CurrentIntValue", 0);
    ShowWindow(kRecipientWindow, true, "ShowFaxRecipientDialog");
  });
}

// Clearing the flag stops a later add from removing the focused record. The checkbox is restored
// in case SaveEntry hid it.
PLUGIN_EXPORT void CancelFaxRecipientDialog() {
  plugin::Guarded(__func__, [] {
    State().editingRecipient = false;
    ResetAddToPersonal();
    ShowWindow(kRecipientWindow, false, "CancelFaxRecipientDialog");
  });
}

// OK is enabled only when both the name and the fax number hold a character other than a space.
PLUGIN_EXPORT void EnableRecipientOKTest() {
  plugin::Guarded(__func__, [] {
    Enable("LanFaxAddRcpt OK Button",
           HasNonBlank(plugin::CurrentText("RecipientName", "")) &&
               HasNonBlank(plugin::CurrentText("RecipientFaxNumber", "")));
  });
}

PLUGIN_EXPORT void AddFaxRecipient() {
  plugin::Guarded(__func__, [] { AddRecipient(); });
}

// With the flag set, OK replaces the focused record instead of adding a second one.
PLUGIN_EXPORT void EditFaxRecipient() {
  plugin::Guarded(__func__, [] {
    RecipientInfo record;
    if (!EditFocused("EditFaxRecipient", record)) return;
    FillDialog(record);
    State().editingRecipient = true;
    ShowWindow(kRecipientWindow, true, "EditFaxRecipient");
  });
}

// Only individual records can be saved. The checkbox is forced on, then hidden and disabled, so OK
// always stores the entry. The edit flag lets the unchanged key pass the duplicate check.
PLUGIN_EXPORT void SaveEntry() {
  plugin::Guarded(__func__, [] {
    RecipientInfo record;
    if (!EditFocused("SaveEntry", record)) return;
    if (record.type != kIndividual)
      return plugin::LogFailure("SaveEntry", "A group entry cannot be saved to the phonebook", 3);
    FillDialog(record);
    SetFeatureIntValue(kAddToPersonal, "CurrentIntValue", 1);
    SetFeatureBoolValue(kAddToPersonal, "Visibility", false);
    Enable(kAddToPersonal, false);
    State().editingRecipient = true;
    ShowWindow(kRecipientWindow, true, "SaveEntry");
  });
}

PLUGIN_EXPORT void SelectFaxRecipient() {
  plugin::Guarded(__func__, [] { SelectRecipient(); });
}

PLUGIN_EXPORT void RemoveFaxRecipientTest() {
  plugin::Guarded(__func__, [] {
    const int focused = FocusedRecord(kRecipientList);
    if (focused == -1) return plugin::LogFailure("RemoveFaxRecipientTest", "No recipient selected");
    // The question is asked only when the "Remove One" preference is 1; otherwise the record is
    // removed at once.
    if (plugin::CurrentInt("LanFax Pref Remove One", 0) != 1) return RemoveFocusedRecipient();
    const RecipientInfo record = ReadRecord(kRecipientList, focused);
    AskToRemove(record.name, record.faxNumber, RemoveOnYes);
  });
}

PLUGIN_EXPORT void ValidateMailboxEntry() {
  plugin::Guarded(__func__, [] {
    const std::string mailbox = plugin::CurrentText("RecipientMailbox", "");
    // Only a mailbox starting with '0' is rejected: "012" is cleared and a warning shown, while
    // "12" and an empty field are left alone.
    if (mailbox.empty() || mailbox[0] != '0') return;
    SetFeatureTextValue("RecipientMailbox", "CurrentTextValue", "");
    std::string message =
        plugin::Translate(
            "In order to use the Mailbox feature you must enter a number from %1$-d to %2$-d.")
            .str();
    // The positional conversions are replaced with literal text rather than formatted. For
    // example, "from %1$-d to %2$-d" becomes "from 1 to 999". A translation lacking one of them
    // simply keeps the other.
    for (const auto& [conversion, value] : {std::pair{"%1$-d", "1"}, std::pair{"%2$-d", "999"}}) {
      if (const std::size_t at = message.find(conversion); at != std::string::npos)
        message.replace(at, std::string(conversion).size(), value);
    }
    RequestPopupDialog("Warning", message, nullptr, nullptr, nullptr);
  });
}
