// Finishing, trim, tab shift and colour values, as plain arithmetic on the features' values.
#include "ticket/finishing_values.h"

#include <cmath>
#include <iterator>

namespace plugin {
namespace {

constexpr float kMillimetresPerInch = 25.4f;
constexpr float kHundredths = 100.0f;
constexpr float kMillimetresPerPoint = 0.35277f;
constexpr int kStandardTabShift = 1270;  // half an inch
constexpr float kLargestTabShiftInches = 0.59f;

// "CMYKSourceColor" value → the three undefined-source-cmyk keywords.
constexpr const char* kCmykSourceKeywords[] = {"iso-coated", "iso-uncoated", "swop", "euroscale",
                                               "japan-color"};

}  // namespace

FinishingOverlays DeriveOverlays(const FinishingChoices& c) {
  FinishingOverlays overlays;
  overlays.singleStaple = c.singleStaple;
  overlays.dualStaple = c.dualStaple;
  overlays.fourStaple = c.fourStaple;
  overlays.twoHolePunch = c.twoHolePunch != 0 ? 1 : 0;
  overlays.threeHolePunch = c.threeHolePunch != 0 ? 1 : 0;
  overlays.fourHolePunch = c.fourHolePunch != 0 ? 1 : 0;
  // Square fold and trim exist only in the booklet maker's collection, so a folded booklet, or a
  // bi-fold that asks for either, goes there; any other choice is a list of enums.
  const bool bookletExtras = c.squareFold == 1 || c.trimOutsideEdge == 1;
  if (c.bookletFinishing != 0 || (c.folding == 1 && bookletExtras)) {
    overlays.form = FinishingForm::kBookletMaker;
  } else if (c.singleStaple != 0 || c.dualStaple != 0 || c.fourStaple != 0 || c.twoHolePunch != 0 ||
             c.threeHolePunch != 0 || c.fourHolePunch != 0 || c.coilPunch != 0 || c.folding != 0) {
    overlays.form = FinishingForm::kEnums;
  }
  return overlays;
}

const char* BookletStapleType(int bookletFinishing, int folding) {
  if (bookletFinishing == 2) return "standard";
  if (bookletFinishing == 1 || folding == 1) return "none";
  return nullptr;
}

std::optional<int> TrimWidthHundredths(bool inches, float millimetres, float inchesWidth) {
  const float width = inches ? inchesWidth * kMillimetresPerInch : millimetres;
  const float hundredths = width * kHundredths;
  if (!(hundredths >= 0.0f) || hundredths > 2147483520.0f) return std::nullopt;
  return static_cast<int>(hundredths);
}

float SheetLengthMillimetres(int fitNewPaperSize, int fitHeightPoints, int mediaHeightHundredths) {
  if (fitNewPaperSize != 0 && fitHeightPoints > 0)
    return static_cast<float>(fitHeightPoints) * kMillimetresPerPoint;
  return static_cast<float>(mediaHeightHundredths) / kHundredths;
}

std::optional<int> TabShiftHundredths(int shift, bool millimetres, float margin) {
  switch (shift) {
    case 0: return 0;
    case 1:
    case 2: return kStandardTabShift;
    case 3: {
      if (!std::isfinite(margin)) return std::nullopt;
      float value = 0.0f;
      if (millimetres) {
        value = margin * kHundredths;
      } else {
        if (margin > kLargestTabShiftInches) margin = kLargestTabShiftInches;
        // Both products in double precision, then stored as a float.
        value = static_cast<float>(double{margin} * 100.0 * 25.4);
      }
      if (std::fabs(value) > 2147483520.0f) return std::nullopt;
      return static_cast<int>(value);
    }
    default: return std::nullopt;
  }
}

const char* CmykSourceKeyword(int value) {
  if (value < 0 || value >= static_cast<int>(std::size(kCmykSourceKeywords))) return nullptr;
  return kCmykSourceKeywords[value];
}

}  // namespace plugin
