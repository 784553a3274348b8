// Reading the N-up and booklet settings, and imposing a document sheet by sheet.
#include "host/imaging/imposition.h"

#include <cmath>
#include <vector>

#include "host/imaging/imposed_document.h"
#include "host/imaging/imposition_layout.h"

namespace imaging {
namespace {

// Converts PaperWidthInches and PaperHeightInches to points, e.g. 8.5 by 11 inches gives 612 by
// 792.
constexpr double kPointsPerInch = 72;
// The last fallback for the sheet, used only when the settings, the set-up's /PageSize and the
// document's own size all give nothing.
constexpr PageSize kLetter{612, 792};

// An integer setting in [low, high]; an absent one keeps `value`.
bool ReadInteger(const Parameters& map, const char* name, long low, long high, long& value,
                 std::string& error) {
  // Absence is judged by the raw text, so an absent setting keeps its default, while a present one
  // that fails to parse is reported with its text quoted.
  const std::optional<std::string> text = map.Text(name);
  if (!text) return true;
  const std::optional<long> number = map.Integer(name);
  // Both bounds are inclusive: NUpSetting "7" against 0 to 6 gives the error `NUpSetting "7" is
  // not a whole number from 0 to 6`.
  if (!number || *number < low || *number > high) {
    error = std::string(name) + " \"" + *text + "\" is not a whole number from " +
            std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  value = *number;
  return true;
}

bool ReadNumber(const Parameters& map, const char* name, double low, double high,
                std::optional<double>& value, std::string& error) {
  const std::optional<std::string> text = map.Text(name);
  if (!text) return true;
  // `value` is only assigned on success, so an absent setting leaves it nullopt and the caller can
  // tell it was never given.
  const std::optional<double> number = map.Number(name);
  if (!number || *number < low || *number > high) {
    error = std::string(name) + " \"" + *text + "\" is not a number from " + PostScriptNumber(low) +
            " to " + PostScriptNumber(high);
    return false;
  }
  value = number;
  return true;
}

// Half a point of tolerance absorbs rounding between sizes; a missing `b` never matches, so a
// document whose set-up names no /PageSize always gets a request.
bool SameSize(PageSize a, std::optional<PageSize> b) {
  return b && std::abs(a.width - b->width) < 0.5 && std::abs(a.height - b->height) < 0.5;
}

std::string SizeText(PageSize size) {
  return PostScriptNumber(size.width) + "x" + PostScriptNumber(size.height) + " points";
}

// The sheet's own size, asked of the device, when the document's set-up asks for another.
std::string SheetSizeRequest(PageSize sheet, const DscIndex& index) {
  // An empty result adds nothing to the sheet's page set-up.
  if (SameSize(sheet, index.lastSetupPageSize)) return {};
  return PageDeviceRequest("/PageSize [" + PostScriptNumber(sheet.width) + " " +
                           PostScriptNumber(sheet.height) + "]");
}

}  // namespace

std::optional<NUpSettings> ReadNUpSettings(const Parameters& layout, const Parameters& placement,
                                           std::string& error) {
  NUpSettings settings;
  // `setting` starts at -1 so its absence can be told after the reads; `pageLayout` is only
  // checked: its range of 0 to 0 rejects any other layout value.
  long setting = -1, pageLayout = 0, outlines = 0, marginX = 12, marginY = 12;
  std::optional<double> width, height;
  // The reads stop at the first failure, which leaves that setting's message in `error`.
  if (!ReadInteger(layout, "NUpSetting", 0, 6, setting, error) ||
      !ReadInteger(layout, "PageLayout", 0, 0, pageLayout, error) ||
      !ReadInteger(layout, "Orientation", 0, 2, settings.orientation, error) ||
      !ReadInteger(layout, "NUpOutlines", 0, 1, outlines, error) ||
      !ReadNumber(layout, "PaperWidthInches", 0.1, 200, width, error) ||
      !ReadNumber(layout, "PaperHeightInches", 0.1, 200, height, error) ||
      !ReadInteger(placement, "DestXMargPoints", 0, 720, marginX, error) ||
      !ReadInteger(placement, "DestYMargPoints", 0, 720, marginY, error))
    return std::nullopt;
  if (setting < 0) {
    error = "N-up needs the NUpSetting parameter";
    return std::nullopt;
  }
  // `setting` is within 0 to 6 here, so the count exists; option 5, for example, gives 9 pages per
  // sheet.
  settings.pagesPerSheet = *NUpPageCount(setting);
  // The paper is used only when both dimensions are given; either one alone is ignored and the
  // sheet is chosen later.
  if (width && height) settings.sheet = PageSize{*width * kPointsPerInch, *height * kPointsPerInch};
  settings.outlines = outlines == 1;
  settings.marginX = static_cast<double>(marginX);
  settings.marginY = static_cast<double>(marginY);
  return settings;
}

std::optional<BookletSettings> ReadBookletSettings(const Parameters& layout,
                                                   const Parameters& placement,
                                                   std::string& error) {
  BookletSettings settings;
  // Here PageLayout must be 1; edge-to-edge printing and left-to-right order are on unless set to
  // 0.
  long pageLayout = 1, outlines = 0, gutter = 0, marginX = 12, marginY = 12, fitX = 0, fitY = 0,
       edgeToEdge = 1, order = 1;
  std::optional<double> creep;
  if (!ReadInteger(layout, "PageLayout", 1, 1, pageLayout, error) ||
      !ReadInteger(layout, "Orientation", 0, 2, settings.orientation, error) ||
      !ReadInteger(layout, "NUpOutlines", 0, 1, outlines, error) ||
      !ReadInteger(layout, "GutterValue", 0, 720, gutter, error) ||
      !ReadNumber(layout, "CreepValue", 0, 72, creep, error) ||
      !ReadInteger(placement, "DestXMargPoints", 0, 720, marginX, error) ||
      !ReadInteger(placement, "DestYMargPoints", 0, 720, marginY, error) ||
      !ReadInteger(placement, "FitToNewPaperSizeX", 0, 14400, fitX, error) ||
      !ReadInteger(placement, "FitToNewPaperSizeY", 0, 14400, fitY, error) ||
      !ReadInteger(placement, "EdgeToEdgePrinting", 0, 1, edgeToEdge, error) ||
      !ReadInteger(placement, "BookletPageOrder", 0, 1, order, error))
    return std::nullopt;
  // Exactly one of the two being zero is refused; both zero means no new sheet.
  if ((fitX == 0) != (fitY == 0)) {
    error = "FitToNewPaperSizeX and FitToNewPaperSizeY go together: both or neither";
    return std::nullopt;
  }
  // These two values are taken as points as they stand, with no inch conversion.
  if (fitX > 0) settings.newSheet = PageSize{static_cast<double>(fitX), static_cast<double>(fitY)};
  settings.outlines = outlines == 1;
  settings.gutter = static_cast<double>(gutter);
  settings.creep = creep.value_or(0);
  settings.marginX = static_cast<double>(marginX);
  settings.marginY = static_cast<double>(marginY);
  settings.edgeToEdge = edgeToEdge == 1;
  settings.leftToRight = order == 1;
  return settings;
}

PageSize SourcePageSize(const DscIndex& index, PageSize fallback) {
  if (index.documentMedia) return *index.documentMedia;
  if (index.boundingBox) return *index.boundingBox;
  if (index.firstSetupPageSize) return *index.firstSetupPageSize;
  return fallback;
}

namespace {

struct Sizes {
  PageSize sheet;
  PageSize page;
  UprightPage upright;
};

// The sheet is the one the settings ask for, else the driver's paper from the set-up, else the
// document's own; the page is the document's size, read in the orientation asked for.
Sizes SheetAndPage(const DscIndex& index, const std::optional<PageSize>& chosen, long orientation) {
  // Priority runs from the chosen size to the set-up's last /PageSize, then to the document's own
  // size, and finally to Letter.
  const PageSize sheet = chosen                    ? *chosen
                         : index.lastSetupPageSize ? *index.lastSetupPageSize
                                                   : SourcePageSize(index, kLetter);
  // A document that gives no size of its own has its pages placed at the sheet's size.
  const PageSize page = SourcePageSize(index, sheet);
  return {sheet, page, ReadingPage(page, orientation, index.landscape)};
}

}  // namespace

std::string ImposeNUp(const NUpSettings& settings, const std::string& input,
                      const std::string& output) {
  try {
    ImposedDocument document(input, output);
    const DscIndex& index = document.index();
    const auto [sheet, page, upright] = SheetAndPage(index, settings.sheet, settings.orientation);
    const std::optional<NUpLayout> layout =
        LayoutNUp(settings.pagesPerSheet, sheet, settings.marginX, settings.marginY, upright);
    // A layout is missing when the margins leave no area or the page has no size.
    if (!layout)
      throw ImpositionError("The margins leave no room for pages on a sheet of " + SizeText(sheet));

    const int perSheet = settings.pagesPerSheet;
    // Rounds up: 10 pages at 4 per sheet give 3 sheets, and the last one holds 2 pages.
    const int sheets = (document.pageCount() + perSheet - 1) / perSheet;
    document.WriteHeader(sheets, sheet, page, settings.outlines);
    const std::string pageSetup = SheetSizeRequest(sheet, index);
    std::vector<PlacedPage> placed;
    for (int first = 0; first < document.pageCount(); first += perSheet) {
      placed.clear();
      // On the last sheet the loop stops at the page count, so its remaining cells stay empty.
      for (int position = 0; position < perSheet && first + position < document.pageCount();
           ++position)
        placed.push_back({first + position, layout->cells[static_cast<std::size_t>(position)]});
      document.WriteSheet(placed, pageSetup);
    }
    document.Finish();
  } catch (const ImpositionError& failure) {
    return failure.what();
  }
  // An empty string means the output was finished.
  return {};
}

std::string ImposeBooklet(const BookletSettings& settings, const std::string& input,
                          const std::string& output) {
  try {
    ImposedDocument document(input, output);
    const DscIndex& index = document.index();
    const auto [sheet, page, upright] =
        SheetAndPage(index, settings.newSheet, settings.orientation);
    // The count is padded to a multiple of 4 and is at least 4: 10 pages become 12, giving 3
    // sheets for the creep.
    const int padded = BookletPaddedCount(document.pageCount());
    // The margins start at 0 and are set only below, when printing is not edge to edge.
    BookletGeometry geometry{sheet, 0, 0, settings.gutter, settings.creep, padded / 4};
    // Edge-to-edge pages fill the spread; otherwise they keep the placement margins clear.
    if (!settings.edgeToEdge) {
      geometry.marginX = settings.marginX;
      geometry.marginY = settings.marginY;
    }
    const std::optional<BookletLayout> layout = BookletLayout::Make(geometry, upright);
    if (!layout)
      throw ImpositionError("The gutter, creep and margins leave no room for pages on a sheet of " +
                            SizeText(sheet));

    // Each sheet has two sides, so 12 padded pages give 6 sides, each holding two pages.
    const int sides = padded / 2;
    document.WriteHeader(sides, sheet, page, settings.outlines);
    const std::string sheetSize = SheetSizeRequest(sheet, index);
    // The sheets print on both sides, turned over the edge parallel to the fold.
    const bool turned = sheet.width < sheet.height;
    const std::string duplex =
        PageDeviceRequest(std::string("/Duplex true /Tumble ") + (turned ? "true" : "false"));
    std::vector<PlacedPage> placed;
    for (int side = 0; side < sides; ++side) {
      placed.clear();
      const BookletSide pages = BookletSideAt(side, padded, settings.leftToRight);
      // Page numbers above the real count are blanks and are not placed; with 10 pages padded to
      // 12, side 0 pairs 12 on the left with 1 on the right, so only page 1 goes on it.
      if (pages.left <= document.pageCount())
        placed.push_back({pages.left - 1, layout->Place(side, false)});
      if (pages.right <= document.pageCount())
        placed.push_back({pages.right - 1, layout->Place(side, true)});
      // The duplex request goes only into the first side's set-up, while the sheet-size request
      // goes into every side's.
      document.WriteSheet(placed, side == 0 ? sheetSize + duplex : sheetSize);
    }
    document.Finish();
  } catch (const ImpositionError& failure) {
    return failure.what();
  }
  return {};
}

}  // namespace imaging
