// The paper size dialogs and the media summary: the chosen size kept in hundredths of a
// millimetre, millimetres and inches, custom sizes checked against the device's limits, and the
// one-text summary with its picture.
#pragma once

#include <string>

namespace plugin {

// Lengths: inches to millimetres and back with the single-precision factor 25.4, and
// millimetres to hundredths truncated toward zero (8.5 in gives 215.899994 mm, then 21589);
// hundredths beyond the int range give its nearest end, and NaN gives 0.
float MillimetresFromInches(float inches);
float InchesFromMillimetres(float millimetres);
int HundredthsFromMillimetres(float millimetres);

// Whether a custom size lies in either size class of the device; the shorter side is checked as
// the width. Bounds are inclusive.
bool CustomSizeInRange(float width, float height, bool millimetres);

// The allowed ranges shown in the custom size part, one size class a line.
std::string CustomSizeRangeText(bool millimetres);

// Indices of the summary picture and its overlay for a paper type and colour.
struct MediaPicture {
  int base;
  int overlay;
};
MediaPicture SummaryPictureFor(int paperType, int paperColor);

// The size features from the size table for the chosen standard size; the custom size opens
// the custom part of the dialog instead.
void UpdateAdvancedSizePaperSettings();
// "SummaryMediaBase" and "SummaryMediaOverlay" from the paper type and colour.
void SetMediaSummaryPicture();
// "PaperInDeviceMedia" to the first device medium with the chosen size, type and colour.
void SelectDeviceMediaEntry();

}  // namespace plugin
