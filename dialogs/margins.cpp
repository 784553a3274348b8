// The text options' margins are kept in inches and in centimetres; a change of unit converts the
// four margins from the unit the user left into the one chosen, with 2.54 cm to the inch in
// single precision.
#include "dialogs/margins.h"

#include <optional>
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"

namespace plugin {
namespace {

constexpr const char* kRoutine = "UpdateMargins";
constexpr float kCentimetresPerInch = 2.54f;

struct MarginRow {
  const char* inches;
  const char* centimetres;
};

// Converted in this order.
constexpr MarginRow kMargins[] = {
    {"TopMarginInches", "TopMarginCM"},
    {"BottomMarginInches", "BottomMarginCM"},
    {"LeftMarginInches", "LeftMarginCM"},
    {"RightMarginInches", "RightMarginCM"},
};

// The unit the last switch converted into; -1 until the first switch.
int lastMarginUnits = -1;

}  // namespace

void SwitchMarginUnits() {
  const std::optional<int> units = CurrentInt("MarginUnits");
  if (!units) {
    LogFailure(kRoutine, "Cannot find feature MarginUnits");
    return;
  }
  if (*units == lastMarginUnits) return;
  const bool toCentimetres = *units != 0;
  for (const MarginRow& row : kMargins) {
    const char* from = toCentimetres ? row.inches : row.centimetres;
    const char* to = toCentimetres ? row.centimetres : row.inches;
    const std::optional<float> value = CurrentFloat(from);
    if (!value) {
      LogFailure(kRoutine, std::string("Cannot get ") + from);
      return;
    }
    const float converted =
        toCentimetres ? *value * kCentimetresPerInch : *value / kCentimetresPerInch;
    if (!SetFeatureFloatValue(to, "CurrentFloatValue", converted)) {
      LogFailure(kRoutine, std::string("Cannot set ") + to);
      return;
    }
  }
  lastMarginUnits = *units;
}

}  // namespace plugin

PLUGIN_EXPORT void UpdateMargins() {
  plugin::Guarded(__func__, [] { plugin::SwitchMarginUnits(); });
}
