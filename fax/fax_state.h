// State and record helpers the LAN fax files share: the two phonebooks and which one the window
// shows, the recipient dialog's edit flag, and the five list boxes of recipient records.
#pragma once

#include <memory>
#include <string>

#include "host/api/fax_phonebook.h"
#include "host/api/features.h"

namespace plugin::fax {

enum PhonebookType { kPersonalPhonebook = 0, kSharedPhonebook = 1 };

struct FaxState {
  std::string personalPath;  // empty until start-up derives it or the preferences set it
  std::string sharedPath;
  std::unique_ptr<FaxPhonebook> personal;
  std::unique_ptr<FaxPhonebook> shared;
  int currentType = kPersonalPhonebook;
  FaxPhonebook* current = nullptr;  // one of the two above, or null
  // Set while the recipient dialog edits the focused record (Details, Save Entry); its OK then
  // replaces that record, and the duplicate check leaves it out.
  bool editingRecipient = false;
};

FaxState& State();

// The five list boxes of recipient records; each field is the box's prefix and a suffix.
enum ListBox { kRecipientList, kSavedRecipientList, kPhonebookList, kTemporaryList, kGroupList };

struct ListBoxRow {
  ListBox box;
  const char* group;
  const char* prefix;
};
const ListBoxRow& Box(ListBox box);

inline constexpr const char* kIndividual = "Individual";
inline constexpr const char* kGroup = "Group";

DynamicFeatureGroup* Group(ListBox box);
// "RecordInFocus" of the box, -1 when nothing is focused or the box is missing.
int FocusedRecord(ListBox box);
void SetFocusedRecord(ListBox box, int index);
int RecordCount(ListBox box);
// Loads record `index` and returns its nine fields (all empty when there is no such record).
RecipientInfo ReadRecord(ListBox box, int index);
void AddRecord(ListBox box, const RecipientInfo& record);
void RemoveAllRecords(ListBox box);
// Replaces the records of `to` with those of `from`, in order.
void CopyRecords(ListBox from, ListBox to);
// Index of the first record of `box` whose key is `key`, skipping record `skip`; -1 for none.
int FindKey(ListBox box, const std::string& key, int skip = -1);

// Enables or disables a control ("Sensitivity").
void Enable(const char* feature, bool enabled);
// Shows or hides a window; logs "<routine>() - Cannot find feature <window>" when it cannot.
void ShowWindow(const char* window, bool visible, const char* routine);

// Text placed into the window's summary markup: &, < and > are escaped for the markup, and that
// markup is itself stored with its characters as entities.
std::string EscapeForSummary(const std::string& text);

}  // namespace plugin::fax
