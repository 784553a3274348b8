// The image shift dialogs of the job and of the exception pages. The user enters the shift of
// each side in inches or millimetres; OK turns it into the hundredths of a millimetre the ticket
// carries, side 2 may follow side 1 mirrored or copied, and the summaries describe the shift and
// the paper it applies to. The two dialogs are one table row each: the exception pages' features
// carry the prefix "Excep".
#include "dialogs/image_shift.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/paper.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "dialogs/dialog_transactions.h"
#include "dialogs/paper_size.h"

namespace plugin {
namespace {

constexpr const char* kIntValue = "CurrentIntValue";
constexpr const char* kFloatValue = "CurrentFloatValue";
constexpr const char* kTextValue = "CurrentTextValue";
constexpr float kMillimetresPerInch = 25.4f;
constexpr const char* kLineBreak = "&#13;";
constexpr const char* kSideFormat = " X:%.2f %s, Y:%.2f %s";

// Failure texts shared by several routines; each follows "<routine>() - ".
constexpr const char* kCannotGetValues = "Cannot get Image Shift values";
constexpr const char* kCannotSetValues = "Cannot set Image Shift values";
// Both dialogs word a missing dialog feature with the job dialog's name.
constexpr const char* kDialogMissing = "Cannot find feature ImageShiftDialog";

// The four shift coordinates in the order every routine reads and writes them.
constexpr const char* kCoordinates[] = {"Side1X", "Side1Y", "Side2X", "Side2Y"};
constexpr std::size_t kSide2X = 2;

// One image shift dialog: its feature prefix, its routines, and the texts that differ between
// the two.
struct ShiftDialog {
  const char* prefix;
  const char* invoke;
  const char* ok;
  const char* cancel;
  const char* unitSwitch;
  const char* sideValues;
  const char* summary;
  const char* referenceSummary;
  const char* noShiftLabel;           // the summary when there is no shift
  const char* summaryOptionsFailure;  // the summary cannot read the option
  const char* summaryUnitsFailure;    // the summary cannot read the units
};

constexpr ShiftDialog kShiftDialogs[] = {
    {"", "InvokeImageShiftDialog", "ImageShiftDialogOk", "ImageShiftDialogCancel",
     "UpdateImageShift", "UpdateSideValues", "UpdateImageShiftSummary", "UpdateJobRefSummary",
     "Automatically Select", "Cannot find feature ImageShiftOptions PositionUnits",
     "Cannot find feature ImageShiftUnits"},
    {"Excep", "InvokeExcepImageShiftDialog", "ExcepImageShiftDialogOk",
     "ExcepImageShiftDialogCancel", "UpdateExcepImageShift", "UpdateExcepSideValues",
     "UpdateExcepImageShiftSummary", "UpdateExcepJobRefiSummary", "Use Job Settings",
     "Cannot find feature PositionUnits", "Cannot find feature PositionUnits"},
};

const ShiftDialog& DialogFor(bool exceptionPages) { return kShiftDialogs[exceptionPages ? 1 : 0]; }

// The unit each dialog's unit switch saw last; -1 until the first switch, which therefore
// always converts.
std::array<int, 2> lastShiftUnits = {-1, -1};

// Side 2 per option: each axis keeps its value, takes side 1's, or takes side 1's mirrored.
enum class Axis { Keep, Copy, Mirror };
struct DerivationRow {
  int option;
  Axis x;
  Axis y;
};
constexpr DerivationRow kDerivations[] = {
    {2, Axis::Mirror, Axis::Keep}, {3, Axis::Keep, Axis::Mirror}, {4, Axis::Mirror, Axis::Mirror},
    {5, Axis::Mirror, Axis::Copy}, {6, Axis::Copy, Axis::Mirror}, {7, Axis::Copy, Axis::Keep},
    {8, Axis::Keep, Axis::Copy},   {9, Axis::Copy, Axis::Copy},
};

const DerivationRow* DerivationFor(int option) {
  for (const DerivationRow& row : kDerivations) {
    if (row.option == option) return &row;
  }
  return nullptr;
}

float Derived(Axis axis, float side1, float side2) {
  switch (axis) {
    case Axis::Copy: return side1;
    case Axis::Mirror: return -side1;
    case Axis::Keep: break;
  }
  return side2;
}

std::string Named(const ShiftDialog& dialog, const std::string& name) {
  return dialog.prefix + name;
}
std::string Coordinate(const ShiftDialog& dialog, std::size_t k, bool millimetres) {
  return Named(dialog, std::string(kCoordinates[k]) + (millimetres ? "MM" : "Inches"));
}
std::string Hundredths(const ShiftDialog& dialog, std::size_t k) {
  return Named(dialog, std::string(kCoordinates[k]) + "Dim");
}

bool IsMillimetres(int units) { return units != 0; }

template <typename... Values>
std::string Format(const char* format, Values... values) {
  const int length = std::snprintf(nullptr, 0, format, values...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

// Reads the four coordinates in one unit; false at the first that cannot be read.
bool ReadCoordinates(const ShiftDialog& dialog, bool millimetres, std::array<float, 4>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::optional<float> value = CurrentFloat(Coordinate(dialog, k, millimetres));
    if (!value) return false;
    values[k] = *value;
  }
  return true;
}

bool WriteCoordinates(const ShiftDialog& dialog, bool millimetres,
                      const std::array<float, 4>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!SetFeatureFloatValue(Coordinate(dialog, k, millimetres), kFloatValue, values[k]))
      return false;
  }
  return true;
}

// The dialog remembers everything it shows: the option, the unit and both sides in both units,
// so Cancel puts back the shift and the unit that were in force when it opened.
AttributeMap DialogMembers(const ShiftDialog& dialog) {
  AttributeMap members;
  members[Named(dialog, "ImageShiftOptions")];
  members[Named(dialog, "ImageShiftUnits")];
  for (std::size_t k = 0; k < std::size(kCoordinates); ++k) {
    members[Coordinate(dialog, k, false)];
    members[Coordinate(dialog, k, true)];
  }
  return members;
}

void DeriveSideValues(const ShiftDialog& dialog) {
  const char* routine = dialog.sideValues;
  const std::optional<int> option = CurrentInt(Named(dialog, "ImageShiftOptions"));
  if (!option) {
    LogFailure(routine, "Cannot find feature " + Named(dialog, "ImageShiftOptions"));
    return;
  }
  const DerivationRow* row = DerivationFor(*option);
  if (!row) return;
  const std::optional<int> units = CurrentInt(Named(dialog, "ImageShiftUnits"));
  if (!units) {
    LogFailure(routine, "Cannot find feature " + Named(dialog, "ImageShiftUnits"));
    return;
  }
  const bool millimetres = IsMillimetres(*units);
  // X before Y; an axis that keeps its value is neither read nor written.
  const Axis axes[] = {row->x, row->y};
  for (std::size_t axis = 0; axis < 2; ++axis) {
    if (axes[axis] == Axis::Keep) continue;
    const std::optional<float> side1 = CurrentFloat(Coordinate(dialog, axis, millimetres));
    if (!side1) {
      LogFailure(routine, kCannotGetValues);
      return;
    }
    if (!SetFeatureFloatValue(Coordinate(dialog, kSide2X + axis, millimetres), kFloatValue,
                              Derived(axes[axis], *side1, 0.0f))) {
      LogFailure(routine, kCannotSetValues);
      return;
    }
  }
}

void OpenDialog(const ShiftDialog& dialog) {
  SaveCurrentFeatureValues(DialogMembers(dialog));
  UpdateImageShiftReferenceSummary(&dialog != &kShiftDialogs[0]);
  DeriveSideValues(dialog);
  if (!SetFeatureBoolValue(Named(dialog, "ImageShiftDialog"), "Visibility", true))
    LogFailure(dialog.invoke, kDialogMissing);
}

void CancelDialog(const ShiftDialog& dialog, int& lastUnits) {
  if (!SetFeatureBoolValue(Named(dialog, "ImageShiftDialog"), "Visibility", false))
    LogFailure(dialog.cancel, kDialogMissing);
  RestoreOriginalFeatureValues(DialogMembers(dialog));
  // The values put back are in the unit put back, so the next switch converts from that unit.
  if (const std::optional<int> units = CurrentInt(Named(dialog, "ImageShiftUnits")))
    lastUnits = *units;
}

void ConfirmDialog(const ShiftDialog& dialog) {
  const char* routine = dialog.ok;
  if (!SetFeatureBoolValue(Named(dialog, "ImageShiftDialog"), "Visibility", false))
    LogFailure(routine, kDialogMissing);
  const std::optional<int> units = CurrentInt(Named(dialog, "ImageShiftUnits"));
  if (!units) {
    LogFailure(routine, "Cannot find feature ImageShiftUnits");
    return;
  }
  const bool millimetres = IsMillimetres(*units);
  std::array<float, 4> entered{};
  if (!ReadCoordinates(dialog, millimetres, entered)) {
    LogFailure(routine, kCannotGetValues);
    return;
  }

  std::array<float, 4> counterpart{};
  std::array<int, 4> hundredths{};
  for (std::size_t k = 0; k < entered.size(); ++k) {
    const ShiftValue value = ConvertShift(entered[k], millimetres);
    counterpart[k] = millimetres ? value.inches : value.millimetres;
    hundredths[k] = value.hundredths;
  }
  for (std::size_t k = 0; k < hundredths.size(); ++k) {
    if (!SetFeatureIntValue(Hundredths(dialog, k), kIntValue, hundredths[k])) {
      LogFailure(routine, kCannotSetValues);
      return;
    }
  }
  if (!WriteCoordinates(dialog, !millimetres, counterpart)) {
    LogFailure(routine, kCannotSetValues);
    return;
  }
  UpdateImageShiftSummaryText(&dialog != &kShiftDialogs[0]);
}

void SwitchUnits(const ShiftDialog& dialog, int& lastUnits) {
  const char* routine = dialog.unitSwitch;
  const std::optional<int> units = CurrentInt(Named(dialog, "ImageShiftUnits"));
  if (!units) {
    LogFailure(routine, "Cannot find feature " + Named(dialog, "ImageShiftUnits"));
    return;
  }
  if (*units == lastUnits) return;
  const bool toMillimetres = IsMillimetres(*units);
  std::array<float, 4> values{};
  if (!ReadCoordinates(dialog, !toMillimetres, values)) {
    LogFailure(routine, kCannotGetValues);
    return;
  }
  for (float& value : values) {
    const ShiftValue converted = ConvertShift(value, !toMillimetres);
    value = toMillimetres ? converted.millimetres : converted.inches;
  }
  if (!WriteCoordinates(dialog, toMillimetres, values)) {
    LogFailure(routine, kCannotSetValues);
    return;
  }
  lastUnits = *units;
}

}  // namespace

