// The text converter's layout rules: line ends, tabs, wrapping, form feeds, page breaks and the
// replacement of characters the fonts cannot show, seen through a sink that records the pages.
#include "host/imaging/text_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using imaging::text::FontMetrics;
using imaging::text::LayoutRules;
using imaging::text::PageSink;
using imaging::text::ProportionalFace;
using imaging::text::TextLayout;
using imaging::text::TextRun;

// Records pages as "[line:x=bytes,x=bytes|line:...]", one bracket pair a page; bytes above
// ASCII as <hex>.
class RecordingSink : public PageSink {
 public:
  // Protocol errors are written into the record, so a begin, line or end call out of order makes
  // the string comparison fail.
  void BeginPage() override {
    if (open_) record_ += "(page begun twice)";
    open_ = true;
    record_ += '[';
    firstLine_ = true;
  }
  // `line` is the line's index on its page, and each run's x is its start in font units. Courier
  // is 600 units a column, so 4800 is column 8.
  void Line(int line, const std::vector<TextRun>& runs) override {
    if (!open_) record_ += "(line outside a page)";
    record_ += (firstLine_ ? "" : "|") + std::to_string(line) + ":";
    firstLine_ = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      record_ += (i ? "," : "") + std::to_string(runs[i].x) + "=";
      for (char byte : runs[i].bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
          record_ += byte;
        } else {
          // "<XX>" and its terminator need 5 bytes.
          char hex[8];
          std::snprintf(hex, sizeof hex, "<%02X>", code);
          record_ += hex;
        }
      }
    }
  }
  void EndPage() override {
    if (!open_) record_ += "(page ended twice)";
    open_ = false;
    record_ += ']';
  }
  const std::string& record() const { return record_; }

 private:
  std::string record_;
  bool open_ = false;
  // True until the first line of the current page is recorded, so the "|" separator goes only
  // between lines.
  bool firstLine_ = true;
};

// Courier, 20 columns (600 units each) across and 3 lines down unless a case says otherwise.
LayoutRules Rules(long columns = 20, int lines = 3) {
  // A width of 20 columns is 20 x 600 = 12000 units.
  return LayoutRules{FontMetrics{}, columns * 600, lines};
}

struct Laid {
  std::string pages;
  long pageCount;
  long replaced;
};

Laid Lay(std::u32string_view text, const LayoutRules& rules = Rules()) {
  RecordingSink sink;
  TextLayout layout(rules, sink);
  // Fed in two pieces, so that nothing depends on where a piece ends (CR LF across them).
  layout.Add(text.substr(0, text.size() / 2));
  // The second piece starts at size / 2. For "a\r\nb", of length 4, the pieces are "a\r" and
  // "\nb", so the CR LF pair spans them.
  layout.Add(text.substr(text.size() / 2));
  // Finish flushes the pending line and closes the last page before the record is read.
  layout.Finish();
  return {sink.record(), layout.pages(), layout.replaced()};
}

struct Case {
  const char* what;
  std::u32string text;
  std::string pages;
};

void ExpectPages(const std::vector<Case>& cases, const LayoutRules& rules = Rules()) {
  for (const Case& c : cases) {
    const Laid laid = Lay(c.text, rules);
    EXPECT_EQ(c.pages, laid.pages) << c.what;
    // The page count is checked against the number of "[" in the expected record, so empty pages
    // "[]" count as pages.
    EXPECT_EQ(static_cast<long>(std::count(c.pages.begin(), c.pages.end(), '[')), laid.pageCount)
        << c.what;
  }
}

TEST(TextLayoutTest, EveryLineEndConventionEndsALineAndTheLastLineNeedsNone) {
  ExpectPages({
      {"LF", U"ab\ncd\n", "[0:0=ab|1:0=cd]"},
      {"CR LF", U"ab\r\ncd\r\n", "[0:0=ab|1:0=cd]"},
      {"CR", U"ab\rcd\r", "[0:0=ab|1:0=cd]"},
      {"no final line end", U"ab\ncd", "[0:0=ab|1:0=cd]"},
      {"CR LF split across pieces", U"a\r\nb", "[0:0=a|1:0=b]"},
      {"blank lines of each kind", U"a\r\n\r\rb\n\nc", "[0:0=a][0:0=b|2:0=c]"},
      {"LF CR is two line ends", U"a\n\rb", "[0:0=a|2:0=b]"},
  });
}

// Stops fall every 8 columns, that is every 4800 units, and text after a tab starts a new run at
// the stop. In the last case, 17 columns plus a tab reach column 24, past the 20-column edge, so x
// goes to the next line.
TEST(TextLayoutTest, TabsMoveToTheNextStopEveryEightColumns) {
  ExpectPages({
      {"from the margin", U"\tx", "[0:4800=x]"},
      {"from inside a stop", U"abc\tx", "[0:0=abc,4800=x]"},
      {"from a stop", U"12345678\tx", "[0:0=12345678,9600=x]"},
      {"two tabs", U"\t\tx", "[0:9600=x]"},
      {"one past the edge ends the line", U"12345678901234567\tx", "[0:0=12345678901234567|1:0=x]"},
  });
}

