// The insert dialog: one insert record per page the sheets follow ("after 2, 4"), or one before
// the first page, each with the dialog's quantity and paper.
#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "specialpages/special_pages_list.h"

namespace plugin::special {
namespace {

constexpr const char* kInsertDialog = "SP Add Insert Dialog";
constexpr const char* kOkButton = "SPAddInsertsOkButton";
constexpr const char* kPagesFeature = "InsertedPages";
// The "AddInsertOptions" value for a single insert before page one; AddInserts reads the page text
// for any other value.
constexpr int kBeforeFirstPage = 0;  // "AddInsertOptions"
// Same order as the record fields loaded in LoadInsertRecordIntoDialog: size, type, color,
// inserter.
constexpr const char* kInsertMediaFeatures[] = {"InsertSize", "InsertType", "InsertColor",
                                                "InsertPPI"};

bool HasDigit(const std::string& text) {
  return text.find_first_of("0123456789") != std::string::npos;
}

// Drops the record being edited, which the records about to be added replace.
void RemoveEditedRecord(DynamicFeatureGroup& group) {
  // Called only after all checks in AddInserts pass, so a refused OK keeps the edited record.
  if (!List().editing) return;
  group.RemoveRecord(FocusedRecord());
  List().editing = false;
  SetFocusedRecord(-1);
}

}  // namespace

// Shared with the exception dialog; callers return right after it, so their dialog stays open with
// its values.
void ShowRecordLimit(const char* routine, const char* what) {
  LogFailure(routine, what);
  const UnicodeString title = Translate("Special Page Limit");
  RequestPopupDialog("Error", Translate("You have reached the limit of special page entries."),
                     &title, nullptr, nullptr);
}

void OpenInsertDialog(const char* title, const char* routine) {
  ShowDialogWithTitle(kInsertDialog, title, routine);
}

// Builds one template record from the dialog, reads the target pages, checks the record limit, and
// only then replaces the edited record and adds one record per page.
void AddInserts() {
  constexpr const char* kRoutine = "SPAddInsertsOK";
  DynamicFeatureGroup* group = Group();
  if (!group) return LogFailure(kRoutine, std::string("Cannot find feature ") + kGroup);

  AttributeMap record = EmptyRecord();
  record[kTypeField] = Translate("Insert");
  record[kSortTypeField] = kInsert;
  // A missing quantity feature reads 1; quantity 2 stores "2" and the description starts with the
  // translated "Quantity" followed by " [2];  ".
  const std::string quantity = itoa(CurrentInt("InsertQuantity", 1));
  record[kInsertQuantityField] = quantity;
  record[kInsertOptionField] = CurrentDisplayText("AddInsertOptions");
  std::string description = Translate("Quantity").str() + " [" + quantity + "];  ";
  DescribePaper(kRoutine, {"InsertSize", "InsertType", "InsertColor", "InsertPPI"}, false, record,
                description);
  record[kDescriptionField] = description;

  // The list's own insert records are counted, whatever "NumInserts" says; an edited record is
  // about to be replaced and does not count.
  int count = CountRecords(*group, kInsert);
  // Example: four inserts listed with one being edited gives 3.
  if (List().editing) --count;

  std::vector<std::string> pageTexts;
  if (CurrentInt("AddInsertOptions", 1) != kBeforeFirstPage) {
    std::vector<long> pages;
    // Unreadable page text returns here with nothing removed or added and the dialog still open.
    if (!ReadInsertPages(CurrentText(kPagesFeature, ""), pages)) return;
    for (long page : pages) pageTexts.push_back(std::to_string(page));
  } else {
    pageTexts.push_back(kBeforePageOne);
  }
  // Example: 249 inserts, none edited, and pages "2, 4" give 251, above the limit of 250, so the
  // pop-up shows and nothing changes.
  if (count + static_cast<int>(pageTexts.size()) > static_cast<int>(kSpecialPageLimit))
    return ShowRecordLimit(kRoutine, "Insert record limit reached");

  RemoveEditedRecord(*group);
  for (const std::string& page : pageTexts) {
    record[kSortPageValuesField] = page;
    // The sort field keeps the untranslated marker so LoadInsertRecordIntoDialog can recognise it;
    // only the shown page text is translated.
    record[kPageValuesField] = page == kBeforePageOne ? Translate(kBeforePageOne).str() : page;
    group->AddRecord(record);
    ++count;
  }
  // Set from the list's count, so it matches the records whatever it held before.
  SetFeatureIntValue("NumInserts", "CurrentIntValue", count);
  UpdateDeleteAllButton();
  HideDialog(kInsertDialog, kRoutine);
}

void LoadInsertRecordIntoDialog() {
  const char* fields[] = {kPaperSizeField, kPaperTypeField, kPaperColorField, kInserterField};
  for (int i = 0; i < 4; ++i)
    SetFeatureIntValue(kInsertMediaFeatures[i], "CurrentIntValue",
                       std::atoi(CurrentText(fields[i], "").c_str()));
  // The media selection reads the dialog's features, so the record's fields are read first.
  const std::string pages = CurrentText(kSortPageValuesField, "");
  const std::string quantity = CurrentText(kInsertQuantityField, "");
  InsertMediaSelectionCB();
  const bool before = pages == kBeforePageOne;
  // A marker page selects the before-first-page option (0); any other page text selects option 1
  // and is put back in the page field.
  SetFeatureIntValue("AddInsertOptions", "CurrentIntValue", before ? kBeforeFirstPage : 1);
  SetFeatureTextValue(kPagesFeature, "CurrentTextValue", before ? "" : pages);
  // An empty quantity field reads 0 through atoi.
  SetFeatureIntValue("InsertQuantity", "CurrentIntValue", std::atoi(quantity.c_str()));
}

}  // namespace plugin::special