ShiftValue ConvertShift(float value, bool millimetres) {
  ShiftValue shift{};
  if (millimetres) {
    shift.millimetres = value;
    shift.inches = value / kMillimetresPerInch;
  } else {
    shift.inches = value;
    shift.millimetres = value * kMillimetresPerInch;
  }
  shift.hundredths = HundredthsFromMillimetres(shift.millimetres);
  return shift;
}

std::optional<ShiftPair> DeriveSideTwo(int option, ShiftPair side1, ShiftPair side2) {
  const DerivationRow* row = DerivationFor(option);
  if (!row) return std::nullopt;
  return ShiftPair{Derived(row->x, side1.x, side2.x), Derived(row->y, side1.y, side2.y)};
}

void UpdateImageShiftSummaryText(bool exceptionPages) {
  const ShiftDialog& dialog = DialogFor(exceptionPages);
  const char* routine = dialog.summary;
  const std::optional<int> option = CurrentInt(Named(dialog, "ImageShiftOptions"));
  if (!option) {
    LogFailure(routine, dialog.summaryOptionsFailure);
    return;
  }

  std::string summary;
  if (*option == 0) {
    summary = Translate(dialog.noShiftLabel);
  } else {
    const std::optional<int> units = CurrentInt(Named(dialog, "ImageShiftUnits"));
    if (!units) {
      LogFailure(routine, dialog.summaryUnitsFailure);
      return;
    }
    const bool millimetres = IsMillimetres(*units);
    std::array<float, 4> values{};
    if (!ReadCoordinates(dialog, millimetres, values)) {
      LogFailure(routine, kCannotGetValues);
      return;
    }
    const std::string unit = Translate(millimetres ? "mm" : "Inches");
    summary = Translate("Side 1:").str() +
              Format(kSideFormat, values[0], unit.c_str(), values[1], unit.c_str());
    const std::optional<int> duplex = CurrentInt("Duplex");
    if (!duplex) {
      LogFailure(routine, "Cannot find feature Duplex");
      return;
    }
    if (*duplex != 0) {
      summary += kLineBreak + Translate("Side 2:").str() +
                 Format(kSideFormat, values[2], unit.c_str(), values[3], unit.c_str());
    }
  }
  SetFeatureTextValue(Named(dialog, "ImageShiftSummary"), kTextValue, summary);
  DeriveSideValues(dialog);
}

