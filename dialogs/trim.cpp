// The trim dialog and the trim length: its default and bounds follow the sheet length, and the
// millimetre and inch values follow each other when the unit changes.
#include "dialogs/trim.h"

#include <algorithm>
#include <optional>
#include <span>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "dialogs/dialog_transactions.h"
#include "ticket/finishing_overlays.h"

namespace plugin {
namespace {

constexpr const char* kDialog = "TrimSetup Dialog";
constexpr const char* kMembers[] = {"TrimMimics", "TrimOutsideEdge", "TrimLength",
                                    "TrimLengthInches", "TrimPaperUnits"};
constexpr const char* kFloatValue = "CurrentFloatValue";

constexpr float kHalf = 0.5f;
constexpr float kDefaultMargin = 8.0f;  // millimetres short of half the sheet
constexpr float kLargestMargin = 20.0f;
constexpr float kSmallestMargin = 2.0f;

// Cleared by the ticket loader, set again by every default computation.
bool defaultTrimArmed = true;

float CurrentSheetLength() {
  return SheetLengthMillimetres(CurrentInt("FitNewPaperSize", 0),
                                CurrentInt("FitToNewPaperSizeY", 0),
                                CurrentInt("MediaSizeYDim", 0));
}

// Keeps the feature's length within the bounds for the current sheet; the bounds are in
// millimetres, divided by `divisor` for the feature's unit.
void BoundTrimFeature(const char* feature, float divisor) {
  const std::optional<float> length = CurrentFloat(feature);
  if (!length) return;
  const TrimLimits limits = TrimLimitsFor(CurrentSheetLength());
  const float bounded = BoundedTrimLength(*length, limits.lower / divisor, limits.upper / divisor);
  if (bounded != *length) SetFeatureFloatValue(feature, kFloatValue, bounded);
}

void ConvertTrimUnits() {
  if (CurrentInt("TrimPaperUnits", 0) != 0) {
    if (const std::optional<float> millimetres = CurrentFloat("TrimLength"))
      SetFeatureFloatValue("TrimLengthInches", kFloatValue, *millimetres / kTrimMillimetresPerInch);
  } else if (const std::optional<float> inches = CurrentFloat("TrimLengthInches")) {
    SetFeatureFloatValue("TrimLength", kFloatValue, *inches * kTrimMillimetresPerInch);
  }
}

void OpenTrimDialog() {
  SaveCurrentFeatureValues(DialogMembers(kMembers));
  if (!SetFeatureBoolValue(kDialog, "Visibility", true))
    LogFailure("InvokeTrimSetupDialog", "Cannot find feature TrimDialog");
}

void ConfirmTrimDialog() {
  ShowDialog(kDialog, false, "TrimSetupOk");
  DeriveFinishingOverlays();
}

void CancelTrimDialog() {
  ShowDialog(kDialog, false, "TrimSetupCancel");
  RestoreOriginalFeatureValues(DialogMembers(kMembers));
}

}  // namespace

TrimLimits TrimLimitsFor(float sheetLength) {
  const float half = sheetLength * kHalf;
  return {std::max(0.0f, half - kLargestMargin), std::max(0.0f, half - kSmallestMargin),
          std::max(0.0f, half - kDefaultMargin)};
}

float BoundedTrimLength(float length, float lower, float upper) {
  // Both bounds are compared with the length as read, the upper one first.
  if (length > upper) return upper;
  if (length < lower) return lower;
  return length;
}

void KeepNextTrimLength() { defaultTrimArmed = false; }

void SetDefaultTrimLength() {
  if (defaultTrimArmed) {
    const float length = TrimLimitsFor(CurrentSheetLength()).standard;
    SetFeatureFloatValue("TrimLength", kFloatValue, length);
    SetFeatureFloatValue("TrimLengthInches", kFloatValue, length / kTrimMillimetresPerInch);
  }
  defaultTrimArmed = true;
}

}  // namespace plugin

PLUGIN_EXPORT void InvokeTrimSetupDialog() {
  plugin::Guarded(__func__, [] { plugin::OpenTrimDialog(); });
}
PLUGIN_EXPORT void TrimSetupOk() {
  plugin::Guarded(__func__, [] { plugin::ConfirmTrimDialog(); });
}
PLUGIN_EXPORT void TrimSetupCancel() {
  plugin::Guarded(__func__, [] { plugin::CancelTrimDialog(); });
}
PLUGIN_EXPORT void DefaultTrimLengthSetup() {
  plugin::Guarded(__func__, [] { plugin::SetDefaultTrimLength(); });
}
PLUGIN_EXPORT void TrimLengthAdjustmentSetup() {
  plugin::Guarded(__func__, [] { plugin::BoundTrimFeature("TrimLength", 1.0f); });
}
PLUGIN_EXPORT void TrimLengthInchesAdjustmentSetup() {
  plugin::Guarded(__func__, [] {
    plugin::BoundTrimFeature("TrimLengthInches", plugin::kTrimMillimetresPerInch);
  });
}
PLUGIN_EXPORT void TrimUnitsConversion() {
  plugin::Guarded(__func__, [] { plugin::ConvertTrimUnits(); });
}
