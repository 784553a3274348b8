// N-up grids and the booklet's sheet order and placement.
#include "host/imaging/imposition_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using imaging::Matrix;
using imaging::PageSize;

struct Point {
  double x, y;
};

Point Apply(const Matrix& m, Point p) {
  return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

// The corners of a page of `size` placed with `m`: lower left and upper right on the sheet.
std::pair<Point, Point> Box(const Matrix& m, PageSize size) {
  Point corners[] = {Apply(m, {0, 0}), Apply(m, {size.width, 0}), Apply(m, {0, size.height}),
                     Apply(m, {size.width, size.height})};
  Point low = corners[0], high = corners[0];
  for (const Point& p : corners) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  return {low, high};
}

constexpr PageSize kLetter{612, 792};
constexpr PageSize kLetterWide{792, 612};
constexpr double kMargin = 12;
constexpr double kSlack = 1e-6;

TEST(ImpositionLayoutTest, EachNUpSettingHasItsPageCount) {
  const int counts[] = {1, 2, 4, 6, 8, 9, 16};
  for (long setting = 0; setting < 7; ++setting)
    EXPECT_EQ(counts[setting], imaging::NUpPageCount(setting)) << setting;
  EXPECT_EQ(std::nullopt, imaging::NUpPageCount(-1));
  EXPECT_EQ(std::nullopt, imaging::NUpPageCount(7));
}

// For every count and both page shapes on a portrait sheet: the grid chosen, and that the
// pages sit inside the margins without overlapping, upright as the sheet is read, in reading
// order (left to right along a row, rows from the top).
TEST(ImpositionLayoutTest, NUpPagesAreScaledTurnedAndOrderedToBeRead) {
  struct Case {
    int count;
    PageSize page;
    int columns, rows;
    bool turned;
  };
  const Case cases[] = {
      {1, kLetter, 1, 1, false},    {2, kLetter, 2, 1, true},      {4, kLetter, 2, 2, false},
      {6, kLetter, 3, 2, true},     {8, kLetter, 4, 2, true},      {9, kLetter, 3, 3, false},
      {16, kLetter, 4, 4, false},   {1, kLetterWide, 1, 1, true},  {2, kLetterWide, 1, 2, false},
      {4, kLetterWide, 2, 2, true}, {6, kLetterWide, 2, 3, false}, {8, kLetterWide, 2, 4, false},
      {9, kLetterWide, 3, 3, true}, {16, kLetterWide, 4, 4, true},
  };
  for (const Case& c : cases) {
    std::ostringstream name;
    name << c.count << "-up of " << c.page.width << "x" << c.page.height;
    const imaging::UprightPage page{c.page, Matrix()};
    const auto layout = imaging::LayoutNUp(c.count, kLetter, kMargin, kMargin, page);
    ASSERT_TRUE(layout) << name.str();
    EXPECT_EQ(c.columns, layout->columns) << name.str();
    EXPECT_EQ(c.rows, layout->rows) << name.str();
    EXPECT_EQ(c.turned, layout->turned) << name.str();
    ASSERT_EQ(static_cast<std::size_t>(c.count), layout->cells.size()) << name.str();

    std::vector<std::pair<Point, Point>> boxes;
    for (const Matrix& cell : layout->cells) {
      boxes.push_back(Box(cell, c.page));
      const auto& [low, high] = boxes.back();
      EXPECT_GE(low.x, kMargin - kSlack) << name.str();
      EXPECT_GE(low.y, kMargin - kSlack) << name.str();
      EXPECT_LE(high.x, kLetter.width - kMargin + kSlack) << name.str();
      EXPECT_LE(high.y, kLetter.height - kMargin + kSlack) << name.str();
      // The page's up: up the sheet, or towards its left edge when the sheet is read turned.
      EXPECT_NEAR(c.turned ? -layout->scale : 0, cell.c, kSlack) << name.str();
      EXPECT_NEAR(c.turned ? 0 : layout->scale, cell.d, kSlack) << name.str();
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const bool apart = boxes[i].second.x <= boxes[j].first.x + kSlack ||
                           boxes[j].second.x <= boxes[i].first.x + kSlack ||
                           boxes[i].second.y <= boxes[j].first.y + kSlack ||
                           boxes[j].second.y <= boxes[i].first.y + kSlack;
        EXPECT_TRUE(apart) << name.str() << ": pages " << i << " and " << j << " overlap";
      }
    }
    // Reading order, in the frame the sheet is read in: turned, "right" is up the sheet and
    // "down" is towards its right edge.
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
      const Point here = boxes[i].first, next = boxes[i + 1].first;
      const double across = c.turned ? next.y - here.y : next.x - here.x;
      const double down = c.turned ? next.x - here.x : here.y - next.y;
      const bool sameRow = (i + 1) % static_cast<std::size_t>(c.columns) != 0;
      if (sameRow) {
        EXPECT_GT(across, 0) << name.str() << " position " << i + 1;
        EXPECT_NEAR(0, down, kSlack) << name.str() << " position " << i + 1;
      } else {
        EXPECT_GT(down, 0) << name.str() << " position " << i + 1;
      }
    }
  }
}

