// Laying plain text out in lines and pages: tabs, form feeds, line ends of every convention,
// wrapping of long lines, and a visible replacement for characters the fonts cannot show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/imaging/text_glyphs.h"

namespace imaging::text {

// A stretch of a line drawn from one position: `x` in 1/1000 em from the left margin, `bytes`
// in the re-encoded font.
struct TextRun {
  long x = 0;
  std::string bytes;
  bool operator==(const TextRun&) const = default;
};

// Where the laid-out pages go, one call at a time.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void BeginPage() = 0;
  // Line number `line` of the page (0 is the top line); `runs` is never empty.
  virtual void Line(int line, const std::vector<TextRun>& runs) = 0;
  virtual void EndPage() = 0;
};

struct LayoutRules {
  FontMetrics font;
  long lineWidth = 0;  // room across the page, in 1/1000 em
  int linesPerPage = 1;
};

// Tab stops fall every this many columns, a column being the width of the digit 0 (the width of
// every glyph in a monospaced font).
constexpr int kTabColumns = 8;

// The character that stands for one the fonts cannot show.
constexpr unsigned char kReplacementCode = '?';

// Lays characters out as they arrive; memory stays bounded by one line whatever the text.
//
// A line ends at LF, CR or CR LF. A tab moves to the next stop; one that would pass the right
// edge ends the line instead. A line too long for the page wraps after its last blank, or where
// it reaches the edge when it has no blank to break at. A form feed ends the page; a page holding
// nothing but a form feed is a blank page. Blank lines at the end of a page or of the text print
// nothing, so they never start a page of their own. Text without a final line end keeps its last
// line. A text without a single line still gives one (blank) page.
class TextLayout {
 public:
  TextLayout(const LayoutRules& rules, PageSink& sink);

  void Add(std::u32string_view characters);
  void Finish();

  long pages() const { return pages_; }
  // How many characters printed as the replacement.
  long replaced() const { return replaced_; }

 private:
  struct Item {
    unsigned char code;  // 0 for a tab
    long x;
    long width;
  };

  void AddCharacter(char32_t character);
  void AddCombiningMark(char32_t mark);
  void AddGlyph(unsigned char code);
  void AddTab();
  void Wrap();
  void EndLine();
  void EmitLine(const std::vector<Item>& items);
  int NextLine();
  void FormFeed();
  void BeginPage();
  void EndPage();

  LayoutRules rules_;
  PageSink& sink_;
  long tabWidth_;
  std::vector<Item> items_;  // the line being built
  long x_ = 0;
  bool afterCarriageReturn_ = false;
  long pendingBlankLines_ = 0;
  bool pageOpen_ = false;
  int line_ = 0;
  long pages_ = 0;
  long replaced_ = 0;
  std::vector<TextRun> runs_;  // reused for every line
};

}  // namespace imaging::text
