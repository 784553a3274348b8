// Facts about the description's paper options and lengths that the ticket, the page-device
// text, the print pipeline and the paper dialogs share.
#pragma once

namespace plugin {

// "AdvPaperSize" option of the custom size.
inline constexpr int kCustomPaperSize = 35;

// "AdvPaperType" 31 to 34 are the tab stocks.
inline constexpr bool IsTabStock(int paperType) { return paperType >= 31 && paperType <= 34; }

// A length in hundredths of a millimetre as whole PostScript points, computed in single
// precision and truncated, as the device's page sizes are.
inline int PointsFromHundredths(int hundredths) {
  return static_cast<int>(static_cast<float>(hundredths) * 72.0f / 2540.0f);
}

}  // namespace plugin
