// The cover dialog: adding the front and back cover records that "CoverOptions" asks for, and
// replacing them when the covers are edited.
#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "specialpages/special_media.h"
#include "specialpages/special_pages_list.h"

namespace plugin::special {
namespace {

constexpr const char* kCoverDialog = "Add Cover Special Pages Dialog";
constexpr const char* kAddCoversItem = "Add Covers TBItem";
constexpr const char* kCoverMembers[] = {"CoverOptions", "CFPPI", "CBPPI"};

AttributeMap CoverMembers() {
  AttributeMap members;
  for (const char* member : kCoverMembers) members[member];
  return members;
}

// Removes the cover records; the list then holds exactly the covers the dialog's OK adds.
void RemoveCoverRecords(DynamicFeatureGroup& group) {
  for (bool front : {true, false}) {
    const int index = FindCoverRecord(front);
    if (index >= 0) group.RemoveRecord(index);
  }
  List().coversPresent = false;
  Enable(kAddCoversItem, true);
}

}  // namespace

void OpenCoverDialog(const char* title, const char* routine) {
  ShowDialogWithTitle(kCoverDialog, title, routine);
}

void AddCovers() {
  constexpr const char* kRoutine = "SPAddCoverDialogOK";
  DynamicFeatureGroup* group = Group();
  if (!group) return LogFailure(kRoutine, std::string("Cannot find feature ") + kGroup);

  // Editing replaces the covers; so does adding while covers are listed (the start-up refresh
  // runs with covers the host may have kept), so a cover is never listed twice.
  if (List().editing || FindCoverRecord(true) >= 0 || FindCoverRecord(false) >= 0) {
    RemoveCoverRecords(*group);
    List().editing = false;
    SetFocusedRecord(-1);
  }

  const std::optional<int> option = CurrentInt("CoverOptions");
  if (!option) LogFailure(kRoutine, "Cannot find feature CoverOptions");
  const int covers = option.value_or(kNoCovers);
  if (covers == kNoCovers) {
    SaveCurrentFeatureValues(CoverMembers());
    List().coversPresent = false;
    Enable(kAddCoversItem, true);
    UpdateDeleteAllButton();
  } else if (covers > kNoCovers) {
    AttributeMap record = EmptyRecord();
    auto add = [&](bool front) {
      AttributeMap cover = record;
      BuildCoverRecord(cover, front);
      group->AddRecord(cover);
    };
    switch (covers) {
      case kFrontOnly: add(true); break;
      case kBackOnly: add(false); break;
      case kBothAlike:
      case kBothOwn:
        add(true);
        add(false);
        break;
      default: LogFailure(kRoutine, "Invalid Cover Option value"); break;
    }
    List().coversPresent = true;
    Enable(kAddCoversItem, false);
    UpdateDeleteAllButton();
  }
  ListItemSelected();
  HideDialog(kCoverDialog, kRoutine);
}

void SaveCoverMembers() { SaveCurrentFeatureValues(CoverMembers()); }

}  // namespace plugin::special

PLUGIN_EXPORT void InvokeSPAddCoverDialog() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    CFMediaSelectionCB();
    CBMediaSelectionCB();
    List().editing = false;
    if (!SetFeatureIntValue("CoverOptions", "CurrentIntValue", kNoCovers))
      plugin::LogFailure(__func__, "Cannot find feature CoverOptions");
    OpenCoverDialog("Add Covers", __func__);
  });
}

PLUGIN_EXPORT void SPAddCoverDialogOK() {
  plugin::Guarded(__func__, [] { plugin::special::AddCovers(); });
}

PLUGIN_EXPORT void SPAddCoverDialogCancel() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    RestoreOriginalFeatureValues(CoverMembers());
    List().editing = false;
    HideDialog(kCoverDialog, __func__);
  });
}
