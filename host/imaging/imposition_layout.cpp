// N-up grids and booklet placement.
#include "host/imaging/imposition_layout.h"

#include <algorithm>

namespace imaging {
namespace {

// Pages per sheet of the NUpSetting options, in option order.
constexpr int kNUpCounts[] = {1, 2, 4, 6, 8, 9, 16};

// The grids each count can take; the first of equal fits wins.
struct NUpGrid {
  int count;
  int columns;
  int rows;
};
constexpr NUpGrid kNUpGrids[] = {
    {1, 1, 1}, {2, 2, 1}, {2, 1, 2}, {4, 2, 2}, {6, 3, 2},
    {6, 2, 3}, {8, 4, 2}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4},
};

Matrix Scaled(double scale, double x, double y) { return {scale, 0, 0, scale, x, y}; }

// A frame of `width` (the sheet's height) read turned a quarter clockwise: its x runs up the
// sheet, its y leftwards from the sheet's right edge at `sheetRight`.
Matrix TurnedFrame(double sheetRight, double bottom) { return {0, 1, -1, 0, sheetRight, bottom}; }

}  // namespace

Matrix Then(const Matrix& first, const Matrix& second) {
  return {second.a * first.a + second.c * first.b,
          second.b * first.a + second.d * first.b,
          second.a * first.c + second.c * first.d,
          second.b * first.c + second.d * first.d,
          second.a * first.e + second.c * first.f + second.e,
          second.b * first.e + second.d * first.f + second.f};
}

UprightPage ReadingPage(PageSize page, long orientationSetting, std::optional<bool> landscape) {
  bool readLandscape = page.width > page.height;
  if (orientationSetting == 1) readLandscape = false;
  if (orientationSetting == 2) readLandscape = true;
  if (orientationSetting == 0 && landscape) readLandscape = *landscape;
  if (!readLandscape || page.width > page.height) return {page, Matrix()};
  // Content drawn with "90 rotate 0 width neg translate": (x, y) -> (y, width - x) undoes it.
  return {{page.height, page.width}, {0, -1, 1, 0, 0, page.width}};
}

std::optional<int> NUpPageCount(long setting) {
  if (setting < 0 || setting >= static_cast<long>(std::size(kNUpCounts))) return std::nullopt;
  return kNUpCounts[setting];
}

std::optional<NUpLayout> LayoutNUp(int count, PageSize sheet, double marginX, double marginY,
                                   const UprightPage& page) {
  const double areaWidth = sheet.width - 2 * marginX;
  const double areaHeight = sheet.height - 2 * marginY;
  if (areaWidth <= 0 || areaHeight <= 0 || page.size.width <= 0 || page.size.height <= 0)
    return std::nullopt;
  std::optional<NUpLayout> best;
  for (const NUpGrid& grid : kNUpGrids) {
    if (grid.count != count) continue;
    for (bool turned : {false, true}) {
      const double viewWidth = turned ? areaHeight : areaWidth;
      const double viewHeight = turned ? areaWidth : areaHeight;
      const double scale = std::min(viewWidth / grid.columns / page.size.width,
                                    viewHeight / grid.rows / page.size.height);
      if (!best || scale > best->scale * (1 + 1e-9))
        best = NUpLayout{grid.columns, grid.rows, turned, scale, {}};
    }
  }
  if (!best) return std::nullopt;

  const double viewWidth = best->turned ? areaHeight : areaWidth;
  const double viewHeight = best->turned ? areaWidth : areaHeight;
  const Matrix viewToSheet =
      best->turned ? TurnedFrame(marginX + areaWidth, marginY) : Scaled(1, marginX, marginY);
  const double cellWidth = viewWidth / best->columns;
  const double cellHeight = viewHeight / best->rows;
  const double placedWidth = best->scale * page.size.width;
  const double placedHeight = best->scale * page.size.height;
  // Reading order: left to right along a row, rows from the top down.
  for (int position = 0; position < count; ++position) {
    const int column = position % best->columns;
    const int row = position / best->columns;
    const double x = column * cellWidth + (cellWidth - placedWidth) / 2;
    const double y = viewHeight - (row + 1) * cellHeight + (cellHeight - placedHeight) / 2;
    best->cells.push_back(Then(Then(page.toUpright, Scaled(best->scale, x, y)), viewToSheet));
  }
  return best;
}

int BookletPaddedCount(int pages) { return std::max(4, (pages + 3) / 4 * 4); }

BookletSide BookletSideAt(int side, int paddedCount, bool leftToRight) {
  // Front of sheet k: the last unplaced page outside, the first inside; the back mirrors it.
  const int sheet = side / 2;
  BookletSide pages;
  if (side % 2 == 0)
    pages = {paddedCount - 2 * sheet, 2 * sheet + 1};
  else
    pages = {2 * sheet + 2, paddedCount - 2 * sheet - 1};
  if (!leftToRight) std::swap(pages.left, pages.right);
  return pages;
}

std::optional<BookletLayout> BookletLayout::Make(const BookletGeometry& geometry,
                                                 const UprightPage& page) {
  BookletLayout layout;
  layout.geometry_ = geometry;
  layout.page_ = page;
  const PageSize& sheet = geometry.sheet;
  const bool turned = sheet.width < sheet.height;
  layout.viewWidth_ = std::max(sheet.width, sheet.height);
  const double viewHeight = std::min(sheet.width, sheet.height);
  layout.viewToSheet_ = turned ? TurnedFrame(sheet.width, 0) : Matrix();
  const double maxCreep = geometry.creep * (geometry.sheets - 1);
  layout.cellWidth_ = layout.viewWidth_ / 2 - geometry.gutter / 2 - geometry.marginX - maxCreep;
  layout.cellHeight_ = viewHeight - 2 * geometry.marginY;
  if (layout.cellWidth_ <= 0 || layout.cellHeight_ <= 0 || page.size.width <= 0 ||
      page.size.height <= 0)
    return std::nullopt;
  layout.scale_ =
      std::min(layout.cellWidth_ / page.size.width, layout.cellHeight_ / page.size.height);
  return layout;
}

Matrix BookletLayout::Place(int side, bool rightPage) const {
  const double maxCreep = geometry_.creep * (geometry_.sheets - 1);
  const double creep = geometry_.creep * (side / 2);
  // The cell's edge nearest the fold; the outermost sheet's cells lie furthest from it.
  const double inward = geometry_.gutter / 2 + (maxCreep - creep);
  const double fold = viewWidth_ / 2;
  const double cellLeft = rightPage ? fold + inward : fold - inward - cellWidth_;
  const double x = cellLeft + (cellWidth_ - scale_ * page_.size.width) / 2;
  const double y = geometry_.marginY + (cellHeight_ - scale_ * page_.size.height) / 2;
  return Then(Then(page_.toUpright, Scaled(scale_, x, y)), viewToSheet_);
}

}  // namespace imaging
