// The LAN fax state and the list boxes of recipient records.
#include "fax/fax_state.h"

#include <iterator>

#include "core/feature_values.h"
#include "core/plugin_log.h"

namespace plugin::fax {
namespace {

// Box() indexes this table by the ListBox value, so its rows must stay in the enum's order; the
// box field itself is never read here.
constexpr ListBoxRow kBoxes[] = {
    {kRecipientList, "FaxRecipientListBoxDataGroup", "RecipientListBox"},
    {kSavedRecipientList, "SaveFaxRecipientListBoxDataGroup", "SaveRecipientListBox"},
    {kPhonebookList, "FaxPBListBoxDataGroup", "PBListBox"},
    {kTemporaryList, "FaxTempListBoxDataGroup", "TempListBox"},
    {kGroupList, "FaxGroupListBoxDataGroup", "GroupListBox"},
};

// The nine fields of a record, in record order, and where each lives in a RecipientInfo.
struct FieldRow {
  const char* suffix;
  std::string RecipientInfo::*member;
};

// Each field's feature name is the box prefix followed by the suffix; for example, the name of a
// record in kPhonebookList is read from "PBListBoxName".
constexpr FieldRow kFields[] = {
    {"Key", &RecipientInfo::key},
    {"Type", &RecipientInfo::type},
    {"Name", &RecipientInfo::name},
    {"FaxNumber", &RecipientInfo::faxNumber},
    {"Organization", &RecipientInfo::organization},
    {"Phone", &RecipientInfo::phone},
    {"Email", &RecipientInfo::email},
    {"Mailbox", &RecipientInfo::mailbox},
    {"GroupMemberList", &RecipientInfo::groupMembers},
};

}  // namespace

// A function-local static, built on the first call and shared by every caller afterwards.
FaxState& State() {
  static FaxState state;
  return state;
}

const ListBoxRow& Box(ListBox box) { return kBoxes[box]; }

DynamicFeatureGroup* Group(ListBox box) { return FetchDynamicFeatureGroup(Box(box).group); }

int FocusedRecord(ListBox box) {
  int focused = -1;
  if (!GetFeatureIntValue(Box(box).group, "RecordInFocus", focused)) return -1;
  return focused;
}

void SetFocusedRecord(ListBox box, int index) {
  SetFeatureIntValue(Box(box).group, "RecordInFocus", index);
}

int RecordCount(ListBox box) {
  DynamicFeatureGroup* group = Group(box);
  return group ? group->RecordCount() : 0;
}

// The fields are read by their full feature names only after LoadRecord(index) succeeds, one per
// row of kFields.
RecipientInfo ReadRecord(ListBox box, int index) {
  RecipientInfo record;
  DynamicFeatureGroup* group = Group(box);
  if (!group || !group->LoadRecord(index)) return record;
  const std::string prefix = Box(box).prefix;
  for (const FieldRow& field : kFields)
    record.*field.member = CurrentText(prefix + field.suffix, "");
  return record;
}

// Builds one map from the same nine feature names that ReadRecord reads, so a record read from one
// box and added to another keeps all its fields; nothing is added when the box is missing.
void AddRecord(ListBox box, const RecipientInfo& record) {
  DynamicFeatureGroup* group = Group(box);
  if (!group) return;
  AttributeMap values;
  const std::string prefix = Box(box).prefix;
  for (const FieldRow& field : kFields) values[prefix + field.suffix] = record.*field.member;
  group->AddRecord(values);
}

void RemoveAllRecords(ListBox box) {
  if (DynamicFeatureGroup* group = Group(box)) group->RemoveAllRecords();
}

// The target is emptied first, then each source record is read and appended in turn; with an empty
// or missing source the target ends up empty.
void CopyRecords(ListBox from, ListBox to) {
  RemoveAllRecords(to);
  const int count = RecordCount(from);
  for (int i = 0; i < count; ++i) AddRecord(to, ReadRecord(from, i));
}

// Reads every record in turn until one matches; the default skip of -1 equals no index, so then no
// record is left out.
int FindKey(ListBox box, const std::string& key, int skip) {
  const int count = RecordCount(box);
  for (int i = 0; i < count; ++i) {
    if (i != skip && ReadRecord(box, i).key == key) return i;
  }
  return -1;
}

void Enable(const char* feature, bool enabled) {
  SetFeatureBoolValue(feature, "Sensitivity", enabled);
}

// Only a failed visibility change is logged; the routine name shows which entry point made the
// change.
void ShowWindow(const char* window, bool visible, const char* routine) {
  if (!SetFeatureBoolValue(window, "Visibility", visible))
    LogFailure(routine, std::string("Cannot find feature ") + window);
}

// Each character is handled on its own: "a<b" becomes "a&amp;lt;b", and any character other than
// the three is copied unchanged.
std::string EscapeForSummary(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;amp;"; break;
      case '<': out += "&amp;lt;"; break;
      case '>': out += "&amp;gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace plugin::fax
