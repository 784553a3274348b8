// Reading and checking the text page's settings.
#include "host/imaging/text_page.h"

#include <cmath>
#include <cstdio>

namespace imaging::text {
namespace {

constexpr double kPointsPerInch = 72.0;
// A line takes 1.2 times the font size; the glyphs rise 0.8 of it above the baseline and fall
// 0.2 below, so the top line sits inside the top margin and the bottom line's descenders
// inside the bottom one.
constexpr double kLeading = 1.2;
constexpr double kAscent = 0.8;
constexpr double kLargestFontSize = 1000.0;
constexpr double kLargestPaper = 200.0;  // inches, a long banner

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Reads one number over `value`; the failure text names the parameter.
std::string ReadNumber(const Parameters& layout, const char* name, double& value) {
  const std::optional<std::string> text = layout.Text(name);
  if (!text) return {};
  const std::optional<double> number = layout.Number(name);
  if (!number)
    return std::string("The text page's ") + name + " is not a number: \"" + *text + "\"";
  value = *number;
  return {};
}

}  // namespace

std::string ReadTextPageSettings(const Parameters& layout, TextPageSettings& settings) {
  const struct {
    const char* name;
    double TextPageSettings::*value;
  } numbers[] = {
      {"PaperWidthInches", &TextPageSettings::paperWidth},
      {"PaperHeightInches", &TextPageSettings::paperHeight},
      {"TopMarginInches", &TextPageSettings::topMargin},
      {"BottomMarginInches", &TextPageSettings::bottomMargin},
      {"LeftMarginInches", &TextPageSettings::leftMargin},
      {"RightMarginInches", &TextPageSettings::rightMargin},
      {"FontSize", &TextPageSettings::fontSize},
  };
  for (const auto& row : numbers) {
    if (std::string error = ReadNumber(layout, row.name, settings.*row.value); !error.empty())
      return error;
  }
  if (const std::optional<std::string> text = layout.Text("Orientation")) {
    const std::optional<long> orientation = layout.Integer("Orientation");
    if (!orientation) return "The text page's Orientation is not a number: \"" + *text + "\"";
    settings.orientation = *orientation;
  }
  if (const std::optional<std::string> font = layout.Text("FontName")) settings.fontName = *font;
  return {};
}

std::string PlanTextPage(const TextPageSettings& settings, TextPage& page) {
  if (!(settings.paperWidth > 0 && settings.paperHeight > 0 &&
        settings.paperWidth <= kLargestPaper && settings.paperHeight <= kLargestPaper))
    return "The text page's paper size is not valid: " + Number(settings.paperWidth) + " x " +
           Number(settings.paperHeight) + " inches";
  if (!(settings.topMargin >= 0 && settings.bottomMargin >= 0 && settings.leftMargin >= 0 &&
        settings.rightMargin >= 0))
    return "The text page's margins cannot be negative";
  if (!(settings.fontSize > 0 && settings.fontSize <= kLargestFontSize))
    return "The text page's font size is not valid: " + Number(settings.fontSize) + " points";
  if (settings.orientation < 0 || settings.orientation > 2)
    return "The text page's Orientation is not 0, 1 or 2: " + std::to_string(settings.orientation);
  const std::optional<FontMetrics> metrics = FindResidentFont(settings.fontName);
  if (!metrics) return "The text font \"" + settings.fontName + "\" is not a resident font";

  page.fontName = settings.fontName;
  page.fontSize = settings.fontSize;
  page.paperWidth = settings.paperWidth * kPointsPerInch;
  page.paperHeight = settings.paperHeight * kPointsPerInch;
  page.landscape = settings.orientation == 2;
  page.width = page.landscape ? page.paperHeight : page.paperWidth;
  page.height = page.landscape ? page.paperWidth : page.paperHeight;
  page.left = settings.leftMargin * kPointsPerInch;
  page.leading = settings.fontSize * kLeading;
  page.firstBaseline =
      page.height - settings.topMargin * kPointsPerInch - settings.fontSize * kAscent;

  const double across = page.width - page.left - settings.rightMargin * kPointsPerInch;
  const double down = page.height - (settings.topMargin + settings.bottomMargin) * kPointsPerInch;
  if (across < settings.fontSize || down < settings.fontSize)
    return "The text page's margins leave no room for a line of " + Number(settings.fontSize) +
           "-point text";
  page.rules.font = *metrics;
  page.rules.lineWidth = static_cast<long>(std::floor(across * 1000.0 / settings.fontSize));
  page.rules.linesPerPage =
      static_cast<int>(std::floor((down - settings.fontSize) / page.leading)) + 1;
  return {};
}

}  // namespace imaging::text
