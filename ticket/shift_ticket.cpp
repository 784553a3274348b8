// Image shift of the two sides and the image shift away from pre-cut tabs, in the ticket, in
// hundredths of a millimetre.
#include <optional>
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "ticket/finishing_values.h"

namespace plugin {
namespace {

// One side's shift attribute: the feature it copies and its two failures.
struct ShiftRow {
  const char* attribute;
  const char* feature;
  const char* cannotGet;
  const char* cannotCreate;
};

constexpr ShiftRow kSide1[] = {
    {"x-side1-image-shift", "Side1XDim", "Cannot get Side1XDim feature value",
     "Cannot create x-side1-image-shift command"},
    {"y-side1-image-shift", "Side1YDim", "Cannot get Side1YDim feature value",
     "Cannot create y-side1-image-shift command"},
};
constexpr ShiftRow kSide2[] = {
    {"x-side2-image-shift", "Side2XDim", "Cannot get Side2XDim feature value",
     "Cannot create x-side2-image-shift command"},
    {"y-side2-image-shift", "Side2YDim", "Cannot get Side2YDim feature value",
     "Cannot create y-side2-image-shift command"},
};

constexpr const char* kImageShiftRoutine = "ImageShiftPTKTCallback";

bool WriteShifts(JobTicketBuilder& builder, const ShiftRow (&rows)[2]) {
  for (const ShiftRow& row : rows) {
    const std::optional<int> value = CurrentInt(row.feature);
    if (!value) return LogFailure(kImageShiftRoutine, row.cannotGet), false;
    if (!builder.AddAttribute(row.attribute, "integer", itoa(*value), 1))
      return LogFailure(kImageShiftRoutine, row.cannotCreate), false;
  }
  return true;
}

// The job's tab settings or the exception pages' own, with the failures of their callback.
struct TabShiftSource {
  const char* routine;
  const char* shift;
  const char* units;
  const char* margin;
  const char* cannotGet;
};

constexpr TabShiftSource kJobTabs = {"TabShiftPTKTCallback", "TabMarginShift", "TabMarginUnits",
                                     "CustomTabMargin", "K88 - Cannot get TabMarginShift value"};
constexpr TabShiftSource kExceptionTabs = {
    "ExceptionsTabShiftPTKTCallback", "ExceptionsTabMarginShift", "ExceptionsTabMarginUnits",
    "ExceptionsCustomTabMargin", "K88 - Cannot get ExceptionsTabMarginShift value"};

// Both callbacks write the one "pre-cut-tabs-image-shift" a ticket can hold: the job's shift
// when it is on, else the exception pages' shift when that is on, never a shift that is off.
void WriteTabShift(JobTicketBuilder& builder, const TabShiftSource& source) {
  const std::optional<int> shift = CurrentInt(source.shift);
  if (!shift) return LogFailure(source.routine, source.cannotGet);
  if (*shift == 0) return;
  if (&source == &kExceptionTabs && CurrentInt(kJobTabs.shift, 0) != 0) return;
  const bool millimetres = CurrentInt(source.units, 0) != 0;
  const float margin = CurrentFloat(source.margin).value_or(0.0f);
  const std::optional<int> value = TabShiftHundredths(*shift, millimetres, margin);
  if (!value)
    return LogFailure(source.routine, std::string("K88 - Invalid ") + source.shift + " value " +
                                          std::to_string(*shift));
  if (!builder.AddAttribute("pre-cut-tabs-image-shift", "integer", itoa(*value), 1))
    LogFailure(source.routine, "K88 - Cannot create command for tabshift");
}

}  // namespace
}  // namespace plugin

void ImageShiftPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  using namespace plugin;
  if (!builder) return;
  const std::optional<int> options = CurrentInt("ImageShiftOptions");
  if (!options) return LogFailure(kImageShiftRoutine, "Cannot find feature ImageShiftOptions");
  if (*options == 0 || !WriteShifts(*builder, kSide1)) return;
  const std::optional<int> duplex = CurrentInt("Duplex");
  if (!duplex) return LogFailure(kImageShiftRoutine, "Cannot find feature Duplex");
  if (*duplex != 0) WriteShifts(*builder, kSide2);
}

void TabShiftPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  if (builder) plugin::WriteTabShift(*builder, plugin::kJobTabs);
}

void ExceptionsTabShiftPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  if (builder) plugin::WriteTabShift(*builder, plugin::kExceptionTabs);
}
