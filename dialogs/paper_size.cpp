// The advanced paper selection dialog, its custom size part and the media summary: keeps the
// chosen size in hundredths of a millimetre, millimetres and inches, checks custom sizes against
// the device's limits and writes the summary text and picture the windows show.
#include "dialogs/paper_size.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <utility>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/paper.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "device/device_state.h"
#include "dialogs/dialog_transactions.h"
#include "dialogs/pre_cut_tabs.h"

namespace plugin {
namespace {

constexpr const char* kMediaFamily = "Morrow-Media";
constexpr const char* kIntValue = "CurrentIntValue";
constexpr const char* kFloatValue = "CurrentFloatValue";
constexpr const char* kTextValue = "CurrentTextValue";

constexpr float kMillimetresPerInch = 25.4f;
constexpr int kNotFromDevice = 6;  // "PaperInDeviceMedia" when no loaded medium matches
constexpr const char* kSummaryLine = "&#13;- ";  // markup line break, then the next item

// Failure texts shared by several routines; each follows "<routine>() - ".
constexpr const char* kCannotFindFeature = "Cannot find feature ";
constexpr const char* kCannotGetPaperValues = "Cannot get Paper values";
constexpr const char* kCannotSetMediaValues = "Cannot set media values";

// Custom size limits of the device. A size is accepted when it lies in either class.
struct SideLimits {
  float widthMin;
  float widthMax;
  float heightMin;
  float heightMax;
};

struct SizeClass {
  SideLimits inches;
  SideLimits millimetres;
};

constexpr SizeClass kCustomPaperSizeClasses[] = {
    {{3.93f, 13.0f, 5.82f, 13.0f}, {100.0f, 330.2f, 148.0f, 330.2f}},
    {{5.82f, 13.0f, 5.82f, 26.0f}, {148.0f, 330.2f, 148.0f, 660.4f}},
};

constexpr const char* kInchRangeFormat =
    "%s (%.2f\" - %.2f\"), %s (%.2f\" - %.2f\")\n%s (%.2f\" - %.2f\"), %s (%.2f\" - %.2f\")";
constexpr const char* kMillimetreRangeFormat =
    "%s (%.2f - %.2f mm), %s (%.2f - %.2f mm)\n%s (%.2f - %.2f mm), %s (%.2f - %.2f mm)";

// The features holding a custom size in one unit, and the unit's word in the summary.
struct UnitFeatures {
  const char* width;
  const char* height;
  const char* unitWord;
};

constexpr UnitFeatures kInchFeatures = {"PaperWidthInches", "PaperHeightInches", "Inches"};
constexpr UnitFeatures kMillimetreFeatures = {"PaperWidthMM", "PaperHeightMM", "mm"};

const UnitFeatures& UnitsFor(bool millimetres) {
  return millimetres ? kMillimetreFeatures : kInchFeatures;
}

// Summary picture: the base picture is the colour plus an offset that depends on the type; the
// overlay is the type plus one, or 0 for types that have no overlay.
struct PictureRow {
  std::span<const int> types;
  int colourOffset;
  bool typeOverlay;
};

constexpr int kCoatedTypes[] = {3, 12, 14, 16, 18, 26, 28, 30};
constexpr int kTransparencyTypes[] = {10};
constexpr int kEnvelopeTypes[] = {24};
constexpr int kTabStockTypes[] = {31, 32, 33, 34};
constexpr int kOtherTypes[] = {35};

constexpr PictureRow kPictureRows[] = {
    {kCoatedTypes, 61, true},   {kTransparencyTypes, 21, false}, {kEnvelopeTypes, 1, false},
    {kTabStockTypes, 81, true}, {kOtherTypes, 41, false},
};
constexpr PictureRow kAnyOtherType = {{}, 41, true};

// A dialog (or the custom part of one) and the features its opening remembers.
struct PaperDialog {
  const char* feature;
  std::span<const char* const> members;
};

// The advanced dialog remembers the size in every unit, not only in hundredths: a standard size
// chosen and then cancelled rewrites the millimetres and inches too, and a custom size put back
// must show and convert from the values it was entered with.
constexpr const char* kAdvancedMembers[] = {
    "AdvPaperSize",  "AdvPaperType", "AdvPaperColor", "AdvPaperTray",     "MediaSizeXDim",
    "MediaSizeYDim", "PaperWidthMM", "PaperHeightMM", "PaperWidthInches", "PaperHeightInches"};
constexpr const char* kCustomMembers[] = {"PaperWidthMM",      "PaperHeightMM", "PaperWidthInches",
                                          "PaperHeightInches", "MediaSizeXDim", "MediaSizeYDim"};

constexpr PaperDialog kAdvancedDialog = {"Advanced Paper Selection Dialog", kAdvancedMembers};
constexpr PaperDialog kCustomPart = {"Custom Paper Frame", kCustomMembers};

// Every feature that shows the media summary, written in this order.
constexpr const char* kSummaryFeatures[] = {
    "Media Summary Menu", "Add Covers Job Reference Summary", "Add Inserts Job Reference Summary",
    "Add Exceptions Job Reference Summary"};

constexpr const char* kOutOfRangeMessage =
    "The paper size value is out of the range supported by this device.";
constexpr const char* kSwitchSizesMessage =
    "The paper size must always be defined such that the Width is less than or equal to the "
    "Height.  The values you have entered will be switched.";

// The "PaperUnits" value in force when the units last changed or the custom part opened: the
// unit the user types the custom size in, and so the one a change of units converts from.
int lastPaperUnits = 0;

void Warn(const char* message, const char* caption) {
  const UnicodeString translatedCaption = Translate(caption);
  RequestPopupDialog("Warning", Translate(message), &translatedCaption, nullptr, nullptr);
}

template <typename... Values>
std::string Format(const char* format, Values... values) {
  const int length = std::snprintf(nullptr, 0, format, values...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

// The custom size in the unit the user works in.
struct CustomSize {
  bool millimetres;
  float width;
  float height;
};

bool IsMillimetres(int units) { return units != 0; }

bool ReadCustomSize(const char* routine, CustomSize& size) {
  const std::optional<int> units = CurrentInt("PaperUnits");
  if (!units) {
    LogFailure(routine, std::string(kCannotFindFeature) + "PaperUnits");
    return false;
  }
  size.millimetres = IsMillimetres(*units);
  const UnitFeatures& features = UnitsFor(size.millimetres);
  const std::optional<float> width = CurrentFloat(features.width);
  const std::optional<float> height = CurrentFloat(features.height);
  if (!width || !height) {
    LogFailure(routine, kCannotGetPaperValues);
    return false;
  }
  size.width = *width;
  size.height = *height;
  return true;
}

// Choosing a tab stock after another type opens the pre-cut tab setup once; never while the
// device is queried, since the device then says which tabs are loaded.
void FollowPreCutTabChoice(int paperType) {
  bool& armed = State().preCutTabDialogArmed;
  if (DeviceCommunicationOn()) armed = false;
  if (armed && IsTabStock(paperType)) {
    armed = false;
    OpenPreCutTabSetupDialog();
  } else if (!armed && !IsTabStock(paperType)) {
    armed = true;
  }
}

void UpdateMediaSummaryText() {
  // Size: a custom size shows its dimensions; a standard size brings the size features up to date.
  std::string summary = "- " + CurrentDisplayText("AdvPaperSize");
  if (CurrentInt("AdvPaperSize", -1) == kCustomPaperSize) {
    const UnitFeatures& units = UnitsFor(CurrentInt("PaperUnits", 0) != 0);
    const float width = CurrentFloat(units.width).value_or(0.0f);
    const float height = CurrentFloat(units.height).value_or(0.0f);
    summary += Format(" [%.2f x %.2f %s]", width, height, Translate(units.unitWord).c_str());
  } else {
    UpdateAdvancedSizePaperSettings();
  }

  // Type and colour when the printer picks the tray by them, else the tray.
  const int paperType = CurrentInt("AdvPaperType", 0);
  if (CurrentInt("AdvPaperTray", 0) == 0) {
    summary += kSummaryLine + CurrentDisplayText("AdvPaperType");
    if (IsTabStock(paperType))
      summary += " (" + std::to_string(CurrentInt("NumberInSequence", 0)) + ")";
    summary += kSummaryLine + CurrentDisplayText("AdvPaperColor");
  } else {
    summary += kSummaryLine + CurrentDisplayText("AdvPaperTray");
  }

  FollowPreCutTabChoice(paperType);

  for (const char* feature : kSummaryFeatures) {
    if (!SetFeatureTextValue(feature, kTextValue, summary)) {
      LogFailure("UpdateMediaSummary", "Cannot update Summary Menu features");
      return;
    }
  }
  SetMediaSummaryPicture();
  UpdateFinishingSummary();
  DefaultTrimLengthSetup();
  if (DeviceCommunicationOn()) SelectDeviceMediaEntry();
}

// Refuses a custom size the device cannot take, or that is no number at all, with the
// "Out of Range" warning; the custom part stays open for a correction.
bool AcceptCustomSize(const char* routine, const CustomSize& size) {
  if (CustomSizeInRange(size.width, size.height, size.millimetres)) return true;
  LogFailure(routine, size.millimetres ? "Invalid custom paper size (mm)"
                                       : "Invalid custom paper size (Inches)");
  Warn(kOutOfRangeMessage, "Out of Range");
  return false;
}

void OpenCustomPaperDialog() {
  SaveCurrentFeatureValues(DialogMembers(kCustomPart.members));
  // The size is typed in the units shown now, even when they were stored without their
  // callback (a loaded ticket), so the next change of units converts from these.
  lastPaperUnits = CurrentInt("PaperUnits", 0);
  SetFeatureTextValue("Custom Paper Inches Range", kTextValue, CustomSizeRangeText(false));
  SetFeatureTextValue("Custom Paper MM Range", kTextValue, CustomSizeRangeText(true));
  // A custom size just taken from a device tray needs no entry: the part stays as it is once.
  bool& showFrame = State().showCustomPaperFrame;
  if (showFrame) {
    ShowDialog(kCustomPart.feature, true, "InvokeCustomPaperDialog");
  } else {
    showFrame = true;
  }
}

void ConfirmCustomPaperDialog() {
  constexpr const char* kRoutine = "CustomPaperDialogOK";
  // The range check comes first even when the part's own button already made it, since this
  // callback is exported on its own: nothing out of range is converted or kept.
  CustomSize size;
  const bool read = ReadCustomSize(kRoutine, size);
  if (read && !AcceptCustomSize(kRoutine, size)) return;
  ShowDialog(kCustomPart.feature, false, kRoutine);
  if (!read) return;

  const UnitFeatures& current = UnitsFor(size.millimetres);
  if (size.width > size.height) {
    std::swap(size.width, size.height);
    SetFeatureFloatValue(current.width, kFloatValue, size.width);
    SetFeatureFloatValue(current.height, kFloatValue, size.height);
    Warn(kSwitchSizesMessage, "Switch Sizes");
  }

  // The other unit and the hundredths, always from the millimetre values.
  float widthMM = size.width, heightMM = size.height;
  float otherWidth, otherHeight;
  if (size.millimetres) {
    otherWidth = InchesFromMillimetres(size.width);
    otherHeight = InchesFromMillimetres(size.height);
  } else {
    widthMM = otherWidth = MillimetresFromInches(size.width);
    heightMM = otherHeight = MillimetresFromInches(size.height);
  }
  const UnitFeatures& other = UnitsFor(!size.millimetres);
  if (!SetFeatureIntValue("MediaSizeXDim", kIntValue, HundredthsFromMillimetres(widthMM)) ||
      !SetFeatureIntValue("MediaSizeYDim", kIntValue, HundredthsFromMillimetres(heightMM)) ||
      !SetFeatureFloatValue(other.width, kFloatValue, otherWidth) ||
      !SetFeatureFloatValue(other.height, kFloatValue, otherHeight)) {
    LogFailure(kRoutine, kCannotSetMediaValues);
    return;
  }
  UpdateMediaSummaryText();
}

void ValidateCustomPaperDialog() {
  constexpr const char* kRoutine = "CustomPaperDialogValidate";
  CustomSize size;
  if (!ReadCustomSize(kRoutine, size) || !AcceptCustomSize(kRoutine, size)) return;
  ConfirmCustomPaperDialog();
}

void CancelCustomPaperDialog() {
  ShowDialog(kCustomPart.feature, false, "CustomPaperDialogCancel");
  RestoreOriginalFeatureValues(DialogMembers(kCustomPart.members));
  UpdateMediaSummaryText();
}

// Converts the custom size into the unit just chosen; the hundredths stay as they are. Every
// change of units is remembered, also while a standard size (whose features agree in both
// units) is chosen, so a later change never converts values the user did not type.
void ConvertCustomPaperUnits() {
  const std::optional<int> units = CurrentInt("PaperUnits");
  if (!units) return;
  const bool fromMillimetres = IsMillimetres(lastPaperUnits);
  lastPaperUnits = *units;
  const bool toMillimetres = IsMillimetres(*units);
  if (toMillimetres == fromMillimetres || CurrentInt("AdvPaperSize", -1) != kCustomPaperSize)
    return;
  const UnitFeatures& from = UnitsFor(!toMillimetres);
  const UnitFeatures& to = UnitsFor(toMillimetres);
  const std::optional<float> width = CurrentFloat(from.width);
  const std::optional<float> height = CurrentFloat(from.height);
  if (width && height) {
    auto convert = toMillimetres ? MillimetresFromInches : InchesFromMillimetres;
    SetFeatureFloatValue(to.width, kFloatValue, convert(*width));
    SetFeatureFloatValue(to.height, kFloatValue, convert(*height));
  }
}

void OpenAdvancedPaperDialog() {
  SaveCurrentFeatureValues(DialogMembers(kAdvancedDialog.members));
  ShowDialog(kAdvancedDialog.feature, true, "InvokeAdvancedPaperDialog");
}

// Closing the dialog keeps the choice, or puts back what was in force when it opened; the
// summary follows either way, even when the dialog feature is missing.
void CloseAdvancedPaperDialog(bool keep, const char* routine) {
  ShowDialog(kAdvancedDialog.feature, false, routine);
  if (!keep) RestoreOriginalFeatureValues(DialogMembers(kAdvancedDialog.members));
  UpdateMediaSummaryText();
}

}  // namespace

float MillimetresFromInches(float inches) { return inches * kMillimetresPerInch; }

float InchesFromMillimetres(float millimetres) { return millimetres / kMillimetresPerInch; }

int HundredthsFromMillimetres(float millimetres) {
  // The product is taken in double precision from the single-precision millimetres, so
  // 215.899994 mm gives 21589, not the 21590 that rounding the product to a float would give.
  // Products no int holds are bounded, since converting them would be undefined.
  const double hundredths = static_cast<double>(millimetres) * 100.0;
  if (std::isnan(hundredths)) return 0;
  if (hundredths >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
    return std::numeric_limits<int>::max();
  if (hundredths <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0)
    return std::numeric_limits<int>::min();
  return static_cast<int>(hundredths);
}

bool CustomSizeInRange(float width, float height, bool millimetres) {
  if (width > height) std::swap(width, height);
  for (const SizeClass& sizeClass : kCustomPaperSizeClasses) {
    const SideLimits& limits = millimetres ? sizeClass.millimetres : sizeClass.inches;
    if (width >= limits.widthMin && width <= limits.widthMax && height >= limits.heightMin &&
        height <= limits.heightMax)
      return true;
  }
  return false;
}

std::string CustomSizeRangeText(bool millimetres) {
  const std::string width = Translate("Width:");
  const std::string height = Translate("Height:");
  const SideLimits& first =
      millimetres ? kCustomPaperSizeClasses[0].millimetres : kCustomPaperSizeClasses[0].inches;
  const SideLimits& second =
      millimetres ? kCustomPaperSizeClasses[1].millimetres : kCustomPaperSizeClasses[1].inches;
  return Format(millimetres ? kMillimetreRangeFormat : kInchRangeFormat, width.c_str(),
                first.widthMin, first.widthMax, height.c_str(), first.heightMin, first.heightMax,
                width.c_str(), second.widthMin, second.widthMax, height.c_str(), second.heightMin,
                second.heightMax);
}

MediaPicture SummaryPictureFor(int paperType, int paperColor) {
  const PictureRow* row = &kAnyOtherType;
  for (const PictureRow& candidate : kPictureRows) {
    for (int type : candidate.types) {
      if (type == paperType) row = &candidate;
    }
  }
  return {paperColor + row->colourOffset, row->typeOverlay ? paperType + 1 : 0};
}

void UpdateAdvancedSizePaperSettings() {
  constexpr const char* kRoutine = "UpdateAdvancedSizePaperSettings";
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* sizeFeature = features ? features->FindFeature("AdvPaperSize") : nullptr;
  int size = 0;
  if (!sizeFeature || !sizeFeature->GetIntProperty(kIntValue, size)) {
    LogFailure(kRoutine, std::string(kCannotFindFeature) + "AdvPaperSize");
    return;
  }
  if (size == kCustomPaperSize) {
    OpenCustomPaperDialog();
    return;
  }
  FeatureOption* option = sizeFeature->CurrentOption();
  if (!option) {
    LogFailure(kRoutine, "Cannot find option for feature AdvPaperSize");
    return;
  }

  // A keyword the size table does not know leaves the size features as they are.
  std::string keyword;
  option->GetTextProperty("OTIFCommand", keyword);
  const AbstractMediaLookup* lookup = State().mediaLookup.get();
  int x = 0, y = 0;
  float widthInches = 0.0f, heightInches = 0.0f;
  if (!lookup || !lookup->DimensionsForSizeName(kMediaFamily, keyword, x, y) ||
      !lookup->InchesForSizeName(kMediaFamily, keyword, widthInches, heightInches))
    return;

  if (!SetFeatureIntValue("MediaSizeXDim", kIntValue, x) ||
      !SetFeatureIntValue("MediaSizeYDim", kIntValue, y) ||
      !SetFeatureFloatValue("PaperWidthMM", kFloatValue, static_cast<float>(x) / 100.0f) ||
      !SetFeatureFloatValue("PaperHeightMM", kFloatValue, static_cast<float>(y) / 100.0f) ||
      !SetFeatureFloatValue("PaperWidthInches", kFloatValue, widthInches) ||
      !SetFeatureFloatValue("PaperHeightInches", kFloatValue, heightInches))
    LogFailure(kRoutine, kCannotSetMediaValues);
}

void SetMediaSummaryPicture() {
  const MediaPicture picture =
      SummaryPictureFor(CurrentInt("AdvPaperType", 0), CurrentInt("AdvPaperColor", 0));
  SetFeatureIntValue("SummaryMediaBase", kIntValue, picture.base);
  SetFeatureIntValue("SummaryMediaOverlay", kIntValue, picture.overlay);
}

void SelectDeviceMediaEntry() {
  const int size = CurrentInt("AdvPaperSize", -1);
  const int type = CurrentInt("AdvPaperType", -1);
  const int color = CurrentInt("AdvPaperColor", -1);
  int position = kNotFromDevice;
  const DeviceMediaList& media = State().deviceMedia;
  for (std::size_t k = 0; k < media.size(); ++k) {
    const BiDiMediaEntry* entry = media[k].get();
    if (entry && entry->sizeIndex == size && entry->typeIndex == type &&
        entry->colorIndex == color) {
      position = static_cast<int>(k);
      break;
    }
  }
  SetFeatureIntValue("PaperInDeviceMedia", kIntValue, position);
}

}  // namespace plugin

PLUGIN_EXPORT void UpdateMediaSummary() {
  plugin::Guarded(__func__, [&] { plugin::UpdateMediaSummaryText(); });
}
PLUGIN_EXPORT void InvokeCustomPaperDialog() {
  plugin::Guarded(__func__, [&] { plugin::OpenCustomPaperDialog(); });
}
PLUGIN_EXPORT void CustomPaperDialogValidate() {
  plugin::Guarded(__func__, [&] { plugin::ValidateCustomPaperDialog(); });
}
PLUGIN_EXPORT void CustomPaperDialogOK() {
  plugin::Guarded(__func__, [&] { plugin::ConfirmCustomPaperDialog(); });
}
PLUGIN_EXPORT void CustomPaperDialogCancel() {
  plugin::Guarded(__func__, [&] { plugin::CancelCustomPaperDialog(); });
}
PLUGIN_EXPORT void InvokeAdvancedPaperDialog() {
  plugin::Guarded(__func__, [&] { plugin::OpenAdvancedPaperDialog(); });
}
PLUGIN_EXPORT void AdvancedPaperDialogOK() {
  plugin::Guarded(__func__,
                  [&] { plugin::CloseAdvancedPaperDialog(true, "AdvancedPaperDialogOK"); });
}
PLUGIN_EXPORT void AdvancedPaperDialogCancel() {
  plugin::Guarded(__func__,
                  [&] { plugin::CloseAdvancedPaperDialog(false, "AdvancedPaperDialogCancel"); });
}
PLUGIN_EXPORT void ConvertMediaUnits() {
  plugin::Guarded(__func__, [&] { plugin::ConvertCustomPaperUnits(); });
}
