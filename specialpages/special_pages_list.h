// The special pages list: covers, inserts and exception ranges as records of one list box, the
// state the dialogs share while they edit it, the order of the list, and the page texts read
// with their pop-ups.
#pragma once

#include <string>
#include <vector>

#include "host/api/features.h"
#include "specialpages/page_ranges.h"

namespace plugin::special {

inline constexpr const char* kGroup = "SpecialPagesListBoxDataGroup";

// The record's fields, each the name of the text feature that holds it for the loaded record.
inline constexpr const char* kTypeField = "SpecialPagesListBoxType";
inline constexpr const char* kSortTypeField = "SpecialPagesListBoxSortType";
inline constexpr const char* kPageValuesField = "SpecialPagesListBoxPageValues";
inline constexpr const char* kSortPageValuesField = "SpecialPagesListBoxSortPageValues";
inline constexpr const char* kDescriptionField = "SpecialPagesListBoxDescription";
inline constexpr const char* kInsertQuantityField = "SpecialPagesListBoxInsertQuantity";
inline constexpr const char* kInsertOptionField = "SpecialPagesListBoxInsertOption";
inline constexpr const char* kInserterField = "SpecialPagesListBoxPPI";
inline constexpr const char* kPaperSizeField = "SpecialPagesListBoxPaperSize";
inline constexpr const char* kPaperTypeField = "SpecialPagesListBoxPaperType";
inline constexpr const char* kPaperColorField = "SpecialPagesListBoxPaperColor";
inline constexpr const char* kExceptionDuplexField = "SpecialPagesListBoxExceptionDuplex";
inline constexpr const char* kTabNumberField = "SpecialPagesListBoxTabNumberInSequence";
inline constexpr const char* kTabMarginShiftField = "SpecialPagesListBoxTabMarginShift";
inline constexpr const char* kRecordFields[] = {
    kTypeField,
    kSortTypeField,
    kPageValuesField,
    kSortPageValuesField,
    kDescriptionField,
    kInsertQuantityField,
    kInsertOptionField,
    kInserterField,
    kPaperSizeField,
    kPaperTypeField,
    kPaperColorField,
    kExceptionDuplexField,
    kTabNumberField,
    kTabMarginShiftField,
    "SpecialPagesListBoxExceptionImageShiftXSide1",
    "SpecialPagesListBoxExceptionImageShiftYSide1",
    "SpecialPagesListBoxExceptionImageShiftXSide2",
    "SpecialPagesListBoxExceptionImageShiftYSide2",
};

// Sort types: the untranslated keywords by which code tells the kinds of record apart.
inline constexpr const char* kFrontCover = "Front Cover";
inline constexpr const char* kBackCover = "Back Cover";
inline constexpr const char* kInsert = "Insert";
inline constexpr const char* kException = "Exception";
// The sort page value of an insert placed before the first page.
inline constexpr const char* kBeforePageOne = "Before Page 1";

// "CoverOptions".
enum CoverOption { kNoCovers = 0, kFrontOnly = 1, kBackOnly = 2, kBothAlike = 3, kBothOwn = 4 };

// What the dialogs share between callbacks for the life of the process.
struct ListState {
  // Set while a record chosen with Edit is changed; the dialog's OK then replaces it.
  bool editing = false;
  // Set while cover records are in the list.
  bool coversPresent = false;
  // While an exception record is edited: its position among the exception records alone.
  int editedExceptionIndex = 0;
};
ListState& List();

// The list box, or null.
DynamicFeatureGroup* Group();
// "RecordInFocus", -1 for none or when the list is missing.
int FocusedRecord();
void SetFocusedRecord(int index);
// The sort type of record `index` (which becomes the loaded record); empty when it cannot load.
std::string SortTypeOf(DynamicFeatureGroup& group, int index);
// How many records of the list have the sort type `kind`.
int CountRecords(DynamicFeatureGroup& group, const char* kind);
// Position of record `index` among the exception records before it.
int ExceptionPosition(DynamicFeatureGroup& group, int index);

// A record with every field present and empty.
AttributeMap EmptyRecord();

// True when the record with sort type `typeA` and sort page value `pagesA` belongs after the one
// with `typeB` and `pagesB`: front cover first, then inserts before page 1, then by first page
// with the exception range before the insert after the same page, and the back cover last.
// Not a strict order (a front cover is "after" a front cover), so it places records one at a
// time and is never handed to a sort.
bool BelongsAfter(const std::string& typeA, const std::string& pagesA, const std::string& typeB,
                  const std::string& pagesB);

// Index of the first front (or back) cover record, -1 for none or when the list is missing
// (logged as the cover dialog's failure).
int FindCoverRecord(bool front);

// Reads an insert's page text (limit 250 pages) or an exception's range text (limit 250 ranges).
// A refused text is shown to the user with its pop-up and gives false.
bool ReadInsertPages(const std::string& text, std::vector<long>& pages);
bool ReadExceptionRanges(const std::string& text, std::vector<PageRange>& ranges);

// Merges new exception ranges and checks them against the exception records of the list,
// leaving out the one being edited. The merged ranges replace `ranges`; false (error shown,
// `ranges` unchanged) when a new range shares a page with a record.
bool CheckExceptionOverlap(DynamicFeatureGroup& group, std::vector<PageRange>& ranges);

// The list text of a record's paper, and its paper fields, from a set of media features. Cover
// labels have a blank before their text; insert and exception labels do not. A missing feature
// is logged for `routine` and counts as 0.
struct PaperFeatures {
  const char* size;
  const char* type;
  const char* color;
  const char* inserter;  // null: the set has no post-fuser inserter
};
void DescribePaper(const char* routine, const PaperFeatures& paper, bool coverLabels,
                   AttributeMap& record, std::string& description);

// Fills a front (or back) cover record from the cover features.
void BuildCoverRecord(AttributeMap& record, bool front);

// Enables or disables a control ("Sensitivity").
void Enable(const char* control, bool enabled);
// Sets a dialog's title to the translation of `title` and shows it; logs
// "<routine>() - Cannot find feature <dialog>" when either fails.
void ShowDialogWithTitle(const char* dialog, const char* title, const char* routine);
// Hides a dialog; logs "<routine>() - Cannot find feature <dialog>" when it cannot.
void HideDialog(const char* dialog, const char* routine);

// The text the window shows for option `index` of a list feature, empty when there is none.
std::string OptionDisplayText(const char* feature, int index);

// Enables "Special Pages Delete All Button" exactly when covers, inserts or exceptions exist.
void UpdateDeleteAllButton();

// Opening each dialog with a title ("Add Covers", "Edit Covers", ...); a failure is logged for
// `routine`. The cover dialog's members are remembered by SaveCoverMembers.
void OpenCoverDialog(const char* title, const char* routine);
void OpenInsertDialog(const char* title, const char* routine);
void OpenExceptionDialog(const char* title, const char* routine);
void SaveCoverMembers();

// Puts the loaded insert (or exception) record's settings into its dialog's features, as Edit
// and the start-up refresh open the dialog on it.
void LoadInsertRecordIntoDialog();
void LoadExceptionRecordIntoDialog();

// Logs `what` for `routine` and shows the pop-up of a full list.
void ShowRecordLimit(const char* routine, const char* what);

// The dialogs' callbacks, as plain functions the exports and the start-up refresh call.
void AddCovers();
void AddInserts();
void AddExceptions();
void ListItemSelected();
void RefreshRecords();

}  // namespace plugin::special
