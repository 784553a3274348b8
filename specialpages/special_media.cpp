// Media selection of covers, inserts and exception pages, and the cover options: one row per
// set of media features, served by one selection routine.
#include "specialpages/special_media.h"

#include <span>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/paper.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "dialogs/paper_size.h"
#include "specialpages/special_pages_list.h"

namespace plugin::special {
namespace {

// Line break placed after summary lines.
constexpr const char* kLine = "&#13;";
constexpr const char* kIntValue = "CurrentIntValue";
// Tab count a cover's NumberInSequence feature returns to when that cover is cleared.
constexpr int kDefaultTabCount = 3;

// Names every feature and routine of one media set, so one SelectMedia serves all four sets.
struct MediaSetRow {
  MediaSet set;
  const char* routine;
  const char* size;
  const char* type;
  const char* color;
  const char* inserter;  // null: no post-fuser inserter for this set
  const char* tabCount;
  const char* printing;  // covers only
  const char* summary;
  const char* iconBase;
  const char* iconOverlay;
  const char* tabDialog;
  const char* otherTabCount;  // covers: the other cover's tab count, hidden with the dialog
};

// Row indexes this array by the MediaSet value, so the order must follow the enum's numbering.
constexpr MediaSetRow kMediaSets[] = {
    {MediaSet::kFrontCover, "CFMediaSelectionCB", "CFSize", "CFType", "CFColor", "CFPPI",
     "CFNumberInSequence", "CFPrinting", "CFMediaSummary", "CFSummaryMediaBase",
     "CFSummaryMediaOverlay", "CoverPreCutTabSetupDialog", "CBNumberInSequence"},
    {MediaSet::kBackCover, "CBMediaSelectionCB", "CBSize", "CBType", "CBColor", "CBPPI",
     "CBNumberInSequence", "CBPrinting", "CBMediaSummary", "CBSummaryMediaBase",
     "CBSummaryMediaOverlay", "CoverPreCutTabSetupDialog", "CFNumberInSequence"},
    {MediaSet::kInsert, "InsertMediaSelectionCB", "InsertSize", "InsertType", "InsertColor",
     "InsertPPI", "InsertNumberInSequence", nullptr, "Add Inserts Paper Summary",
     "InsertSummaryMediaBase", "InsertSummaryMediaOverlay", "InsertsPreCutTabSetupDialog", nullptr},
    {MediaSet::kException, "ExceptionMediaSelectionCB", "ExceptionSize", "ExceptionType",
     "ExceptionColor", nullptr, "ExceptionNumberInSequence", nullptr,
     "Add Exceptions Paper Summary", "ExceptionSummaryMediaBase", "ExceptionSummaryMediaOverlay",
     "ExceptionsPreCutTabSetupDialog", nullptr},
};

const MediaSetRow& Row(MediaSet set) { return kMediaSets[static_cast<int>(set)]; }

bool IsCover(MediaSet set) { return set == MediaSet::kFrontCover || set == MediaSet::kBackCover; }

// True while one cover's settings are copied to the other, so that the copy's own media
// selection does not copy them back.
bool g_copyingCover = false;

// Copies size, type, color, printing, inserter and tab count from one cover to the other by index,
// then runs the target's selection; that selection reaches FollowAlikeCovers and CopyCover again,
// which returns at once on the guard instead of copying back.
void CopyCover(bool frontToBack) {
  if (g_copyingCover) return;
  g_copyingCover = true;
  const MediaSetRow& from = Row(frontToBack ? MediaSet::kFrontCover : MediaSet::kBackCover);
  const MediaSetRow& to = Row(frontToBack ? MediaSet::kBackCover : MediaSet::kFrontCover);
  const std::pair<const char*, const char*> copied[] = {
      {from.size, to.size},         {from.type, to.type},         {from.color, to.color},
      {from.printing, to.printing}, {from.inserter, to.inserter}, {from.tabCount, to.tabCount}};
  // A missing source feature copies as 0.
  for (const auto& [source, target] : copied)
    SetFeatureIntValue(target, kIntValue, CurrentInt(source, 0));
  SelectMedia(to.set);
  g_copyingCover = false;
}

// With "CoverOptions" 3 the back cover follows the front (and the front the back), and the
// cover's tab count is shown.
void FollowAlikeCovers(const MediaSetRow& row) {
  // Any other cover option leaves the two covers independent.
  if (CurrentInt("CoverOptions", kNoCovers) != kBothAlike) return;
  CopyCover(row.set == MediaSet::kFrontCover);
  SetFeatureBoolValue(row.tabCount, "Visibility", true);
}

// A missing summary feature is logged under the set's routine.
void SetSummary(const MediaSetRow& row, const std::string& summary) {
  if (!SetFeatureTextValue(row.summary, "CurrentTextValue", summary))
    LogFailure(row.routine, std::string("Cannot find feature ") + row.summary);
}

// Choosing a tab stock after another type opens the set's pre-cut tab set-up once, never while
// the device is queried.
void FollowTabStockChoice(const MediaSetRow& row, int type) {
  // One flag in shared state for all four sets. Example: a plain type arms it, a tab stock then
  // opens the set-up and disarms it, and a second tab stock opens nothing until a plain type is
  // chosen again; a nonzero BiDiActivation disarms it.
  bool& armed = State().preCutTabDialogArmed;
  if (CurrentInt("BiDiActivation", 0) != 0) armed = false;
  if (armed && IsTabStock(type)) {
    armed = false;
    SetFeatureBoolValue(row.tabDialog, "Visibility", true);
    // Both cover rows name the same set-up dialog, so the other cover's tab count is hidden and
    // this cover's shown.
    if (row.otherTabCount) {
      SetFeatureBoolValue(row.otherTabCount, "Visibility", false);
      SetFeatureBoolValue(row.tabCount, "Visibility", true);
    }
  } else if (!IsTabStock(type)) {
    armed = true;
  }
}

// A feature's index and its chosen option's text; a missing feature is logged and reads 0.
int ReadChoice(const MediaSetRow& row, const char* feature, std::string& text) {
  // The display text is read even when the value is missing.
  const std::optional<int> value = CurrentInt(feature);
  text = CurrentDisplayText(feature);
  if (value) return *value;
  LogFailure(row.routine, std::string("Cannot find feature ") + feature);
  return 0;
}

// The feature settings of each cover option, in the order they are made.
struct CoverSetting {
  const char* feature;
  int value;
};
// No covers: both covers' paper, inserter and printing go to 0 and their tab counts to
// kDefaultTabCount.
constexpr CoverSetting kNoCoverSettings[] = {{"CFSize", 0},
                                             {"CFType", 0},
                                             {"CFColor", 0},
                                             {"CFPPI", 0},
                                             {"CFPrinting", 0},
                                             {"CFNumberInSequence", kDefaultTabCount},
                                             {"CBSize", 0},
                                             {"CBType", 0},
                                             {"CBColor", 0},
                                             {"CBPPI", 0},
                                             {"CBNumberInSequence", kDefaultTabCount},
                                             {"CBPrinting", 0}};
// Front only: clears the back cover's settings and keeps the front's.
constexpr CoverSetting kFrontOnlySettings[] = {{"CBSize", 0},
                                               {"CBType", 0},
                                               {"CBColor", 0},
                                               {"CBPPI", 0},
                                               {"CBNumberInSequence", kDefaultTabCount},
                                               {"CBPrinting", 0}};
// Back only: clears the front cover's settings.
constexpr CoverSetting kBackOnlySettings[] = {{"CFSize", 0},
                                              {"CFType", 0},
                                              {"CFColor", 0},
                                              {"CFPPI", 0},
                                              {"CFNumberInSequence", kDefaultTabCount},
                                              {"CFPrinting", 0}};

}  // namespace

// Builds the summary shown under a set's paper choices from the option indexes and their texts.
std::string PaperSummary(bool cover, int size, int type, int color, const std::string& sizeText,
                         const std::string& typeText, const std::string& colorText, int tabCount) {
  // All three at 0 gives a single line of the size's text with no break.
  if (size == 0 && type == 0 && color == 0) return "- " + sizeText;
  const std::string typeLine =
      IsTabStock(type) ? typeText + " (" + std::to_string(tabCount) + ")" : typeText;
  std::string summary;
  if (size != 0) summary += "- " + sizeText + kLine;
  // Covers list color before type, each ending in a break; other sets list type before color, with
  // no break after the color.
  if (cover) {
    if (color != 0) summary += "- " + colorText + kLine;
    if (type != 0) summary += "- " + typeLine + kLine;
  } else {
    if (type != 0) summary += "- " + typeLine + kLine;
    if (color != 0) summary += "- " + colorText;
  }
  return summary;
}

// Refreshes a set's summary and icons from its current features and, for covers set alike, mirrors
// the result onto the other cover.
void SelectMedia(MediaSet set) {
  const MediaSetRow& row = Row(set);
  const bool cover = IsCover(set);

  // A sheet from the post-fuser inserter shows only the inserter; a cover's paper is cleared.
  if (row.inserter && CurrentInt(row.inserter, 0) == 1) {
    // Exception rows have no inserter feature, so only the other three sets take this branch.
    if (cover) {
      for (const char* feature : {row.size, row.type, row.color})
        SetFeatureIntValue(feature, kIntValue, 0);
    }
    // The summary becomes the inserter's option-1 text; icons and the tab set-up flag are left as
    // they were.
    SetFeatureTextValue(row.summary, "CurrentTextValue", "- " + OptionDisplayText(row.inserter, 1));
    if (cover) FollowAlikeCovers(row);
    return;
  }

  std::string sizeText, typeText, colorText;
  // Missing features read 0 and are logged, which the summary treats as no choice.
  const int size = ReadChoice(row, row.size, sizeText);
  const int type = ReadChoice(row, row.type, typeText);
  const int color = ReadChoice(row, row.color, colorText);
  const std::string summary = PaperSummary(cover, size, type, color, sizeText, typeText, colorText,
                                           CurrentInt(row.tabCount, 0));
  // The tab set-up check runs before the summary and icons are written.
  FollowTabStockChoice(row, type);
  if (cover) SetSummary(row, summary);
  // Icons follow type and color only; size does not affect them.
  const MediaPicture picture = SummaryPictureFor(type, color);
  SetFeatureIntValue(row.iconBase, kIntValue, picture.base);
  SetFeatureIntValue(row.iconOverlay, kIntValue, picture.overlay);
  if (!cover) SetSummary(row, summary);
  if (cover) FollowAlikeCovers(row);
}

// Sets the cover features the chosen option implies: one of the three clearing tables, a
// front-to-back copy for kBothAlike, and no change for kBothOwn or any other value.
void ApplyCoverOption() {
  constexpr const char* kRoutine = "CoverOptionChange";
  const std::optional<int> option = CurrentInt("CoverOptions");
  if (!option) return LogFailure(kRoutine, "Cannot find feature CoverOptions");
  std::span<const CoverSetting> settings;
  switch (*option) {
    case kNoCovers: settings = kNoCoverSettings; break;
    case kFrontOnly: settings = kFrontOnlySettings; break;
    case kBackOnly: settings = kBackOnlySettings; break;
    case kBothAlike: return CopyCover(true);
    default: return;
  }
  for (const CoverSetting& setting : settings) {
    // Stops at the first feature that cannot be set; earlier ones stay changed.
    if (!SetFeatureIntValue(setting.feature, kIntValue, setting.value))
      return LogFailure(kRoutine, "Cannot set front cover values");
  }
}

}  // namespace plugin::special

