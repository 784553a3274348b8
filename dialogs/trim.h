// The booklet maker's trim: the trim dialog, and the trim length that follows the sheet length
// within its bounds.
#pragma once

#include "ticket/finishing_values.h"

namespace plugin {

inline constexpr float kMillimetresPerPoint = 0.35277f;
inline constexpr float kTrimMillimetresPerInch = 25.4f;

// The sheet length the trim follows is the ticket's: SheetLengthMillimetres in
// ticket/finishing_values.h.

// The lengths the trim may take for a sheet length L, in millimetres: L/2 - 20 to L/2 - 2, and
// L/2 - 8 by default. None is below 0, so a short sheet never gets a negative trim.
struct TrimLimits {
  float lower;
  float upper;
  float standard;
};
TrimLimits TrimLimitsFor(float sheetLength);

// A trim length brought within [lower, upper].
float BoundedTrimLength(float length, float lower, float upper);

// The next default computation keeps the trim length as it is, once: a loaded ticket's trim
// survives the sheet size that is restored with it.
void KeepNextTrimLength();

// "TrimLength" and "TrimLengthInches" to the default for the current sheet, unless a loaded
// trim is to be kept this once.
void SetDefaultTrimLength();

}  // namespace plugin
