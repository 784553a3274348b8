// Reading typed page texts and merging exception ranges, as values: no host involved.
#include "specialpages/page_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plugin::special::FormatPageRange;
using plugin::special::MergePageRanges;
using plugin::special::NormalisePageText;
using plugin::special::PageRange;
using plugin::special::PageTextError;
using plugin::special::ParsePageRanges;
using plugin::special::ParsePages;
using plugin::special::ReadPageRange;

// Errors are compared by name so a mismatch prints readable text; "?" covers a value outside the
// listed ones.
const char* Name(PageTextError error) {
  switch (error) {
    case PageTextError::kNone: return "none";
    case PageTextError::kMinimumPage: return "minimum page";
    case PageTextError::kInvalidRange: return "invalid range";
    case PageTextError::kPageNumber: return "page number";
    case PageTextError::kLimit: return "limit";
  }
  return "?";
}

// Blanks between two digits become a comma ("1   2" gives "1,2"); blanks beside a dash or comma or
// at the ends go; letters go ("x 12" gives "12"); a leading dash goes ("- 5" gives "5"); a tab
// after a comma stays.
TEST(PageTextTest, BlanksBetweenDigitsSeparateAndOtherBlanksGo) {
  const std::pair<const char*, const char*> cases[] = {
      {"  3 5,7-9", "3,5,7-9"},
      {"3 - 5", "3-5"},
      {"3  ,  5", "3,5"},
      {"x 12", "12"},
      {"4 ", "4"},
      {"", ""},
      {"abc", ""},
      {"1   2", "1,2"},
      {"- 5", "5"},
      {"7,\t8", "7,\t8"},
  };
  for (const auto& [typed, normalised] : cases)
    EXPECT_EQ(normalised, NormalisePageText(typed)) << '"' << typed << '"';
}

// Ranges expand to every page, duplicates and typed order kept; "2-4-6" reads as 2-4; 65000 is the
// largest page, 65001 is refused; an open end such as "4-" counts as page 0 and fails the minimum;
// pages stored before a refusal stay, so "1,5-3" leaves {1}.
TEST(PageTextTest, InsertPagesAreEveryPageInTheOrderTyped) {
  struct Case {
    const char* text;
    PageTextError error;
    std::vector<long> pages;  // what was stored, also before a refusal
  };
  const Case cases[] = {
      {"  3 5,7-9", PageTextError::kNone, {3, 5, 7, 8, 9}},
      {"3 - 5", PageTextError::kNone, {3, 4, 5}},
      {"2-4-6", PageTextError::kNone, {2, 3, 4}},
      {"9,2,2", PageTextError::kNone, {9, 2, 2}},
      {"a3b5", PageTextError::kNone, {3, 5}},
      {"65000", PageTextError::kNone, {65000}},
      {"", PageTextError::kNone, {}},
      {"5-3", PageTextError::kInvalidRange, {}},
      {"1,5-3", PageTextError::kInvalidRange, {1}},
      {"0", PageTextError::kMinimumPage, {}},
      {"4-", PageTextError::kMinimumPage, {}},
      {"0-3", PageTextError::kMinimumPage, {}},
      {"65001", PageTextError::kPageNumber, {}},
      {"3-65001", PageTextError::kPageNumber, {}},
      // Twelve characters in one token, even when the numbers are small.
      {"000000000001", PageTextError::kPageNumber, {}},
      {"00000000001", PageTextError::kNone, {1}},
      // Numbers past what an int holds are too large, never wrapped to a small page.
      {"4294967297", PageTextError::kPageNumber, {}},
      {"99999999999", PageTextError::kPageNumber, {}},
      {"1-4294967297", PageTextError::kPageNumber, {}},
  };
  for (const Case& c : cases) {
    std::vector<long> pages;
    EXPECT_STREQ(Name(c.error), Name(ParsePages(c.text, 250, pages))) << '"' << c.text << '"';
    EXPECT_EQ(c.pages, pages) << '"' << c.text << '"';
  }
}