// Opens with option 1, empty page text, quantity 1 and all media at 0; SPInsertOptionsCB then
// enables the page field and disables OK until text is typed.
PLUGIN_EXPORT void InvokeSPAddInsertDialog() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    SetFeatureIntValue("AddInsertOptions", "CurrentIntValue", 1);
    if (!SetFeatureTextValue(kPagesFeature, "CurrentTextValue", ""))
      plugin::LogFailure(__func__, "Cannot find feature InsertedPages");
    if (!SetFeatureIntValue("InsertQuantity", "CurrentIntValue", 1))
      plugin::LogFailure(__func__, "Cannot find feature InsertQuantity");
    List().editing = false;
    for (const char* feature : kInsertMediaFeatures) {
      if (!SetFeatureIntValue(feature, "CurrentIntValue", 0)) {
        plugin::LogFailure(__func__, "Cannot reset Insert media values");
        break;
      }
    }
    InsertMediaSelectionCB();
    SPInsertOptionsCB();
    OpenInsertDialog("Add Inserts", __func__);
  });
}

// Any option other than 1 clears and disables the page text and enables OK at once; option 1
// enables OK for any non-empty text, while typing applies the digit test of
// SPInsertTestAfterRangeOkCB.
PLUGIN_EXPORT void SPInsertOptionsCB() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    if (plugin::CurrentInt("AddInsertOptions", 1) != 1) {
      SetFeatureTextValue(kPagesFeature, "CurrentTextValue", "");
      Enable(kPagesFeature, false);
      Enable(kOkButton, true);
    } else {
      Enable(kPagesFeature, true);
      Enable(kOkButton, !plugin::CurrentText(kPagesFeature, "").empty());
    }
  });
}

PLUGIN_EXPORT void SPInsertTestAfterRangeOkCB() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    Enable(kOkButton, HasDigit(plugin::CurrentText(kPagesFeature, "")));
  });
}

PLUGIN_EXPORT void SPAddInsertsOK() {
  plugin::Guarded(__func__, [] { plugin::special::AddInserts(); });
}

PLUGIN_EXPORT void SPAddInsertsCancel() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    // Only the inserter feature is restored to its original value; the other dialog features keep
    // what was chosen until the next open resets them.
    AttributeMap members;
    members["InsertPPI"];
    RestoreOriginalFeatureValues(members);
    List().editing = false;
    HideDialog(kInsertDialog, __func__);
  });
}
