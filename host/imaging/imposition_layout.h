// Where imposed pages go: the N-up grids and the booklet's saddle-stitch order, as matrices from
// a page's default coordinates to the sheet's, all in PostScript points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/imaging/dsc_pages.h"

namespace imaging {

// x' = a x + c y + e, y' = b x + d y + f: PostScript's [a b c d e f].
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The matrix that applies `first`, then `second`.
Matrix Then(const Matrix& first, const Matrix& second);

// A page as it is read: its size the right way up, and the matrix that turns it so.
struct UprightPage {
  PageSize size;
  Matrix toUpright;
};

// Pages read in landscape (the Orientation setting 2, or with setting 0 the document's
// %%Orientation, else a page wider than high) whose media is portrait carry their content
// turned a quarter counter-clockwise; they are turned back before they are placed.
UprightPage ReadingPage(PageSize page, long orientationSetting, std::optional<bool> landscape);

// Pages per sheet of each NUpSetting option, by option index; nullopt out of range.
std::optional<int> NUpPageCount(long setting);

struct NUpLayout {
  int columns = 0;
  int rows = 0;
  bool turned = false;  // the sheet is read turned a quarter (pages run across its length)
  double scale = 0;
  std::vector<Matrix> cells;  // page matrix of each position, in reading order
};

// The grid for `count` pages per sheet that shows the pages largest, inside margins of
// `marginX` (left and right) and `marginY` (top and bottom) of the sheet; nullopt when the
// margins leave no room.
std::optional<NUpLayout> LayoutNUp(int count, PageSize sheet, double marginX, double marginY,
                                   const UprightPage& page);

// Page numbers (from 1) on one side of a booklet sheet, as the reader sees them: left, right.
// Numbers above the document's page count are blank pages.
struct BookletSide {
  int left = 0;
  int right = 0;
};

// The page count padded with blanks to a whole number of sheets (4 pages each).
int BookletPaddedCount(int pages);

// Side `side` (from 0; sides 2k and 2k+1 are the front and back of sheet k, sheet 0 outermost)
// of a booklet of `paddedCount` pages.
BookletSide BookletSideAt(int side, int paddedCount, bool leftToRight);

struct BookletGeometry {
  PageSize sheet;
  double marginX = 0;  // outer edges of the spread, across it
  double marginY = 0;  // top and bottom of the spread
  double gutter = 0;   // space between the two pages at the fold
  double creep = 0;    // shift towards the fold per sheet from the outside
  int sheets = 1;
};

// Two pages side by side on the sheet turned landscape. Creep moves the pages of inner sheets
// towards the fold; every page is scaled alike, so the outermost ones lose room instead.
class BookletLayout {
 public:
  static std::optional<BookletLayout> Make(const BookletGeometry& geometry,
                                           const UprightPage& page);
  Matrix Place(int side, bool rightPage) const;
  double scale() const { return scale_; }

 private:
  BookletGeometry geometry_;
  UprightPage page_;
  Matrix viewToSheet_;
  double viewWidth_ = 0;
  double cellWidth_ = 0;
  double cellHeight_ = 0;
  double scale_ = 0;
};

}  // namespace imaging