TEST(ImpositionLayoutTest, TwoUpFillsHalfTheSheetInsideTheMargins) {
  const auto layout = imaging::LayoutNUp(2, kLetter, 12, 12, {kLetter, Matrix()});
  ASSERT_TRUE(layout);
  EXPECT_NEAR((792.0 - 24) / 2 / 612, layout->scale, 1e-9);
  EXPECT_FALSE(imaging::LayoutNUp(4, kLetter, 306, 12, {kLetter, Matrix()}));
  EXPECT_FALSE(imaging::LayoutNUp(5, kLetter, 12, 12, {kLetter, Matrix()}));
}

// Landscape reading of portrait media turns the page back upright; the setting overrides the
// document's %%Orientation, and wide pages are read as they are.
TEST(ImpositionLayoutTest, PagesReadInLandscapeAreTurnedUpright) {
  struct Case {
    PageSize page;
    long setting;
    std::optional<bool> documentLandscape;
    bool turned;
  };
  const Case cases[] = {
      {kLetter, 0, std::nullopt, false}, {kLetter, 0, true, true},
      {kLetter, 2, false, true},         {kLetter, 1, true, false},
      {kLetterWide, 2, true, false},     {kLetterWide, 0, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const imaging::UprightPage page = imaging::ReadingPage(c.page, c.setting, c.documentLandscape);
    const PageSize expected = c.turned ? PageSize{c.page.height, c.page.width} : c.page;
    EXPECT_EQ(expected.width, page.size.width) << c.setting;
    EXPECT_EQ(expected.height, page.size.height) << c.setting;
    if (!c.turned) continue;
    // Content drawn turned a quarter counter-clockwise: its up, the page's -x, becomes up.
    const Point up = Apply(page.toUpright, {-1, 0});
    const Point origin = Apply(page.toUpright, {0, 0});
    EXPECT_NEAR(0, up.x - origin.x, kSlack);
    EXPECT_NEAR(1, up.y - origin.y, kSlack);
    const auto [low, high] = Box(page.toUpright, c.page);
    EXPECT_NEAR(0, low.x, kSlack);
    EXPECT_NEAR(0, low.y, kSlack);
    EXPECT_NEAR(c.page.height, high.x, kSlack);
  }
}

std::string BookletOrder(int pages, bool leftToRight) {
  const int padded = imaging::BookletPaddedCount(pages);
  std::string order;
  for (int side = 0; side < padded / 2; ++side) {
    const imaging::BookletSide s = imaging::BookletSideAt(side, padded, leftToRight);
    order += (side ? " / " : "") + std::to_string(s.left) + "," + std::to_string(s.right);
  }
  return order;
}

TEST(ImpositionLayoutTest, BookletSidesFollowSaddleStitchOrder) {
  struct Case {
    int pages;
    bool leftToRight;
    std::string order;
  };
  const Case cases[] = {
      {10, true, "12,1 / 2,11 / 10,3 / 4,9 / 8,5 / 6,7"},
      {10, false, "1,12 / 11,2 / 3,10 / 9,4 / 5,8 / 7,6"},
      {1, true, "4,1 / 2,3"},
      {4, false, "1,4 / 3,2"},
      {5, true, "8,1 / 2,7 / 6,3 / 4,5"},
      {13, true, "16,1 / 2,15 / 14,3 / 4,13 / 12,5 / 6,11 / 10,7 / 8,9"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.order, BookletOrder(c.pages, c.leftToRight)) << c.pages;
}

// For 1 to 13 pages, both directions: whole sheets, every page once, facing pages summing to
// the padded count plus one, and the first page on the reading side of the outer sheet.
TEST(ImpositionLayoutTest, EveryBookletLengthUsesEachPageOnce) {
  for (int pages = 1; pages <= 13; ++pages) {
    const int padded = imaging::BookletPaddedCount(pages);
    EXPECT_EQ(0, padded % 4) << pages;
    EXPECT_LT(padded - pages, 4) << pages;
    EXPECT_GE(padded, pages) << pages;
    for (bool leftToRight : {true, false}) {
      std::vector<int> seen;
      for (int side = 0; side < padded / 2; ++side) {
        const imaging::BookletSide s = imaging::BookletSideAt(side, padded, leftToRight);
        EXPECT_EQ(padded + 1, s.left + s.right) << pages << " side " << side;
        seen.push_back(s.left);
        seen.push_back(s.right);
      }
      std::sort(seen.begin(), seen.end());
      for (int n = 1; n <= padded; ++n) EXPECT_EQ(n, seen[static_cast<std::size_t>(n - 1)]);
      const imaging::BookletSide front = imaging::BookletSideAt(0, padded, leftToRight);
      EXPECT_EQ(1, leftToRight ? front.right : front.left) << pages;
    }
  }
}

// Two pages either side of the fold on the sheet turned landscape, the gutter between them,
// and creep moving inner sheets' pages towards the fold.
TEST(ImpositionLayoutTest, BookletPagesFlankTheFoldWithGutterAndCreep) {
  imaging::BookletGeometry geometry{kLetter, 0, 0, 20, 2, 3};
  const imaging::UprightPage page{kLetter, Matrix()};
  const auto layout = imaging::BookletLayout::Make(geometry, page);
  ASSERT_TRUE(layout);
  // The spread is 792 wide across the sheet's height; each cell loses half the gutter and
  // the creep of the two inner sheets.
  EXPECT_NEAR((396.0 - 10 - 4) / 612, layout->scale(), 1e-9);
  const double fold = 396;  // up the sheet: the spread's x runs along the sheet's y
  for (int side = 0; side < 6; ++side) {
    const auto left = Box(layout->Place(side, false), kLetter);
    const auto right = Box(layout->Place(side, true), kLetter);
    const double creep = 2.0 * (side / 2);
    // The turned sheet reads with its left edge up: the spread's left page is low on it.
    EXPECT_NEAR(fold - 10 - (4 - creep), left.second.y, 1e-6) << side;
    EXPECT_NEAR(fold + 10 + (4 - creep), right.first.y, 1e-6) << side;
    EXPECT_GE(left.first.y, -kSlack);
    EXPECT_LE(right.second.y, 792 + kSlack);
    EXPECT_GE(left.first.x, -kSlack);
    EXPECT_LE(left.second.x, 612 + kSlack);
    // Upright as the spread is read: the page's up points to the sheet's left edge.
    const Matrix m = layout->Place(side, true);
    EXPECT_LT(m.c, 0);
    EXPECT_NEAR(0, m.d, kSlack);
  }
  geometry.gutter = 800;
  EXPECT_FALSE(imaging::BookletLayout::Make(geometry, page));
}

}  // namespace