void UpdateImageShiftReferenceSummary(bool exceptionPages) {
  const ShiftDialog& dialog = DialogFor(exceptionPages);
  // The paper: a custom size shows its dimensions in the unit it was entered in; a standard
  // size brings the size features up to date.
  std::string summary = Translate("Paper Size:").str() + " " + CurrentDisplayText("AdvPaperSize");
  if (CurrentInt("AdvPaperSize", -1) == kCustomPaperSize) {
    const bool millimetres = CurrentInt("PaperUnits", 0) != 0;
    const float width =
        CurrentFloat(millimetres ? "PaperWidthMM" : "PaperWidthInches").value_or(0.0f);
    const float height =
        CurrentFloat(millimetres ? "PaperHeightMM" : "PaperHeightInches").value_or(0.0f);
    summary += Format(" [%.2f x %.2f %s]", width, height,
                      Translate(millimetres ? "mm" : "Inches").c_str());
  } else {
    UpdateAdvancedSizePaperSettings();
  }
  summary += kLineBreak + Translate("2-Sided Printing:").str() + " " + CurrentDisplayText("Duplex");
  if (!SetFeatureTextValue(Named(dialog, "Image Shift Job Reference Summary"), kTextValue, summary))
    LogFailure(dialog.referenceSummary, "Cannot update Summary Menu features");
}

}  // namespace plugin

