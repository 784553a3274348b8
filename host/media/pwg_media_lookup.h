// Media-size lookup of the host: the "Morrow-Media" family served from libcups' PWG media table.
#pragma once

#include <string>

#include "host/api/media_lookup.h"

namespace host {

// The one media family this lookup serves; any other family name is refused.
inline constexpr char kMediaFamily[] = "Morrow-Media";

// Size keywords accepted (DimensionsForSizeName, InchesForSizeName):
//   - PWG names from the table, e.g. "na_letter_8.5x11in", "iso_a4_210x297mm";
//   - the short legacy names the table knows, e.g. "na-letter", "na-legal", "iso-a4", "iso-a3",
//     "tabloid", "executive", "jis-b4" (PWG "na_ledger_11x17in" is "tabloid" in this form);
//   - self-describing PWG names outside the table ("custom_cover_100x200mm"), which carry their
//     own size.
//   Keywords are matched exactly (they are lower case); page names such as "Letter" are not size
//   keywords. A size whose side is not positive or longer than 100 m is refused.
// Keyword returned (SizeNameForDimensions): the legacy name when the table has one ("na-letter",
// "iso-a4", "tabloid"), otherwise the PWG name ("oe_photo-l_3.5x5in"). This is the form the
// product writes as "media-size-name" in tickets, and it is accepted again by the lookups above.
// Dimensions match a table size when each side is within half a millimetre (the table's own
// tolerance) in the order given: a landscape 27940 x 21590 is not "na-letter".
// Page names accepted (PointsForPageName): the table's page names ("Letter", "Legal", "Tabloid",
// "A4", "A3", "B4", …, also "Custom.WxHin"/"Custom.WxHmm"), then any size keyword above; a page
// name that differs only in case ("letter", "a4") is found too.
class HOST_API MediaLookup : public AbstractMediaLookup {
 public:
  bool SizeNameForDimensions(const std::string& family, std::string& name, int x,
                             int y) const override;
  bool DimensionsForSizeName(const std::string& family, const std::string& name, int& x,
                             int& y) const override;
  bool InchesForSizeName(const std::string& family, const std::string& name, float& width,
                         float& height) const override;
  bool PointsForPageName(const std::string& name, int& width, int& height) const override;
};

}  // namespace host
