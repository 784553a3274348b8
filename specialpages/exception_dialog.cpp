// The exception dialog: page ranges printed on other paper or with other sides, one record per
// merged range, none sharing a page with another.
#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "specialpages/special_pages_list.h"

namespace plugin::special {
namespace {

constexpr const char* kExceptionDialog = "SP Add Exception Dialog";
constexpr const char* kOkButton = "SPAddExceptionOkButton";
constexpr const char* kRangesFeature = "ExceptionPageRanges";
// Reset to 0 in this order when the dialog opens; loading a record sets only the first three, from
// its size, type and color fields, and the duplex comes from the record's own duplex field.
constexpr const char* kExceptionMediaFeatures[] = {"ExceptionSize", "ExceptionType",
                                                   "ExceptionColor", "ExceptionDuplex"};

}  // namespace

void OpenExceptionDialog(const char* title, const char* routine) {
  ShowDialogWithTitle(kExceptionDialog, title, routine);
}

// Every refusal (missing group, unreadable ranges, an overlap, the record limit) returns before
// the edited record is removed and before HideDialog, so the list is unchanged and the dialog
// stays open for correction.
void AddExceptions() {
  constexpr const char* kRoutine = "SPAddExceptionsOK";
  DynamicFeatureGroup* group = Group();
  if (!group) return LogFailure(kRoutine, std::string("Cannot find feature ") + kGroup);

  AttributeMap record = EmptyRecord();
  record[kTypeField] = Translate("Exception");
  record[kSortTypeField] = kException;
  std::string description;
  const std::optional<int> duplex = CurrentInt("ExceptionDuplex");
  if (!duplex) LogFailure(kRoutine, "Cannot find feature ExceptionDuplex");
  // A missing duplex feature is logged and stored as 0, and 0 adds no duplex text to the
  // description.
  record[kExceptionDuplexField] = itoa(duplex.value_or(0));
  if (duplex.value_or(0) != 0)
    description =
        Translate("Exception").str() + " " + CurrentDisplayText("ExceptionDuplex") + ";  ";
  // The null in the fourth slot stands where the insert dialog passes its inserter feature.
  DescribePaper(kRoutine, {"ExceptionSize", "ExceptionType", "ExceptionColor", nullptr}, false,
                record, description);
  record[kDescriptionField] = description;

  // The list's own exception records are counted; an edited record is about to be replaced.
  int count = CountRecords(*group, kException);
  // Example: three exceptions listed with one being edited gives 2, since its replacement is
  // counted among the new ranges.
  if (List().editing) --count;

  std::vector<PageRange> ranges;
  if (!ReadExceptionRanges(CurrentText(kRangesFeature, ""), ranges)) return;
  if (!CheckExceptionOverlap(*group, ranges)) return;
  // Example: 248 exceptions, none edited, and a text read as three ranges gives 251, above
  // kSpecialPageLimit of 250, so nothing is added.
  if (count + static_cast<int>(ranges.size()) > static_cast<int>(kSpecialPageLimit))
    return ShowRecordLimit(kRoutine, "Exception record limit reached");

  if (List().editing) {
    group->RemoveRecord(FocusedRecord());
    List().editing = false;
    SetFocusedRecord(-1);
  }
  // The one template record is reused and only its two page fields change; a range 5 to 9 gives
  // "5-9" and 5 to 5 gives "5".
  for (const PageRange& range : ranges) {
    const std::string text = FormatPageRange(range);
    record[kPageValuesField] = text;
    record[kSortPageValuesField] = text;
    group->AddRecord(record);
    ++count;
  }
  // Set from the list's own count rather than incremented, so an earlier value is overwritten.
  SetFeatureIntValue("NumExceptions", "CurrentIntValue", count);
  List().editing = false;
  // Only enables the Delete All button; nothing here disables it.
  if (count != 0) Enable("Special Pages Delete All Button", true);
  HideDialog(kExceptionDialog, kRoutine);
}

void LoadExceptionRecordIntoDialog() {
  const char* fields[] = {kPaperSizeField, kPaperTypeField, kPaperColorField};
  for (int i = 0; i < 3; ++i)
    SetFeatureIntValue(kExceptionMediaFeatures[i], "CurrentIntValue",
                       std::atoi(CurrentText(fields[i], "").c_str()));
  const std::string ranges = CurrentText(kPageValuesField, "");
  const std::string duplex = CurrentText(kExceptionDuplexField, "");
  // The range and duplex texts are taken from the record before the media selection runs, and
  // written to the dialog only after it.
  ExceptionMediaSelectionCB();
  SetFeatureTextValue(kRangesFeature, "CurrentTextValue", ranges);
  SetFeatureIntValue("ExceptionDuplex", "CurrentIntValue", std::atoi(duplex.c_str()));
}

}  // namespace plugin::special

// Editing is cleared so OK adds rather than replaces; the emptied range text then makes
// SPExceptionTestAfterRangeOkCB disable OK until a digit is typed.
PLUGIN_EXPORT void InvokeSPAddExceptionDialog() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    if (!SetFeatureTextValue(kRangesFeature, "CurrentTextValue", ""))
      plugin::LogFailure(__func__, "Cannot find feature ExceptionPageRanges");
    List().editing = false;
    Enable(kRangesFeature, true);
    for (const char* feature : kExceptionMediaFeatures) {
      // Stops at the first feature that cannot be set, leaving the rest with their earlier values.
      if (!SetFeatureIntValue(feature, "CurrentIntValue", 0)) {
        plugin::LogFailure(__func__, "Cannot reset Exception features");
        break;
      }
    }
    ExceptionMediaSelectionCB();
    UpdateExcepImageShiftSummary();
    SPExceptionTestAfterRangeOkCB();
    OpenExceptionDialog("Add Exceptions", __func__);
  });
}

PLUGIN_EXPORT void SPExceptionTestAfterRangeOkCB() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    const std::string text = plugin::CurrentText(kRangesFeature, "");
    // Any digit anywhere enables OK, e.g. "x7"; whether the text holds valid ranges is only
    // decided when OK runs ReadExceptionRanges.
    Enable(kOkButton, text.find_first_of("0123456789") != std::string::npos);
  });
}

PLUGIN_EXPORT void SPAddExceptionsOK() {
  plugin::Guarded(__func__, [] { plugin::special::AddExceptions(); });
}

PLUGIN_EXPORT void SPAddExceptionsCancel() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::special;
    // Cancel leaves the list untouched and only drops edit mode.
    List().editing = false;
    HideDialog(kExceptionDialog, __func__);
  });
}
