// Settings dialogs that are transactions over a fixed set of features: opening remembers the
// members, OK keeps the user's changes, Cancel puts the remembered values back. One table row
// per dialog; the secure, saved-job, colour, staple/punch/fold and text dialogs add a rule.
#include "dialogs/dialog_transactions.h"

#include <span>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "dialogs/finishing_summary.h"
#include "dialogs/margins.h"
#include "ticket/finishing_overlays.h"

namespace plugin {
namespace {

// Each row carries exactly one rule, and Invoke, Ok and Cancel test it to add their extra steps,
// so a dialog cannot combine two rules.
enum class DialogRule {
  None,
  HideOptionZero,  // Invoke hides the member's option 0 ("none"): only real positions show
  SecurePasscode,  // OK validates "PassCode" against "ConfirmPass"
  SavedPasscode,   // OK validates the saved job's passcodes when the job is protected
  ColorOptions,    // Invoke sets "ColorMode" to 2 after saving; OK and Cancel rewrite the summary
  TextMargins,     // Cancel then switches the margin units again
};

// Whether the dialog's members are finishing choices: closing it brings the finishing mode,
// the overlays and the finishing summary up to date.
enum class Finishing : bool { No, Yes };

// `members` views one of the static arrays below. DialogMembers turns it into the map that the
// save and restore calls take. A row that names no Finishing value gets Finishing::No.
struct DialogRow {
  const char* dialog;
  std::span<const char* const> members;
  DialogRule rule;
  Finishing finishing = Finishing::No;
};

constexpr const char* kSecureMembers[] = {"PassCode", "ConfirmPass"};
constexpr const char* kDelayMembers[] = {"DelayHr", "DelayMin", "PrintAmpm"};
constexpr const char* kSavedJobMembers[] = {"STMMailbox", "SavedFilename", "SaveSecureJob",
                                            "SecureSavedPassCode", "SecureSavedConfirmPass"};
constexpr const char* kSeparatorMembers[] = {"SeparatorOptions", "SeparatorTray"};
constexpr const char* kTransSeparatorMembers[] = {"TransSeparatorType", "TransSeparatorTray"};
constexpr const char* kSingleStapleMembers[] = {"SingleStaple"};
constexpr const char* kDualStapleMembers[] = {"DualStaple"};
constexpr const char* kFourStapleMembers[] = {"FourStaple"};
constexpr const char* kTwoHolePunchMembers[] = {"TwoHolePunch"};
constexpr const char* kThreeHolePunchMembers[] = {"ThreeHolePunch"};
constexpr const char* kFourHolePunchMembers[] = {"FourHolePunch"};
constexpr const char* kCoilPunchMembers[] = {"CoilPunch"};
constexpr const char* kFoldingMembers[] = {"Folding"};
constexpr const char* kBookletMembers[] = {"BookletFinishing",   "PageLayout",      "NUpOutlines",
                                           "EdgeToEdgePrinting", "FitNewPaperSize", "GutterValue",
                                           "CreepValue"};
constexpr const char* kOffsetSubsetMembers[] = {"JobOffset", "Subset", "SubsetValue"};
constexpr const char* kColorOptionsMembers[] = {"ColorMode", "ColorAdjustment", "CMYKSourceColor",
                                                "LightenDarken"};
// Both the inch and the centimetre margins are members, so Cancel restores the margins of both
// unit systems before switching units.
constexpr const char* kTextOptionsMembers[] = {
    "FontName",           "Orientation",      "MarginUnits",       "TopMarginInches",
    "BottomMarginInches", "LeftMarginInches", "RightMarginInches", "FontSize",
    "TopMarginCM",        "BottomMarginCM",   "LeftMarginCM",      "RightMarginCM"};

// These values index kDialogs directly and are never bounds-checked, so their order must match the
// rows one for one. For example, kColorOptions is 15, the sixteenth row, "ColorOptionsDialog".
enum DialogId {
  kSecure,
  kDelay,
  kSavedJob,
  kSeparators,
  kTransSeparators,
  kSingleStaple,
  kDualStaple,
  kFourStaple,
  kTwoHolePunch,
  kThreeHolePunch,
  kFourHolePunch,
  kCoilPunch,
  kFolding,
  kBookletOptions,
  kOffsetSubset,
  kColorOptions,
  kTextOptions,
};

// Each `dialog` string is the feature whose "Visibility" opens and closes that dialog.
constexpr DialogRow kDialogs[] = {
    {"SecureDialog", kSecureMembers, DialogRule::SecurePasscode},
    {"Delay Dialog", kDelayMembers, DialogRule::None},
    {"SavedJobType Dialog", kSavedJobMembers, DialogRule::SavedPasscode},
    {"SeparatorsDialog", kSeparatorMembers, DialogRule::None},
    {"TransSeparatorsDialog", kTransSeparatorMembers, DialogRule::None},
    {"SingleStapleDialog", kSingleStapleMembers, DialogRule::HideOptionZero, Finishing::Yes},
    {"DualStapleDialog", kDualStapleMembers, DialogRule::HideOptionZero, Finishing::Yes},
    {"FourStapleDialog", kFourStapleMembers, DialogRule::HideOptionZero, Finishing::Yes},
    {"TwoHolePunchDialog", kTwoHolePunchMembers, DialogRule::HideOptionZero, Finishing::Yes},
    {"ThreeHolePunchDialog", kThreeHolePunchMembers, DialogRule::HideOptionZero, Finishing::Yes},
    {"FourHolePunchDialog", kFourHolePunchMembers, DialogRule::HideOptionZero, Finishing::Yes},
    {"CoilPunchDialog", kCoilPunchMembers, DialogRule::HideOptionZero, Finishing::Yes},
    {"FoldingDialog", kFoldingMembers, DialogRule::HideOptionZero, Finishing::Yes},
    {"BookletOptionsDialog", kBookletMembers, DialogRule::None, Finishing::Yes},
    {"OffsetSubsetDialog", kOffsetSubsetMembers, DialogRule::None},
    {"ColorOptionsDialog", kColorOptionsMembers, DialogRule::ColorOptions},
    {"TextOptionsDialog", kTextOptionsMembers, DialogRule::TextMargins},
};

// Looks up the master list, then the feature named by the first member, then its option 0. If any
// of these is missing, nothing happens. Only members[0] is used, which covers these rows since
// each has a single member. Nothing in this file makes the option visible again.
void HideOptionZero(const DialogRow& row) {
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* member = features ? features->FindFeature(row.members[0]) : nullptr;
  if (FeatureOption* none = member ? member->OptionAt(0) : nullptr)
    none->SetBoolProperty("Visibility", false);
}

// The members are saved before anything changes, and only then is the dialog shown. If showing
// fails, ShowDialog logs it, but the values stay saved.
void Invoke(DialogId id, const char* callback) {
  const DialogRow& row = kDialogs[id];
  SaveCurrentFeatureValues(DialogMembers(row.members));
  // ColorMode is set to 2 after the save, so Cancel restores the mode the user had before opening.
  if (row.rule == DialogRule::ColorOptions) SetFeatureIntValue("ColorMode", "CurrentIntValue", 2);
  if (row.rule == DialogRule::HideOptionZero) HideOptionZero(row);
  ShowDialog(row.dialog, true, callback);
}

// Validation runs before the dialog is hidden. On failure the "PromptFor…" feature is set to 1 and
// Ok returns with the dialog still open; a valid passcode sets it back to 0.
void Ok(DialogId id, const char* callback) {
  const DialogRow& row = kDialogs[id];
  if (row.rule == DialogRule::SecurePasscode) {
    const bool valid =
        ValidateSecurePrintPasscode(CurrentText("PassCode", ""), CurrentText("ConfirmPass", ""));
    SetFeatureIntValue("PromptForPassCode", "CurrentIntValue", valid ? 0 : 1);
    if (!valid) return;
  }
  if (row.rule == DialogRule::SavedPasscode) {
    // The saved-job passcodes are checked only when "SaveSecureJob" is 1; an unprotected job
    // closes without any check.
    if (CurrentInt("SaveSecureJob", 0) == 1) {
      const bool valid = ValidateSecurePrintPasscode(CurrentText("SecureSavedPassCode", ""),
                                                     CurrentText("SecureSavedConfirmPass", ""));
      SetFeatureIntValue("PromptForSavedPassCode", "CurrentIntValue", valid ? 0 : 1);
      if (!valid) return;
    }
  }
  // The summaries below are rewritten even when hiding the dialog fails, because the result here
  // is not checked.
  ShowDialog(row.dialog, false, callback);
  // The members change without their controls' callbacks (opening switches the mode), so the
  // summary is brought up to date here.
  if (row.rule == DialogRule::ColorOptions) UpdateColorOptionsSummaryText();
  // The overlays are derived first, and then the finishing summary is written.
  if (row.finishing == Finishing::Yes) {
    DeriveFinishingOverlays();
    UpdateFinishingSummaryText();
  }
}

// `wording` only changes the log text when hiding fails. The row's steps run after the restore, so
// they see the restored values.
void Cancel(DialogId id, const char* callback, const char* wording = "Cannot find feature ") {
  const DialogRow& row = kDialogs[id];
  ShowDialog(row.dialog, false, callback, wording);
  RestoreOriginalFeatureValues(DialogMembers(row.members));
  if (row.rule == DialogRule::TextMargins) SwitchMarginUnits();
  if (row.rule == DialogRule::ColorOptions) UpdateColorOptionsSummaryText();
  // Cancel rewrites the finishing summary but, unlike Ok, does not derive the overlays.
  if (row.finishing == Finishing::Yes) UpdateFinishingSummaryText();
}

// Both the message and the title pass through Translate; the title becomes the caption of a
// "Warning" popup.
void WarnPasscode(const char* message, const char* title) {
  UnicodeString caption = Translate(title);
  RequestPopupDialog("Warning", Translate(message), &caption, nullptr, nullptr);
}

}  // namespace

// `map[member]` inserts each name with a default value. Duplicate names collapse into one key, and
// an empty span gives an empty map.
AttributeMap DialogMembers(std::span<const char* const> members) {
  AttributeMap map;
  for (const char* member : members) map[member];
  return map;
}

// For example, a failed ShowDialog("Delay Dialog", false, "DelayDialogOK") logs the wording
// "Cannot find feature Delay Dialog" under the routine "DelayDialogOK".
bool ShowDialog(const char* dialog, bool visible, const char* routine, const char* wording) {
  if (SetFeatureBoolValue(dialog, "Visibility", visible)) return true;
  LogFailure(routine, wording + std::string(dialog));
  return false;
}

// Emptiness is tested first, so a blank passcode with a blank confirmation gets the blank warning,
// not a match. Only emptiness and equality are checked here.
bool ValidateSecurePrintPasscode(const std::string& passcode, const std::string& confirmation) {
  if (passcode.empty()) {
    LogFailure("ValidateSecurePrintPasscode", "Blank Passcodes");
    WarnPasscode("For Secure Prints, a 1-12 digit password is required.", "Error");
    return false;
  }
  if (passcode == confirmation) return true;
  LogFailure("ValidateSecurePrintPasscode", "Passcodes do not match");
  WarnPasscode(
      "You must enter a 1-12 digit Passcode and re-enter it for confirmation in order to use the "
      "Secure Print feature.",
      "Invalid Passcode");
  return false;
}

// Only ColorMode 2 produces text; every other mode writes an empty summary, clearing the old one.
// With mode 2 the summary reads "Color Correction: <adjustment>&#13;<source>", where "&#13;" is a
// carriage-return character reference between the two display texts.
void UpdateColorOptionsSummaryText() {
  std::string summary;
  if (CurrentInt("ColorMode", 0) == 2) {
    summary = Translate("Color Correction:").str() + " " + CurrentDisplayText("ColorAdjustment") +
              "&#13;" + CurrentDisplayText("CMYKSourceColor");
  }
  SetFeatureTextValue("AdvancedColorOptionsSummary", "CurrentTextValue", summary);
}

}  // namespace plugin