// The first line of "after a blank" is exactly 20 columns, its trailing blank included. Four
// spaces and 16 x's also fill 20 columns. A tab is a break point like a blank.
TEST(TextLayoutTest, LongLinesWrapAfterTheirLastBlankOrAtTheEdge) {
  ExpectPages({
      {"after a blank", U"aaaa bbbb cccc dddd eeee", "[0:0=aaaa bbbb cccc dddd |1:0=eeee]"},
      {"a word longer than the line", U"xxxxxxxxxxxxxxxxxxxxxxxxx",
       "[0:0=xxxxxxxxxxxxxxxxxxxx|1:0=xxxxx]"},
      // A break inside the indentation would print an empty line: the word is cut instead.
      {"indented long word", U"    xxxxxxxxxxxxxxxxxxxx", "[0:0=    xxxxxxxxxxxxxxxx|1:0=xxxx]"},
      {"after a tab", U"ab\tcdefghijklmnop", "[0:0=ab|1:0=cdefghijklmnop]"},
      {"twice", U"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       "[0:0=xxxxxxxxxxxxxxxxxxxx|1:0=xxxxxxxxxxxxxxxxxxxx|2:0=xx]"},
      {"exactly full", U"xxxxxxxxxxxxxxxxxxxx\ny", "[0:0=xxxxxxxxxxxxxxxxxxxx|1:0=y]"},
  });
}

TEST(TextLayoutTest, ProportionalFontsWrapByTheirGlyphWidths) {
  // Helvetica: "i" is 222 units and "W" 944; 2000 units hold nine i's.
  const LayoutRules helvetica{FontMetrics{false, ProportionalFace::kHelvetica}, 2000, 3};
  // Nine i's take 9 x 222 = 1998 units, within 2000, so the tenth wraps. "WW" is 1888, and one
  // more i would make 2110. The tab stop in "W\ti" lies beyond 2000, so the tab ends the line.
  ExpectPages({{"narrow glyphs", U"iiiiiiiiii", "[0:0=iiiiiiiii|1:0=i]"},
               {"wide glyphs", U"WWi", "[0:0=WW|1:0=i]"},
               {"a tab stop past the edge", U"W\ti", "[0:0=W|1:0=i]"}},
              helvetica);
  const LayoutRules wide{FontMetrics{false, ProportionalFace::kHelvetica}, 10000, 3};
  // 4448 is 8 x 556, eight widths of this face's "0", just as Times-Roman's stop below is 8 x 500.
  ExpectPages({{"tab stop", U"W\ti", "[0:0=W,4448=i]"}}, wide);
  // Times-Roman's "W" is 944 wide too, but its "0" (500) sets narrower tab stops.
  const LayoutRules times{FontMetrics{false, ProportionalFace::kTimesRoman}, 10000, 3};
  ExpectPages({{"tab stop", U"W\ti", "[0:0=W,4000=i]"}}, times);
}

TEST(TextLayoutTest, FormFeedsAndFullPagesStartNewPages) {
  ExpectPages({
      {"form feed", U"a\fb", "[0:0=a][0:0=b]"},
      {"form feed at the end", U"a\n\f", "[0:0=a]"},
      {"two form feeds", U"a\f\fb", "[0:0=a][][0:0=b]"},
      {"only a form feed", U"\f", "[]"},
      {"form feed after a full page", U"1\n2\n3\n\f4", "[0:0=1|1:0=2|2:0=3][0:0=4]"},
      {"page full", U"1\n2\n3\n4\n", "[0:0=1|1:0=2|2:0=3][0:0=4]"},
      {"trailing blank lines", U"1\n2\n3\n\n\n\n", "[0:0=1|1:0=2|2:0=3]"},
      {"blank lines before a form feed", U"1\n\n\n\n\fb", "[0:0=1][0:0=b]"},
      {"blank lines carried over", U"1\n2\n3\n\n4", "[0:0=1|1:0=2|2:0=3][1:0=4]"},
      {"empty text", U"", "[]"},
      {"only blank lines", U"\n  \n", "[]"},
  });
}

TEST(TextLayoutTest, CharactersTheFontsCannotShowPrintAsTheReplacementAndAreCounted) {
  struct Row {
    const char* what;
    std::u32string text;
    std::string pages;
    long replaced;
  };
  // Shown characters print as single bytes: the Latin-1 letters at their own codes, and the euro
  // and the typographic extras in the 0x80 to 0x9F range. Anything else prints as "?" and adds to
  // the count. A letter followed by a combining mark is composed into one byte, and a U+FFFD from
  // the decoder counts as replaced.
  const Row rows[] = {
      {"Latin-1 letters and the euro", U"Gr\u00FC\u00DFe \u20AC", "[0:0=Gr<FC><DF>e <80>]", 0},
      {"Latin-9 and typographic extras", U"\u0152\u0161\u201C\u2014\u2026",
       "[0:0=<8C><9A><93><97><85>]", 0},
      {"outside the set", U"a\u65E5\u672Cb\U0001F600", "[0:0=a??b?]", 3},
      {"control characters", U"a\u0001\u0085\u007Fb", "[0:0=a???b]", 3},
      {"decomposed letters are composed", U"e\u0301A\u0308", "[0:0=<E9><C4>]", 0},
      {"a mark with nothing to join", U"\u0301x\u0327", "[0:0=?x?]", 2},
      {"a malformed sequence", U"a\uFFFDb", "[0:0=a?b]", 1},
  };
  for (const Row& row : rows) {
    const Laid laid = Lay(row.text);
    EXPECT_EQ(row.pages, laid.pages) << row.what;
    EXPECT_EQ(row.replaced, laid.replaced) << row.what;
  }
}

}  // namespace
