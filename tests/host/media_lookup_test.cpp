// Tests of the host media lookup: size keywords, dimensions, inches, page points and the family.
#include "host/api/media_lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/media/pwg_media_lookup.h"

namespace {

constexpr char kFamily[] = "Morrow-Media";

class MediaLookupTest : public ::testing::Test {
 protected:
  std::unique_ptr<AbstractMediaLookup> lookup_{createAbstractMediaLookup()};
};

// One paper size as the product names it in tickets, its PWG name and its size.
struct NamedSize {
  const char* keyword;
  const char* pwgName;
  // x and y are in hundredths of a millimetre: 21000 is the 210 mm in iso_a4_210x297mm, and 21590
  // is 8.5 in × 25.4 × 100.
  int x;
  int y;
  // The expected inches for metric rows come from millimetres divided by 25.4, so A4's width is
  // about 8.2677 and EXPECT_FLOAT_EQ needs the lookup to produce the same float.
  float widthInches;
  float heightInches;
};

// Each row is checked in both directions. Both the keyword and the PWG name must map to the size,
// and the size must map back to the keyword. The tabloid row shows that a keyword need not match
// its PWG base name (na_ledger).
constexpr NamedSize kNamedSizes[] = {
    {"na-letter", "na_letter_8.5x11in", 21590, 27940, 8.5f, 11.0f},
    {"na-legal", "na_legal_8.5x14in", 21590, 35560, 8.5f, 14.0f},
    {"iso-a4", "iso_a4_210x297mm", 21000, 29700, 210.0f / 25.4f, 297.0f / 25.4f},
    {"iso-a3", "iso_a3_297x420mm", 29700, 42000, 297.0f / 25.4f, 420.0f / 25.4f},
    {"tabloid", "na_ledger_11x17in", 27940, 43180, 11.0f, 17.0f},
};

TEST_F(MediaLookupTest, NamedSizesBothWays) {
  for (const NamedSize& row : kNamedSizes) {
    SCOPED_TRACE(row.keyword);
    // Both spellings of one paper must give identical hundredths and inches.
    for (const char* name : {row.keyword, row.pwgName}) {
      int x = 0;
      int y = 0;
      ASSERT_TRUE(lookup_->DimensionsForSizeName(kFamily, name, x, y)) << name;
      EXPECT_EQ(x, row.x) << name;
      EXPECT_EQ(y, row.y) << name;
      float width = 0;
      float height = 0;
      ASSERT_TRUE(lookup_->InchesForSizeName(kFamily, name, width, height)) << name;
      EXPECT_FLOAT_EQ(width, row.widthInches) << name;
      EXPECT_FLOAT_EQ(height, row.heightInches) << name;
    }
    std::string found;
    // The reverse lookup yields the keyword, not the PWG name, so 27940x43180 must come back as
    // "tabloid".
    ASSERT_TRUE(lookup_->SizeNameForDimensions(kFamily, found, row.x, row.y));
    EXPECT_EQ(found, row.keyword);
  }
}

// Sizes that have no name in the order given; the name passed in must stay as it was.
TEST_F(MediaLookupTest, DimensionsWithoutNameAreRefused) {
  struct Case {
    const char* what;
    int x;
    int y;
  };
  // 51 hundredths is 0.51 mm, just past the half-millimetre limit that
  // DimensionsWithinToleranceFindTheName meets with 50. The swapped letter size shows that width
  // and height are never exchanged to find a match.
  constexpr Case kCases[] = {
      {"custom size", 12345, 23456},
      {"letter turned to landscape", 27940, 21590},
      {"letter width more than half a millimetre off", 21590 + 51, 27940},
      {"A4 length more than half a millimetre short", 21000, 29700 - 51},
      {"zero", 0, 0},
      {"negative", -21590, 27940},
  };
  for (const Case& c : kCases) {
    // The name is seeded so that a refused lookup that still wrote to it would be caught.
    std::string name = "unchanged";
    EXPECT_FALSE(lookup_->SizeNameForDimensions(kFamily, name, c.x, c.y)) << c.what;
    EXPECT_EQ(name, "unchanged") << c.what;
  }
}

// Measured sizes up to half a millimetre off still find their paper.
TEST_F(MediaLookupTest, DimensionsWithinToleranceFindTheName) {
  struct Case {
    int x;
    int y;
    const char* keyword;
  };
  // An offset of 50 hundredths is exactly 0.5 mm, so the limit is inclusive. The A4 row is off on
  // both sides at once.
  constexpr Case kCases[] = {
      {21590 + 50, 27940, "na-letter"},
      {21590, 27940 - 50, "na-letter"},
      {21000 - 50, 29700 + 50, "iso-a4"},
  };
  for (const Case& c : kCases) {
    std::string name;
    ASSERT_TRUE(lookup_->SizeNameForDimensions(kFamily, name, c.x, c.y)) << c.x << "x" << c.y;
    EXPECT_EQ(name, c.keyword);
  }
}

TEST_F(MediaLookupTest, SelfDescribingKeywordCarriesItsSize) {
  int x = 0;
  int y = 0;
  // The keyword's own millimetres are used without any table row: 123.45 mm becomes 12345 and
  // 234.56 mm becomes 23456.
  ASSERT_TRUE(lookup_->DimensionsForSizeName(kFamily, "custom_cover_123.45x234.56mm", x, y));
  EXPECT_EQ(x, 12345);
  EXPECT_EQ(y, 23456);
  float width = 0;
  float height = 0;
  // The trailing 4x6in gives the inches directly, 4.0 by 6.0.
  ASSERT_TRUE(lookup_->InchesForSizeName(kFamily, "na_index-4x6_4x6in", width, height));
  EXPECT_FLOAT_EQ(width, 4.0f);
  EXPECT_FLOAT_EQ(height, 6.0f);
}

TEST_F(MediaLookupTest, UnknownKeywordsAreRefused) {
  // "Letter" is a page name, not a size keyword; keywords are matched exactly.
  for (const char* name : {"", "bogus", "custom", "other", "Letter", "NA-LETTER", "na_empty_0x0in",
                           "na_huge_99999999x5in"}) {
    // Outputs start at -1 to prove that a refused name leaves them untouched. The last two names
    // show that self-describing keywords with zero or oversized dimensions are refused too.
    int x = -1;
    int y = -1;
    EXPECT_FALSE(lookup_->DimensionsForSizeName(kFamily, name, x, y)) << name;
    EXPECT_EQ(x, -1) << name;
    EXPECT_EQ(y, -1) << name;
    float width = -1;
    float height = -1;
    EXPECT_FALSE(lookup_->InchesForSizeName(kFamily, name, width, height)) << name;
    EXPECT_EQ(width, -1) << name;
    EXPECT_EQ(height, -1) << name;
  }
}

TEST_F(MediaLookupTest, OtherFamiliesAreRefused) {
  // The family must match exactly. Other case, a trailing space, empty and "PWG" each fail in all
  // three lookups, and no output is written.
  for (const char* family : {"", "morrow-media", "Morrow-Media ", "PWG"}) {
    int x = -1;
    int y = -1;
    EXPECT_FALSE(lookup_->DimensionsForSizeName(family, "na-letter", x, y)) << family;
    EXPECT_EQ(x, -1);
    float width = -1;
    float height = -1;
    EXPECT_FALSE(lookup_->InchesForSizeName(family, "na-letter", width, height)) << family;
    EXPECT_EQ(width, -1);
    std::string name = "unchanged";
    EXPECT_FALSE(lookup_->SizeNameForDimensions(family, name, 21590, 27940)) << family;
    EXPECT_EQ(name, "unchanged");
  }
}

// PointsForPageName takes no family and accepts page names in either case, keywords and PWG names
// alike. Letter is 8.5 in × 72 = 612 by 11 × 72 = 792 points.
TEST_F(MediaLookupTest, PointsOfPageNames) {
  struct Case {
    const char* name;
    int width;
    int height;
  };
  // Points are truncated toward zero: A4 is 595.27 x 841.89 points.
  constexpr Case kCases[] = {
      {"Letter", 612, 792},   {"A4", 595, 841},     {"Legal", 612, 1008},
      {"Tabloid", 792, 1224}, {"A3", 841, 1190},    {"na_letter_8.5x11in", 612, 792},
      {"iso-a4", 595, 841},   {"letter", 612, 792}, {"a4", 595, 841},
  };
  for (const Case& c : kCases) {
    int width = 0;
    int height = 0;
    ASSERT_TRUE(lookup_->PointsForPageName(c.name, width, height)) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
  }
}

TEST_F(MediaLookupTest, UnknownPageNameIsRefused) {
  // "A4.Transverse" shows that a suffixed page name is not trimmed back to A4.
  for (const char* name : {"", "Foolscap Royal", "A4.Transverse"}) {
    int width = -1;
    int height = -1;
    EXPECT_FALSE(lookup_->PointsForPageName(name, width, height)) << name;
    EXPECT_EQ(width, -1) << name;
    EXPECT_EQ(height, -1) << name;
  }
}

}  // namespace
