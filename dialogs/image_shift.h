// The image shift dialogs of the job and of the exception pages: shifts kept in inches,
// millimetres and the hundredths of a millimetre the ticket carries, side 2 derived from side 1,
// and the summaries the windows show.
#pragma once

#include <optional>

namespace plugin {

// One shift value in every unit it is kept in. The counterpart is computed in single precision
// (25.4 mm to the inch) and the hundredths come from the single-precision millimetres, truncated
// toward zero: 12.7 mm gives 1269 and 0.1 in (2.54 mm) gives 253.
struct ShiftValue {
  float inches;
  float millimetres;
  int hundredths;
};
ShiftValue ConvertShift(float value, bool millimetres);

// Side 2 for an "ImageShiftOptions" value: 2 to 9 derive it from side 1 (mirrored, copied or
// left as it is, per axis); 0, 1 and any other value derive nothing.
struct ShiftPair {
  float x;
  float y;
};
std::optional<ShiftPair> DeriveSideTwo(int option, ShiftPair side1, ShiftPair side2);

// The summaries; each writes its feature and logs what it cannot read or write. The exception
// page twins work on the "Excep" features.
void UpdateImageShiftSummaryText(bool exceptionPages);
void UpdateImageShiftReferenceSummary(bool exceptionPages);

}  // namespace plugin
