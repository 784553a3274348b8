// The special pages list: its records, its order, the page texts with their pop-ups, the
// overlap check of exception ranges and the list texts of covers.
#include "specialpages/special_pages_list.h"

#include <algorithm>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"

namespace plugin::special {
namespace {

// Joined with a feature name to make the log text when a feature lookup fails, as in "Cannot find
// feature SpecialPagesListBoxDataGroup".
constexpr const char* kCannotFindFeature = "Cannot find feature ";
constexpr const char* kDeleteAllButton = "Special Pages Delete All Button";

// The pop-up of each refused page text. A title marked untranslated is shown as it stands; the
// placeholder in the translated message is replaced by `value`.
struct PageTextErrorRow {
  PageTextError error;
  const char* title;
  bool translateTitle;
  const char* message;
  // Null when the message has nothing to fill in. Only the first occurrence in the translated
  // message is replaced.
  const char* placeholder;
  const char* value;
};

// ShowPageTextError looks rows up by error. An error with no row, kNone among them, shows no
// pop-up. The first row's title is shown as written, while its message is still translated.
constexpr PageTextErrorRow kPageTextErrors[] = {
    {PageTextError::kMinimumPage, "Page Range Error", false,
     "The minimum page number allowed is %s.", "%s", "1"},
    {PageTextError::kInvalidRange, "Invalid Ranges", true, "Exception_page_ranges_warning", nullptr,
     nullptr},
    {PageTextError::kPageNumber, "Page Number Limit", true,
     "Please enter page number(s) that are less than or equal to %1$-d", "%1$-d", "65000"},
    {PageTextError::kLimit, "Special Page Limit", true,
     "You have reached the limit of special page entries.", nullptr, nullptr},
};

// The placeholder is searched for in the translated text. If a translation drops or changes it,
// the message is shown with no value filled in. kLimit is logged as well as shown.
void ShowPageTextError(PageTextError error) {
  if (error == PageTextError::kLimit) LogFailure("parsePages", "Page array entry limit reached");
  for (const PageTextErrorRow& row : kPageTextErrors) {
    if (row.error != error) continue;
    std::string message = Translate(row.message);
    if (row.placeholder) {
      const std::size_t at = message.find(row.placeholder);
      if (at != std::string::npos)
        message.replace(at, std::string(row.placeholder).size(), row.value);
    }
    const UnicodeString title = row.translateTitle ? Translate(row.title) : row.title;
    RequestPopupDialog("Warning", message, &title, nullptr, nullptr);
  }
}

// A missing feature is logged for `routine` and read as 0. DescribePaper then treats it like an
// option that is not listed.
int ReadIndex(const char* routine, const char* feature) {
  const std::optional<int> value = CurrentInt(feature);
  if (value) return *value;
  LogFailure(routine, std::string(kCannotFindFeature) + feature);
  return 0;
}

}  // namespace

// A function-local static, so every dialog callback shares one ListState, created on the first
// call.
ListState& List() {
  static ListState state;
  return state;
}

DynamicFeatureGroup* Group() { return FetchDynamicFeatureGroup(kGroup); }

// Returns -1 only when the read fails; a stored value is returned as it is.
int FocusedRecord() {
  int focus = -1;
  if (!GetFeatureIntValue(kGroup, "RecordInFocus", focus)) return -1;
  return focus;
}

void SetFocusedRecord(int index) { SetFeatureIntValue(kGroup, "RecordInFocus", index); }

// Loading the record is a side effect that callers rely on: CurrentText on any field afterwards
// reads this record.
std::string SortTypeOf(DynamicFeatureGroup& group, int index) {
  if (!group.LoadRecord(index)) return {};
  return CurrentText(kSortTypeField, "");
}

// Loads each record in turn, so the last record is left loaded, not the one that was loaded
// before.
int CountRecords(DynamicFeatureGroup& group, const char* kind) {
  int count = 0;
  for (int i = 0; i < group.RecordCount(); ++i) {
    if (SortTypeOf(group, i) == kind) ++count;
  }
  return count;
}

// With records [Front Cover, Exception, Insert, Exception], index 3 gives 1 and index 1 gives 0.
// This is the same numbering that CheckExceptionOverlap compares with editedExceptionIndex.
int ExceptionPosition(DynamicFeatureGroup& group, int index) {
  int position = 0;
  for (int i = 0; i < index; ++i) {
    if (SortTypeOf(group, i) == kException) ++position;
  }
  return position;
}

AttributeMap EmptyRecord() {
  AttributeMap record;
  for (const char* field : kRecordFields) record[field];
  return record;
}

// The checks run in order, and the first that matches decides. For A Insert "5" and B Exception
// "5-8", both first pages are "5", so the insert goes after. For A Exception "10-12" and B Insert
// "7", 10 > 7 gives true. A front cover A reaching the last line has empty pages, so it gives
// false.
bool BelongsAfter(const std::string& typeA, const std::string& pagesA, const std::string& typeB,
                  const std::string& pagesB) {
  if (pagesB.empty() && typeB == kFrontCover) return true;
  if (pagesA.empty() && typeA == kBackCover) return true;
  if (pagesB == kBeforePageOne && typeA != kFrontCover) return true;
  const std::string firstA = pagesA.substr(0, pagesA.find('-'));
  const std::string firstB = pagesB.substr(0, pagesB.find('-'));
  if (firstA == firstB && typeA == kInsert && typeB == kException) return true;
  return !firstA.empty() && !firstB.empty() && firstA != kBeforePageOne &&
         firstB != kBeforePageOne && ReadPageRange(firstA).first > ReadPageRange(firstB).first;
}

// The routine name in the log is always the cover dialog's. The record left loaded is either the
// match or the last record scanned.
int FindCoverRecord(bool front) {
  DynamicFeatureGroup* group = Group();
  if (!group) {
    LogFailure("SPAddCoverDialogOK", std::string(kCannotFindFeature) + kGroup);
    return -1;
  }
  const char* wanted = front ? kFrontCover : kBackCover;
  for (int i = 0; i < group->RecordCount(); ++i) {
    if (SortTypeOf(*group, i) == wanted) return i;
  }
  return -1;
}

// A text that parses with no error but yields no pages reaches ShowPageTextError(kNone). That has
// no row, so the result is false with no pop-up. The same holds for ReadExceptionRanges.
bool ReadInsertPages(const std::string& text, std::vector<long>& pages) {
  const PageTextError error = ParsePages(text, kSpecialPageLimit, pages);
  if (error == PageTextError::kNone && !pages.empty()) return true;
  ShowPageTextError(error);
  return false;
}

bool ReadExceptionRanges(const std::string& text, std::vector<PageRange>& ranges) {
  const PageTextError error = ParsePageRanges(text, kSpecialPageLimit, ranges);
  if (error == PageTextError::kNone && !ranges.empty()) return true;
  ShowPageTextError(error);
  return false;
}

bool CheckExceptionOverlap(DynamicFeatureGroup& group, std::vector<PageRange>& ranges) {
  bool merged = false;
  // `ranges` is replaced by the merged list only when MergePageRanges sets `merged`, and only
  // after every check has passed.
  std::vector<PageRange> mergedRanges = MergePageRanges(ranges, merged);

  // The exception records of the list, without the old version of the one being edited.
  std::vector<PageRange> existing;
  // Counts exception records alone, so that it matches editedExceptionIndex as ExceptionPosition
  // numbers it.
  int position = 0;
  for (int i = 0; i < group.RecordCount(); ++i) {
    if (SortTypeOf(group, i) != kException) continue;
    if (!(List().editing && position == List().editedExceptionIndex))
      existing.push_back(ReadPageRange(CurrentText(kSortPageValuesField, "")));
    ++position;
  }
  for (const PageRange& range : mergedRanges) {
    // Every merged new range is checked against every existing record. The first conflict shows
    // one pop-up and returns false, with `ranges` not yet changed.
    const bool conflict = std::any_of(existing.begin(), existing.end(), [&](const PageRange& old) {
      return RangesOverlap(range, old);
    });
    if (!conflict) continue;
    const UnicodeString title = Translate("Error");
    RequestPopupDialog(
        "Error",
        Translate("The pages specified conflict with one or more existing exception pages."),
        &title, nullptr, nullptr);
    LogStringMessage(kFailureLevel, kPluginCategory,
                     "User entered overlapping exception page range");
    return false;
  }
  if (merged) ranges = std::move(mergedRanges);
  return true;
}

// Each step allows for null, so an unknown feature or an option index out of range gives an empty
// text.
std::string OptionDisplayText(const char* feature, int index) {
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* found = features ? features->FindFeature(feature) : nullptr;
  FeatureOption* option = found ? found->OptionAt(index) : nullptr;
  std::string text;
  if (option) option->GetTextProperty("DisplayText", text);
  return text;
}

// When the inserter is set to 1, only the inserter field is written and the description is that
// option's text. The size, type and colour fields stay as they were. Otherwise the labels come out
// in the order size, colour, type. For example, with size 2, type 0 and colour 3 and cover labels,
// the text is "Size: <size text>, Color: <colour text>". When all three indexes are 0, only the
// size's current text is used, with no label.
void DescribePaper(const char* routine, const PaperFeatures& paper, bool coverLabels,
                   AttributeMap& record, std::string& description) {
  if (paper.inserter) {
    const bool fromInserter = CurrentInt(paper.inserter, 0) == 1;
    record[kInserterField] = fromInserter ? "1" : "0";
    if (fromInserter) {
      description += OptionDisplayText(paper.inserter, 1);
      return;
    }
  }
  const int size = ReadIndex(routine, paper.size);
  const int type = ReadIndex(routine, paper.type);
  const int color = ReadIndex(routine, paper.color);
  record[kPaperSizeField] = itoa(size);
  record[kPaperTypeField] = itoa(type);
  record[kPaperColorField] = itoa(color);
  if (size == 0 && type == 0 && color == 0) {
    description += CurrentDisplayText(paper.size);
    return;
  }
  const std::string blank = coverLabels ? " " : "";
  bool written = false;
  auto append = [&](const char* label, const char* feature, int index) {
    if (index == 0) return;
    if (written) description += ", ";
    description += Translate(label).str() + blank + OptionDisplayText(feature, index);
    written = true;
  };
  append("Size:", paper.size, size);
  append("Color:", paper.color, color);
  append("Type:", paper.type, type);
}

// The description is the printing option's text, then ";  ", then the paper. Front uses the CF*
// features and back the CB* features. The tab number is always cleared.
void BuildCoverRecord(AttributeMap& record, bool front) {
  record[kSortTypeField] = front ? kFrontCover : kBackCover;
  record[kPageValuesField] = Translate(front ? "Front" : "Back");
  record[kTypeField] = Translate("Cover");
  std::string description = CurrentDisplayText(front ? "CFPrinting" : "CBPrinting") + ";  ";
  const PaperFeatures paper = front ? PaperFeatures{"CFSize", "CFType", "CFColor", "CFPPI"}
                                    : PaperFeatures{"CBSize", "CBType", "CBColor", "CBPPI"};
  DescribePaper("SPBuildCoverSpecialPageData", paper, true, record, description);
  record[kDescriptionField] = description;
  record[kTabNumberField] = "";
}

void Enable(const char* control, bool enabled) {
  SetFeatureBoolValue(control, "Sensitivity", enabled);
}

// Because of `||`, a failed title skips setting the visibility. Both failures log the same text.
void ShowDialogWithTitle(const char* dialog, const char* title, const char* routine) {
  if (!SetFeatureTextValue(dialog, "CurrentTextValue", Translate(title)) ||
      !SetFeatureBoolValue(dialog, "Visibility", true))
    LogFailure(routine, std::string(kCannotFindFeature) + dialog);
}

void HideDialog(const char* dialog, const char* routine) {
  if (!SetFeatureBoolValue(dialog, "Visibility", false))
    LogFailure(routine, std::string(kCannotFindFeature) + dialog);
}

// Missing features read as 0, so a missing count leaves the button disabled unless another
// condition holds.
void UpdateDeleteAllButton() {
  Enable(kDeleteAllButton, CurrentInt("CoverOptions", 0) != 0 || CurrentInt("NumInserts", 0) >= 1 ||
                               CurrentInt("NumExceptions", 0) >= 1);
}

}  // namespace plugin::special

// The host keeps the list in this order as records are added.
PLUGIN_EXPORT bool SPSummarySort(const AttributeMap& a, const AttributeMap& b) {
  // Only the untranslated sort fields are compared, so the translated display texts do not affect
  // the order. A missing field reads as empty.
  return plugin::Guarded(__func__, false, [&] {
    std::string typeA, pagesA, typeB, pagesB;
    a.loadMapVariable(plugin::special::kSortTypeField, typeA, "");
    a.loadMapVariable(plugin::special::kSortPageValuesField, pagesA, "");
    b.loadMapVariable(plugin::special::kSortTypeField, typeB, "");
    b.loadMapVariable(plugin::special::kSortPageValuesField, pagesB, "");
    return plugin::special::BelongsAfter(typeA, pagesA, typeB, pagesB);
  });
}
