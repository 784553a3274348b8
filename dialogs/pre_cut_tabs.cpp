// The pre-cut tab set-up dialogs. Choosing a tab stock for the job, a cover, an insert or the
// exception pages opens one of them; the user sets how many tabs a set has and how far the image
// moves away from the tab. Closing them brings the matching paper summary up to date and lets
// the next tab stock choice open the dialog again.
#include "dialogs/pre_cut_tabs.h"

#include <span>
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "dialogs/dialog_transactions.h"

namespace plugin {
namespace {

constexpr const char* kFloatValue = "CurrentFloatValue";

// The tab settings a dialog remembers on opening and puts back on cancel.
constexpr const char* kJobTabMembers[] = {"NumberInSequence", "TabMarginShift", "CustomTabMargin",
                                          "TabMarginUnits"};
constexpr const char* kExceptionsTabMembers[] = {
    "ExceptionNumberInSequence", "ExceptionsTabMarginShift", "ExceptionsCustomTabMargin",
    "ExceptionsTabMarginUnits"};

// The features of a custom tab margin and the texts that say one cannot be read.
struct TabMarginFeatures {
  const char* routine;
  const char* margin;
  const char* units;
  const char* marginFailure;
  const char* unitsFailure;
};

constexpr TabMarginFeatures kJobTabMargin = {"DisplayValues", "CustomTabMargin", "TabMarginUnits",
                                             "K88 - Cannot get CustomTabMargin",
                                             "K88 - Cannot get TabMarginUnits"};
constexpr TabMarginFeatures kExceptionsTabMargin = {
    "ExceptionsDisplayValues", "ExceptionsCustomTabMargin", "ExceptionsTabMarginUnits",
    "K88 - Cannot get ExceptionsCustomTabMargin", "K88 - Cannot get ExceptionsTabMarginUnits"};

// How closing a tab dialog goes on after hiding it.
enum class Selection { None, JobMediaSummary, Inserts, Exceptions, Covers };

struct CloseRow {
  const char* routine;
  const char* dialog;
  Selection selection;                    // the paper summary brought up to date
  std::span<const char* const> restored;  // put back (cancel only)
  bool arms;                              // lets the next tab stock choice open it again
};

constexpr CloseRow kCloseRows[] = {
    {"PreCutTabSetupDialogOk", "PreCutTabSetupDialog", Selection::JobMediaSummary, {}, false},
    {"PreCutTabSetupDialogCancel", "PreCutTabSetupDialog", Selection::None, kJobTabMembers, true},
    {"InsertsPreCutTabSetupDialogOk", "InsertsPreCutTabSetupDialog", Selection::Inserts, {}, true},
    {"InsertsPreCutTabSetupDialogCancel", "InsertsPreCutTabSetupDialog", Selection::None, {}, true},
    {"ExceptionsPreCutTabSetupDialogOk",
     "ExceptionsPreCutTabSetupDialog",
     Selection::Exceptions,
     {},
     true},
    {"ExceptionsPreCutTabSetupDialogCancel", "ExceptionsPreCutTabSetupDialog", Selection::None,
     kExceptionsTabMembers, true},
    {"CoverPreCutTabSetupDialogOk", "CoverPreCutTabSetupDialog", Selection::Covers, {}, false},
    {"CoverPreCutTabSetupDialogCancel", "CoverPreCutTabSetupDialog", Selection::None, {}, true},
};

enum CloseId {
  kJobOk,
  kJobCancel,
  kInsertsOk,
  kInsertsCancel,
  kExceptionsOk,
  kExceptionsCancel,
  kCoverOk,
  kCoverCancel,
};

void RunCoverSelections(const char* routine) {
  const std::optional<int> coverOptions = CurrentInt("CoverOptions");
  if (!coverOptions) {
    LogFailure(routine, "Cannot find feature CoverOptions");
    return;
  }
  const CoverSelections selections = CoverSelectionsFor(*coverOptions);
  if (selections.front) CFMediaSelectionCB();
  if (selections.back) CBMediaSelectionCB();
}

void Close(CloseId id) {
  const CloseRow& row = kCloseRows[id];
  ShowDialog(row.dialog, false, row.routine);
  switch (row.selection) {
    case Selection::JobMediaSummary: UpdateMediaSummary(); break;
    case Selection::Inserts: InsertMediaSelectionCB(); break;
    case Selection::Exceptions: ExceptionMediaSelectionCB(); break;
    case Selection::Covers: RunCoverSelections(row.routine); break;
    case Selection::None: break;
  }
  if (row.arms) State().preCutTabDialogArmed = true;
  if (!row.restored.empty()) RestoreOriginalFeatureValues(DialogMembers(row.restored));
}

void LimitTabMargin(const TabMarginFeatures& features) {
  const std::optional<float> margin = CurrentFloat(features.margin);
  if (!margin) {
    LogFailure(features.routine, features.marginFailure);
    return;
  }
  const std::optional<int> units = CurrentInt(features.units);
  if (!units) {
    LogFailure(features.routine, features.unitsFailure);
    return;
  }
  const float limited = LimitedTabMargin(*margin, *units != 0);
  if (limited != *margin) SetFeatureFloatValue(features.margin, kFloatValue, limited);
}

}  // namespace

float LimitedTabMargin(float margin, bool millimetres) {
  if (!millimetres && margin > kTabMarginCeilingInches) return kTabMarginCeilingInches;
  return margin;
}

CoverSelections CoverSelectionsFor(int coverOptions) {
  switch (coverOptions) {
    case 1: return {true, false};  // front cover only
    case 2: return {false, true};  // back cover only
    case 3:                        // both, the back a copy of the front
    case 4: return {true, true};   // both, each with its own paper
    default: return {false, false};
  }
}

void OpenPreCutTabSetupDialog() {
  SaveCurrentFeatureValues(DialogMembers(kJobTabMembers));
  ShowDialog("PreCutTabSetupDialog", true, "InvokePreCutTabSetupDialog");
}

}  // namespace plugin

PLUGIN_EXPORT void InvokePreCutTabSetupDialog() {
  plugin::Guarded(__func__, [] { plugin::OpenPreCutTabSetupDialog(); });
}
PLUGIN_EXPORT void DisplayValues() {
  plugin::Guarded(__func__, [] { plugin::LimitTabMargin(plugin::kJobTabMargin); });
}
PLUGIN_EXPORT void ExceptionsDisplayValues() {
  plugin::Guarded(__func__, [] { plugin::LimitTabMargin(plugin::kExceptionsTabMargin); });
}

#define TAB_DIALOG_CLOSE(id, name)                                \
  PLUGIN_EXPORT void name() {                                     \
    plugin::Guarded(__func__, [] { plugin::Close(plugin::id); }); \
  }

TAB_DIALOG_CLOSE(kJobOk, PreCutTabSetupDialogOk)
TAB_DIALOG_CLOSE(kJobCancel, PreCutTabSetupDialogCancel)
TAB_DIALOG_CLOSE(kInsertsOk, InsertsPreCutTabSetupDialogOk)
TAB_DIALOG_CLOSE(kInsertsCancel, InsertsPreCutTabSetupDialogCancel)
TAB_DIALOG_CLOSE(kExceptionsOk, ExceptionsPreCutTabSetupDialogOk)
TAB_DIALOG_CLOSE(kExceptionsCancel, ExceptionsPreCutTabSetupDialogCancel)
TAB_DIALOG_CLOSE(kCoverOk, CoverPreCutTabSetupDialogOk)
TAB_DIALOG_CLOSE(kCoverCancel, CoverPreCutTabSetupDialogCancel)
