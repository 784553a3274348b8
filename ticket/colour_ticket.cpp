// Colour attributes of the ticket: how neutral RGB greys print and which CMYK standard
// untagged CMYK images, graphics and text were made for.
#include <optional>
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "ticket/finishing_values.h"

namespace plugin {
namespace {

constexpr const char* kCmykRoutine = "CMYKPTKTCallback";

// The three CMYK attributes, in ticket order, with the failure each logs.
struct CmykRow {
  const char* attribute;
  const char* cannotCreate;
};

constexpr CmykRow kCmykRows[] = {
    {"undefined-source-cmyk-images",
     "Castra5500 - Cannot create undefined-source-cmyk-images command"},
    {"undefined-source-cmyk-graphics",
     "Castra5500 - Cannot create undefined-source-cmyk-graphics command"},
    {"undefined-source-cmyk-text", "Castra5500 - Cannot create undefined-source-cmyk-text command"},
};

}  // namespace
}  // namespace plugin

void sRGBNeutralGraysPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  using namespace plugin;
  if (!builder) return;
  const std::optional<std::string> keyword = CurrentKeyword("sRGBNeutralGrays");
  if (!keyword)
    return LogFailure("sRGBNeutrayGraysPTKTCallback", "Cannot get sRGBNeutralGrays feature");
  if (keyword->empty()) return;
  // Flag 0: a mapping the device may ignore, unlike the must-honour attributes.
  if (!builder->AddAttribute("rgb-monochrome-grayline-mapping", "keyword", *keyword, 0))
    LogFailure("sRGBNeutralGraysPTKTCallback",
               "Cannot create rgb-monochrome-grayline-mapping command");
}

void CMYKPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  using namespace plugin;
  if (!builder) return;
  const std::optional<int> value = CurrentInt("CMYKSourceColor");
  if (!value) return LogFailure(kCmykRoutine, "Castra5500 - Cannot get CMYK feature");
  const char* keyword = CmykSourceKeyword(*value);
  if (!keyword) return;
  // Each attribute is tried even when an earlier one failed.
  for (const CmykRow& row : kCmykRows) {
    if (!builder->AddAttribute(row.attribute, "keyword", keyword, 1))
      LogFailure(kCmykRoutine, row.cannotCreate);
  }
}