// Inserts count pages: "1-200, 300-350" is 200 + 51 = 251 pages, one over 250. Exceptions count
// tokens, so "1-65000" is a single range and passes.
TEST(PageTextTest, TheLimitCountsPagesForInsertsAndTokensForExceptions) {
  std::vector<long> pages;
  EXPECT_EQ(PageTextError::kNone, ParsePages("1-250", 250, pages));
  EXPECT_EQ(250u, pages.size());
  EXPECT_EQ(PageTextError::kLimit, ParsePages("1-251", 250, pages));
  EXPECT_EQ(PageTextError::kLimit, ParsePages("1-65000", 250, pages));
  EXPECT_EQ(PageTextError::kLimit, ParsePages("1-200, 300-350", 250, pages));

  std::string tokens;
  // Builds 250 tokens, "2," to "500,"; appending "999" makes the 251st.
  for (int page = 1; page <= 250; ++page) tokens += std::to_string(page * 2) + ",";
  std::vector<PageRange> ranges;
  EXPECT_EQ(PageTextError::kNone, ParsePageRanges(tokens, 250, ranges));
  EXPECT_EQ(250u, ranges.size());
  EXPECT_EQ(PageTextError::kLimit, ParsePageRanges(tokens + "999", 250, ranges));
  EXPECT_EQ(PageTextError::kNone, ParsePageRanges("1-65000", 250, ranges));
}

// Each token is one range; "4-4" prints as "4", and "1-251" passes because exceptions count
// tokens, not pages.
TEST(PageTextTest, ExceptionRangesAreOneRangeAToken) {
  struct Case {
    const char* text;
    PageTextError error;
    std::vector<std::string> ranges;
  };
  const Case cases[] = {
      {"3 5,7-9", PageTextError::kNone, {"3", "5", "7-9"}},
      {"3 - 5", PageTextError::kNone, {"3-5"}},
      {"2-4-6", PageTextError::kNone, {"2-4"}},
      {"4-4", PageTextError::kNone, {"4"}},
      {"9, 1-3, 4-6", PageTextError::kNone, {"9", "1-3", "4-6"}},
      {"8-2", PageTextError::kInvalidRange, {}},
      {"5-", PageTextError::kMinimumPage, {}},
      {"1-251", PageTextError::kNone, {"1-251"}},
      {"4294967297", PageTextError::kPageNumber, {}},
  };
  for (const Case& c : cases) {
    std::vector<PageRange> ranges;
    EXPECT_STREQ(Name(c.error), Name(ParsePageRanges(c.text, 250, ranges))) << c.text;
    std::vector<std::string> texts;
    for (const PageRange& range : ranges) texts.push_back(FormatPageRange(range));
    EXPECT_EQ(c.ranges, texts) << c.text;
  }
}

TEST(PageRangeMergeTest, OverlappingAndAdjacentRangesJoinInPageOrder) {
  struct Case {
    std::vector<PageRange> typed;
    std::vector<PageRange> merged;
    bool joined;
  };
  // Ranges are sorted and joined when they overlap or touch (3 then 4); joined is true only when
  // two ranges became one, even a duplicate {5,5}; sorting {9,9},{3,3} alone leaves joined false.
  const Case cases[] = {
      {{{9, 9}, {1, 3}, {4, 6}}, {{1, 6}, {9, 9}}, true},
      {{{7, 7}, {1, 3}, {4, 6}}, {{1, 7}}, true},
      {{{1, 3}, {4, 6}, {5, 5}}, {{1, 6}}, true},
      {{{5, 5}, {5, 5}}, {{5, 5}}, true},
      {{{2, 10}, {3, 4}}, {{2, 10}}, true},
      {{{9, 9}, {3, 3}}, {{3, 3}, {9, 9}}, false},
      {{{1, 2}, {4, 5}}, {{1, 2}, {4, 5}}, false},
      {{}, {}, false},
  };
  for (const Case& c : cases) {
    // joined starts opposite to the expected value, so each case shows MergePageRanges writing it
    // rather than leaving it.
    bool joined = !c.joined;
    EXPECT_EQ(c.merged, MergePageRanges(c.typed, joined));
    EXPECT_EQ(c.joined, joined);
  }
}

TEST(PageRangeMergeTest, RecordTextsReadBackAsTheirRange) {
  const std::pair<const char*, PageRange> cases[] = {
      {"5", {5, 5}}, {"3-7", {3, 7}},  {"2-4-6", {2, 4}},
      {"", {0, 0}},  {"12-", {12, 0}}, {"99999999999999", {65001, 65001}},
  };
  // Stored texts read back without errors: empty gives {0,0}, an open end "12-" gives {12,0}, a
  // number too long gives {65001,65001}, and "2-4-6" stops at {2,4}.
  for (const auto& [text, range] : cases) EXPECT_EQ(range, ReadPageRange(text)) << text;
}

}  // namespace