// The exported callbacks, three per dialog, named as the host's dialog description names them.
#define DIALOG_CALLBACKS(id, invoke, ok, cancel)                            \
  PLUGIN_EXPORT void invoke() {                                             \
    plugin::Guarded(__func__, [] { plugin::Invoke(plugin::id, #invoke); }); \
  }                                                                         \
  PLUGIN_EXPORT void ok() {                                                 \
    plugin::Guarded(__func__, [] { plugin::Ok(plugin::id, #ok); });         \
  }                                                                         \
  PLUGIN_EXPORT void cancel() {                                             \
    plugin::Guarded(__func__, [] { plugin::Cancel(plugin::id, #cancel); }); \
  }

// Each use defines three exported functions. `#invoke`, `#ok` and `#cancel` stringize the exported
// names that Invoke, Ok and Cancel pass on to ShowDialog as the routine for any log entry.
DIALOG_CALLBACKS(kSecure, InvokeSecureDialog, SecureDialogOK, SecureDialogCancel)
DIALOG_CALLBACKS(kDelay, InvokeDelayDialog, DelayDialogOK, DelayDialogCancel)
DIALOG_CALLBACKS(kSavedJob, InvokeSavedJobDialog, SavedJobDialogOK, SavedJobDialogCancel)
DIALOG_CALLBACKS(kSeparators, InvokeSeparatorDialog, SeparatorDialogOK, SeparatorDialogCancel)
DIALOG_CALLBACKS(kTransSeparators, InvokeTransSeparatorDialog, TransSeparatorDialogOK,
                 TransSeparatorDialogCancel)
DIALOG_CALLBACKS(kSingleStaple, InvokeSingleStapleDialog, SingleStapleDialogOK,
                 SingleStapleDialogCancel)
DIALOG_CALLBACKS(kDualStaple, InvokeDualStapleDialog, DualStapleDialogOK, DualStapleDialogCancel)
DIALOG_CALLBACKS(kFourStaple, InvokeFourStapleDialog, FourStapleDialogOK, FourStapleDialogCancel)
DIALOG_CALLBACKS(kTwoHolePunch, InvokeTwoHolePunchDialog, TwoHolePunchDialogOK,
                 TwoHolePunchDialogCancel)
DIALOG_CALLBACKS(kThreeHolePunch, InvokeThreeHolePunchDialog, ThreeHolePunchDialogOK,
                 ThreeHolePunchDialogCancel)
DIALOG_CALLBACKS(kFourHolePunch, InvokeFourHolePunchDialog, FourHolePunchDialogOK,
                 FourHolePunchDialogCancel)
DIALOG_CALLBACKS(kCoilPunch, InvokeCoilPunchDialog, CoilPunchDialogOK, CoilPunchDialogCancel)
DIALOG_CALLBACKS(kFolding, InvokeFoldingDialog, FoldingDialogOK, FoldingDialogCancel)
DIALOG_CALLBACKS(kBookletOptions, InvokeBookletOptionsDialog, BookletOptionsDialogOK,
                 BookletOptionsDialogCancel)
DIALOG_CALLBACKS(kOffsetSubset, InvokeOffsetSubsetDialog, OffsetSubsetDialogOK,
                 OffsetSubsetDialogCancel)
DIALOG_CALLBACKS(kColorOptions, InvokeColorOptionsDialog, ColorOptionsDialogOK,
                 ColorOptionsDialogCancel)
DIALOG_CALLBACKS(kTextOptions, InvokeTextOptionsDialog, TextOptionsDialogOK,
                 TextOptionsDialogCancel)

// The separator dialog has a second set of callbacks; its Cancel words its failure differently.
PLUGIN_EXPORT void InvokeSeparatorsDialog() {
  // This set drives the same kSeparators row as the macro set above.
  plugin::Guarded(__func__, [&] { plugin::Invoke(plugin::kSeparators, "InvokeSeparatorsDialog"); });
}
PLUGIN_EXPORT void SeparatorDialogOk() {
  plugin::Guarded(__func__, [&] { plugin::Ok(plugin::kSeparators, "SeparatorDialogOk"); });
}
PLUGIN_EXPORT void SeparatorsDialogCancel() {
  plugin::Guarded(__func__, [&] {
    // With this wording a failed hide logs "Cannot find SeparatorsDialog".
    plugin::Cancel(plugin::kSeparators, "SeparatorsDialogCancel", "Cannot find ");
  });
}

// Exported wrapper, so the host can rewrite the summary outside the dialog's OK and Cancel.
PLUGIN_EXPORT void UpdateColorOptionsSummary() {
  plugin::Guarded(__func__, [&] { plugin::UpdateColorOptionsSummaryText(); });
}
