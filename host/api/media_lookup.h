// Host media-size lookup: the size table of a media family ("Morrow-Media") by keyword, by
// dimensions and by page name.
#pragma once

#include <string>

#include "host/api/features.h"

class HOST_API AbstractMediaLookup {
 public:
  virtual ~AbstractMediaLookup() = default;
  // The size keyword of `x` by `y` hundredths of a millimetre.
  virtual bool SizeNameForDimensions(const std::string& family, std::string& name, int x,
                                     int y) const = 0;
  // Width and height of a size keyword in hundredths of a millimetre.
  virtual bool DimensionsForSizeName(const std::string& family, const std::string& name, int& x,
                                     int& y) const = 0;
  // Width and height of a size keyword in inches.
  virtual bool InchesForSizeName(const std::string& family, const std::string& name, float& width,
                                 float& height) const = 0;
  // Width and height of a page name (a keyword or a common name such as "Letter" or "A4") in
  // PostScript points.
  virtual bool PointsForPageName(const std::string& name, int& width, int& height) const = 0;
};

// A new lookup; the caller owns it.
HOST_API AbstractMediaLookup* createAbstractMediaLookup();