// Defines one exported callback per name, each running SelectMedia for a fixed set inside
// plugin::Guarded.
#define MEDIA_SELECTION_CALLBACK(name, set)                                                \
  PLUGIN_EXPORT void name() {                                                              \
    plugin::Guarded(__func__, [] { plugin::special::SelectMedia(plugin::special::set); }); \
  }

// The cover callbacks are also called directly when the cover dialog opens and by EditRecord.
MEDIA_SELECTION_CALLBACK(CFMediaSelectionCB, MediaSet::kFrontCover)
MEDIA_SELECTION_CALLBACK(CBMediaSelectionCB, MediaSet::kBackCover)
MEDIA_SELECTION_CALLBACK(InsertMediaSelectionCB, MediaSet::kInsert)
MEDIA_SELECTION_CALLBACK(ExceptionMediaSelectionCB, MediaSet::kException)
// Changing what is printed on a cover runs its media selection, which copies it to the other
// cover when both are alike.
MEDIA_SELECTION_CALLBACK(CFPrintingOptionChange, MediaSet::kFrontCover)
MEDIA_SELECTION_CALLBACK(CBPrintingOptionChange, MediaSet::kBackCover)

PLUGIN_EXPORT void CoverOptionChange() {
  plugin::Guarded(__func__, [] { plugin::special::ApplyCoverOption(); });
}
