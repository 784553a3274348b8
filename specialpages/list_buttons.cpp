// The buttons under the special pages list (Edit, Delete, Delete All), the controls that follow
// the selection, and the start-up refresh that rebuilds the records' texts.
#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "specialpages/special_pages_list.h"

namespace plugin::special {
namespace {

constexpr const char* kCannotFindGroup = "Cannot find feature SpecialPagesListBoxDataGroup";
constexpr const char* kAddCoversItem = "Add Covers TBItem";
constexpr const char* kDeleteAllButton = "Special Pages Delete All Button";

// Ignores whether the counter feature exists.
void SetCount(const char* counter, int value) {
  SetFeatureIntValue(counter, "CurrentIntValue", value);
}

// Stores the focused record's exception position and sets edit mode before opening the dialog for
// the record's kind, so that dialog's OK replaces the record instead of adding one.
void EditRecord() {
  constexpr const char* kRoutine = "SPListEdit";
  DynamicFeatureGroup* group = Group();
  if (!group) return LogFailure(kRoutine, kCannotFindGroup);
  const int focus = FocusedRecord();
  List().editedExceptionIndex = ExceptionPosition(*group, focus);
  const std::string kind = SortTypeOf(*group, focus);
  List().editing = true;
  if (kind == kFrontCover || kind == kBackCover) {
    CFMediaSelectionCB();
    CBMediaSelectionCB();
    // Saves the cover features so the cover dialog's Cancel can put them back.
    SaveCoverMembers();
    OpenCoverDialog("Edit Covers", kRoutine);
  } else if (kind == kInsert) {
    LoadInsertRecordIntoDialog();
    OpenInsertDialog("Edit Inserts", "ObjectListEdit");
  } else if (kind == kException) {
    LoadExceptionRecordIntoDialog();
    OpenExceptionDialog("Edit Exceptions", "ObjectListEdit");
  }
}

void DeleteRecord() {
  DynamicFeatureGroup* group = Group();
  if (!group) return LogFailure("SPListDelete", kCannotFindGroup);
  const int focus = FocusedRecord();
  // FindCoverRecord gives a negative index when that cover is not listed, so without focus >= 0 an
  // unfocused list could match and be treated as a cover delete.
  if (focus >= 0 && (focus == FindCoverRecord(true) || focus == FindCoverRecord(false))) {
    const int covers = CurrentInt("CoverOptions", kNoCovers);
    // With one cover listed, deleting it leaves no covers and re-enables the Add Covers item.
    if (covers == kFrontOnly || covers == kBackOnly) {
      SetCount("CoverOptions", kNoCovers);
      List().coversPresent = false;
      Enable(kAddCoversItem, true);
    } else if (covers == kBothAlike || covers == kBothOwn) {
      // The front cover is always the first record.
      SetCount("CoverOptions", focus != 0 ? kFrontOnly : kBackOnly);
    }
  } else {
    const std::string kind = SortTypeOf(*group, focus);
    // Counters drop by one here; the add dialogs later set them again from the list's own count.
    if (kind == kInsert) SetCount("NumInserts", CurrentInt("NumInserts", 0) - 1);
    if (kind == kException) SetCount("NumExceptions", CurrentInt("NumExceptions", 0) - 1);
  }
  group->RemoveRecord(focus);
  SetFocusedRecord(-1);
  ListItemSelected();
  if (group->RecordCount() == 0) Enable(kDeleteAllButton, false);
}

// Puts the counters and cover option back to their empty-list values so the dialogs and the Add
// Covers item agree with the emptied list.
void DeleteAllRecords() {
  DynamicFeatureGroup* group = Group();
  if (!group) return LogFailure("SPListDeleteAll", kCannotFindGroup);
  group->RemoveAllRecords();
  SetCount("NumInserts", 0);
  SetCount("NumExceptions", 0);
  SetCount("CoverOptions", kNoCovers);
  List().coversPresent = false;
  Enable(kAddCoversItem, true);
  List().editing = false;
  SetFocusedRecord(-1);
  ListItemSelected();
  UpdateDeleteAllButton();
}

}  // namespace

void ListItemSelected() {
  if (!Group()) return LogFailure("SPListItemSelected", kCannotFindGroup);
  // -1 is the focus value for no selection, as set after each delete.
  const bool selected = FocusedRecord() != -1;
  Enable("Special Pages Edit Button", selected);
  Enable("Special Pages Delete Button", selected);
}

// Walks the records by index, loading an insert or exception into its dialog, focusing it and
// running that dialog's OK as an edit, so its texts are rebuilt by the same code as a user edit.
void RefreshRecords() {
  DynamicFeatureGroup* group = Group();
  if (!group) return LogFailure("SPRefreshRecords", kCannotFindGroup);
  // The count is taken once, before any record is replaced.
  const int count = group->RecordCount();
  for (int i = 0; i < count; ++i) {
    const std::string kind = SortTypeOf(*group, i);
    // Set before each record so the add routine replaces the focused record instead of adding a
    // copy.
    List().editing = true;
    if (kind == kInsert) {
      LoadInsertRecordIntoDialog();
      SetFocusedRecord(i);
      AddInserts();
    } else if (kind == kException) {
      LoadExceptionRecordIntoDialog();
      SetFocusedRecord(i);
      // Matches what EditRecord stores for an edited exception.
      List().editedExceptionIndex = ExceptionPosition(*group, i);
      AddExceptions();
    }
  }
  // A record the refresh could not replace (or a cover, which it skips) leaves the flag set;
  // the next Add must add, not replace.
  List().editing = false;
  SetFocusedRecord(-1);
}

}  // namespace plugin::special

PLUGIN_EXPORT void SPListItemSelected() {
  plugin::Guarded(__func__, [] { plugin::special::ListItemSelected(); });
}

PLUGIN_EXPORT void SPListEdit() {
  plugin::Guarded(__func__, [] { plugin::special::EditRecord(); });
}

PLUGIN_EXPORT void SPListDelete() {
  plugin::Guarded(__func__, [] { plugin::special::DeleteRecord(); });
}

PLUGIN_EXPORT void SPListDeleteAll() {
  plugin::Guarded(__func__, [] { plugin::special::DeleteAllRecords(); });
}