// The exported callbacks, seven a dialog, named as the host's dialog description names them.
#define IMAGE_SHIFT_CALLBACKS(index, invoke, ok, cancel, unitSwitch, sideValues, summary,      \
                              reference)                                                       \
  PLUGIN_EXPORT void invoke() {                                                                \
    plugin::Guarded(__func__, [] { plugin::OpenDialog(plugin::kShiftDialogs[index]); });       \
  }                                                                                            \
  PLUGIN_EXPORT void ok() {                                                                    \
    plugin::Guarded(__func__, [] { plugin::ConfirmDialog(plugin::kShiftDialogs[index]); });    \
  }                                                                                            \
  PLUGIN_EXPORT void cancel() {                                                                \
    plugin::Guarded(__func__, [] {                                                             \
      plugin::CancelDialog(plugin::kShiftDialogs[index], plugin::lastShiftUnits[index]);       \
    });                                                                                        \
  }                                                                                            \
  PLUGIN_EXPORT void unitSwitch() {                                                            \
    plugin::Guarded(__func__, [] {                                                             \
      plugin::SwitchUnits(plugin::kShiftDialogs[index], plugin::lastShiftUnits[index]);        \
    });                                                                                        \
  }                                                                                            \
  PLUGIN_EXPORT void sideValues() {                                                            \
    plugin::Guarded(__func__, [] { plugin::DeriveSideValues(plugin::kShiftDialogs[index]); }); \
  }                                                                                            \
  PLUGIN_EXPORT void summary() {                                                               \
    plugin::Guarded(__func__, [] { plugin::UpdateImageShiftSummaryText(index != 0); });        \
  }                                                                                            \
  PLUGIN_EXPORT void reference() {                                                             \
    plugin::Guarded(__func__, [] { plugin::UpdateImageShiftReferenceSummary(index != 0); });   \
  }

IMAGE_SHIFT_CALLBACKS(0, InvokeImageShiftDialog, ImageShiftDialogOk, ImageShiftDialogCancel,
                      UpdateImageShift, UpdateSideValues, UpdateImageShiftSummary,
                      UpdateJobRefSummary)
IMAGE_SHIFT_CALLBACKS(1, InvokeExcepImageShiftDialog, ExcepImageShiftDialogOk,
                      ExcepImageShiftDialogCancel, UpdateExcepImageShift, UpdateExcepSideValues,
                      UpdateExcepImageShiftSummary, UpdateExcepJobRefiSummary)
