// The values behind the finishing, shift and colour attributes of a ticket, computed from plain
// numbers: which form the finishing takes, the trim width and tab shift in hundredths of a
// millimetre, the booklet's staple type and the CMYK source keyword. The ticket callbacks read
// the features and write what these give.
#pragma once

#include <optional>

namespace plugin {

// How the finishing reaches the ticket ("FinishingNone").
enum class FinishingForm {
  kNoneOrProfile = 0,  // finishings 3, or the finishing profile in focus
  kEnums = 1,          // a finishings enum for each chosen staple, punch, fold
  kBookletMaker = 2,   // the booklet maker's collection: fold, staple, square fold, trim
};

// The user's finishing choices: option indexes, 0 meaning not chosen.
struct FinishingChoices {
  int singleStaple = 0;
  int dualStaple = 0;
  int fourStaple = 0;
  int twoHolePunch = 0;
  int threeHolePunch = 0;
  int fourHolePunch = 0;
  int coilPunch = 0;
  int folding = 0;
  int bookletFinishing = 0;
  int squareFold = 0;
  int trimOutsideEdge = 0;
};

// What the ticket writer reads: the form, and the option index of each overlay feature.
struct FinishingOverlays {
  FinishingForm form = FinishingForm::kNoneOrProfile;
  int singleStaple = 0;  // "1StapleOverlay": the position of the single staple
  int dualStaple = 0;    // "2StapleOverlay"
  int fourStaple = 0;    // "4StapleOverlay"
  int twoHolePunch = 0;  // "2PunchOverlay": 1 when any two-hole position is chosen
  int threeHolePunch = 0;
  int fourHolePunch = 0;
  bool operator==(const FinishingOverlays&) const = default;
};

// The derivation rule, documented in ticket/finishing_overlays.h.
FinishingOverlays DeriveOverlays(const FinishingChoices& choices);

// The booklet maker's "booklet-staple-type": "standard" when the booklet is stapled
// ("BookletFinishing" 2), "none" when it is only folded ("BookletFinishing" 1 or "Folding" 1),
// else no value. A stapled booklet that also asks for the plain bi-fold is stapled: the booklet
// maker folds every booklet it staples, so "standard" honours both choices, where "none" would
// drop the staples.
const char* BookletStapleType(int bookletFinishing, int folding);

// The trim width in hundredths of a millimetre: the width in millimetres (from inches by the
// single-precision 25.4 when `inches`), times 100 in single precision, truncated toward zero.
// Empty for a width that is negative or not a number, which no trimmer can cut.
std::optional<int> TrimWidthHundredths(bool inches, float millimetres, float inchesWidth);

// The booklet's sheet length in millimetres, which the trim rules start from: the new sheet's
// height in points when the booklet is fitted to a new sheet of known height, else the job
// paper's height. A new sheet of height 0 (not given) falls back to the paper, so trim widths
// never come out negative.
float SheetLengthMillimetres(int fitNewPaperSize, int fitHeightPoints, int mediaHeightHundredths);

// "pre-cut-tabs-image-shift" for a "TabMarginShift" value: 0 none, 1 and 2 the standard half
// inch, 3 the custom margin (inches capped at 0.59; millimetres unbounded). Empty for a value
// outside those options.
std::optional<int> TabShiftHundredths(int shift, bool millimetres, float margin);

// The keyword of a "CMYKSourceColor" value, or null outside 0 to 4.
const char* CmykSourceKeyword(int value);

}  // namespace plugin
