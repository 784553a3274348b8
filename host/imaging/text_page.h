// The page the text converter prints on: read from the layout map, checked, and turned into
// positions in points and the layout's rules.
#pragma once

#include <string>

#include "host/imaging/plugin_parameters.h"
#include "host/imaging/text_layout.h"

namespace imaging::text {

// The layout map's values: inches, points for the font size, Orientation 0 (automatic, which is
// portrait for text), 1 portrait or 2 landscape.
struct TextPageSettings {
  double paperWidth = 8.5;
  double paperHeight = 11.0;
  double topMargin = 0.5;
  double bottomMargin = 0.5;
  double leftMargin = 0.5;
  double rightMargin = 0.5;
  double fontSize = 10.0;
  long orientation = 0;
  std::string fontName = "Courier";
};

// Reads the layout map over `settings`; a value the map lacks keeps its default. Returns the
// failure text, empty when every value present was readable.
std::string ReadTextPageSettings(const Parameters& layout, TextPageSettings& settings);

// Positions in points. Landscape pages are drawn in a coordinate system turned by 90 degrees,
// so `width` and `height` are those of the page as read.
struct TextPage {
  std::string fontName;
  double fontSize = 0;
  double paperWidth = 0;  // the paper as it goes through the printer
  double paperHeight = 0;
  bool landscape = false;
  double width = 0;
  double height = 0;
  double left = 0;           // where lines start
  double firstBaseline = 0;  // of the top line
  double leading = 0;        // from one baseline to the next
  LayoutRules rules;
};

// Checks the settings and plans the page; returns the failure text, empty when fine.
std::string PlanTextPage(const TextPageSettings& settings, TextPage& page);

}  // namespace imaging::text
