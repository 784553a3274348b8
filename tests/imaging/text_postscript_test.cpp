// The text converter's page settings, PostScript strings and whole documents: structure,
// encoding detection, and a document far larger than memory would hold, streamed.
#include "host/imaging/text_postscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>

namespace {

using imaging::Parameters;
using imaging::text::ConvertText;
using imaging::text::PostScriptString;
using imaging::text::TextPage;
using imaging::text::TextPageSettings;

// The default settings must plan without an error, which the EXPECT checks before the page is
// used.
TextPage LetterPage() {
  TextPage page;
  EXPECT_EQ("", PlanTextPage(TextPageSettings{}, page));
  return page;
}

TEST(TextPageTest, TheLayoutMapSetsThePageAndBadValuesAreRefused) {
  const ImagingParameter items[] = {
      {"BottomMarginInches", " 1.00"},
      {"FontName", "Times-Roman"},
      {"FontSize", "12.00"},
      {"LeftMarginInches", " 1.00"},
      {"Orientation", "2"},
      {"PaperHeightInches", "11.69"},
      {"PaperWidthInches", " 8.27"},
      {"RightMarginInches", " 0.50"},
      {"TopMarginInches", " 0.50"},
  };
  const ImagingParameterList list{items, std::size(items)};
  TextPageSettings settings;
  // Settings are read first, then planned. Either step returns an error text, which is empty on
  // success.
  ASSERT_EQ("", ReadTextPageSettings(Parameters(&list), settings));
  TextPage page;
  ASSERT_EQ("", PlanTextPage(settings, page));
  // A4 turned: the page as read is 841.68 wide and 595.44 high.
  EXPECT_TRUE(page.landscape);
  // Orientation 2 turns the page: its width is the paper height, 11.69 x 72, and paperWidth keeps
  // 8.27 x 72.
  EXPECT_NEAR(841.68, page.width, 1e-9);
  EXPECT_NEAR(595.44, page.paperWidth, 1e-9);
  EXPECT_NEAR(72, page.left, 1e-9);
  // The top margin is 36 points. 9.6 is 0.8 of the 12-point size, and the leading of 14.4 is 1.2
  // of it.
  EXPECT_NEAR(595.44 - 36 - 9.6, page.firstBaseline, 1e-9);
  EXPECT_NEAR(14.4, page.leading, 1e-9);
  // (841.68 - 72 - 36) points of 12-point text; (595.44 - 108 - 12) / 14.4 + 1 lines.
  EXPECT_EQ(61140, page.rules.lineWidth);
  EXPECT_EQ(34, page.rules.linesPerPage);
  EXPECT_FALSE(page.rules.font.monospaced);

  // The defaults: Letter, half-inch margins, 10-point Courier: 60 lines of 90 columns.
  const TextPage letter = LetterPage();
  EXPECT_FALSE(letter.landscape);
  // Letter: (792 - 72 - 10) / 12 + 1, about 60.2, gives 60 lines. (612 - 72) / 10 x 1000 = 54000
  // units gives 90 Courier columns.
  EXPECT_EQ(60, letter.rules.linesPerPage);
  EXPECT_EQ(90 * 600, letter.rules.lineWidth);

  struct Refused {
    ImagingParameter item;
    std::string message;
  };
  const Refused refused[] = {
      {{"PaperWidthInches", "wide"}, "The text page's PaperWidthInches is not a number: \"wide\""},
      {{"Orientation", "x"}, "The text page's Orientation is not a number: \"x\""},
      {{"Orientation", "3"}, "The text page's Orientation is not 0, 1 or 2: 3"},
      {{"PaperHeightInches", " 0.00"}, "The text page's paper size is not valid: 8.5 x 0 inches"},
      {{"LeftMarginInches", "-1.00"}, "The text page's margins cannot be negative"},
      {{"FontSize", " 0.00"}, "The text page's font size is not valid: 0 points"},
      {{"FontName", "Comic"}, "The text font \"Comic\" is not a resident font"},
      {{"TopMarginInches", "10.40"},
       "The text page's margins leave no room for a line of 10-point text"},
  };
  // Each item is given alone, so every other setting keeps its default; that is why the zero
  // height reports a width of 8.5. Planning runs only when reading succeeded. A top margin of
  // 10.40 inches is 748.8 points, which leaves 792 - 748.8 - 36 = 7.2 points, less than one
  // 10-point line.
  for (const Refused& row : refused) {
    const ImagingParameterList one{&row.item, 1};
    TextPageSettings read;
    TextPage planned;
    std::string error = ReadTextPageSettings(Parameters(&one), read);
    if (error.empty()) error = PlanTextPage(read, planned);
    EXPECT_EQ(row.message, error) << row.item.name;
  }
}

TEST(TextPostScriptTest, StringsAreEscapedAndLongOnesContinuedOnTheNextLine) {
  EXPECT_EQ("(a\\(b\\)c\\\\)", PostScriptString("a(b)c\\"));
  // Non-ASCII and control bytes become three-digit octal: 0x80 is \200, newline \012 and NUL \000,
  // while space and "~" stay. The length of 6 keeps the NUL in the string.
  EXPECT_EQ("(\\200\\374\\012\\000 ~)", PostScriptString(std::string("\x80\xFC\n\0 ~", 6)));
  const std::string longText = PostScriptString(std::string(500, 'x'));
  std::istringstream lines(longText);
  std::string joined;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 255u);
    // A backslash at the end of a line continues the string.
    if (!line.empty() && line.back() == '\\') line.pop_back();
    joined += line;
  }
  EXPECT_EQ("(" + std::string(500, 'x') + ")", joined);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // Resumes one character past each match, so overlapping matches all count.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

TEST(TextPostScriptTest, TheDocumentHasItsStructureAndOneSectionPerPage) {
  std::istringstream in("first page\fsecond (page)\fthird");
  std::ostringstream out;
  const TextPage page = LetterPage();
  // ConvertText reads text with form feeds and writes PostScript, returning the pages written and
  // what it detected.
  const imaging::text::TextConversion done = ConvertText(in, out, page);
  const std::string ps = out.str();
  EXPECT_EQ(3, done.pages);
  EXPECT_EQ(0u, ps.find("%!PS-Adobe-3.0\n"));
  // Each part is searched for after the previous match, so the list checks order and not just
  // presence. The page count is written "(atend)" in the header and given in the trailer. "36.00
  // 748.00" is Letter's left margin and first baseline, 792 - 36 - 8.
  const char* inOrder[] = {"%%Pages: (atend)\n",
                           "%%BoundingBox: 0 0 612 792\n",
                           "%%EndComments\n",
                           "%%BeginProlog\n",
                           "%%EndProlog\n",
                           "%%BeginSetup\n",
                           "/TessalyTextFont /Courier TessalyReEncode\n",
                           "%%EndSetup\n",
                           "%%Page: 1 1\n",
                           "(first page) 36.00 748.00 T\n",
                           "%%Page: 2 2\n",
                           "(second \\(page\\)) 36.00 748.00 T\n",
                           "%%Page: 3 3\n",
                           "%%Trailer\n%%Pages: 3\n%%EOF\n"};
  std::size_t at = 0;
  for (const char* part : inOrder) {
    const std::size_t found = ps.find(part, at);
    ASSERT_NE(std::string::npos, found) << part << " after offset " << at << "\n" << ps;
    at = found;
  }
  // The file must end with "%%EOF\n", 6 bytes, with nothing after it.
  EXPECT_EQ(ps.size(), ps.rfind("%%EOF\n") + 6);
  EXPECT_EQ(3u, Count(ps, "%%Page: "));
  EXPECT_EQ(3u, Count(ps, "\nshowpage\n"));
  EXPECT_EQ(3u, Count(ps, "/TessalyPageSave save def"));
  // The encoding names the euro at 0x80 and the Latin-1 letters at their own codes.
  EXPECT_NE(std::string::npos, ps.find("\n/Euro /.notdef /quotesinglbase /florin"));
  EXPECT_NE(std::string::npos, ps.find("/udieresis /yacute /thorn /ydieresis\n] putinterval"));
}

TEST(TextPostScriptTest, AFileThatIsNotUtf8ThroughoutIsReadAsASingleByteFile) {
  const TextPage page = LetterPage();
  struct Case {
    const char* what;
    std::string text;
    bool utf8;
    std::string line;
  };
  // The stray byte far beyond the first piece read still decides how the whole file is read.
  const std::string filler(200000, '\n');
  // The first two cases write the same bytes, since UTF-8 and Latin-1 spell the same characters
  // here. In the third, one late byte makes the whole file single-byte, so each earlier two-byte
  // letter prints as two characters. Nothing counts as replaced, since every single byte has a
  // mapping.
  const Case cases[] = {
      {"UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e, 10 \xE2\x82\xAC",
       true, "(Gr\\374\\337e, 10 \\200)"},
      {"Latin-1",
       "Gr\xFC\xDF"
       "e, 10 \x80",
       false, "(Gr\\374\\337e, 10 \\200)"},
      {"UTF-8 up to a late Latin-1 byte", "\xC3\xA9t\xC3\xA9" + filler + "\xE9", false,
       "(\\303\\251t\\303\\251)"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    std::ostringstream out;
    const imaging::text::TextConversion done = ConvertText(in, out, page);
    EXPECT_EQ(c.utf8, done.utf8) << c.what;
    EXPECT_EQ(0, done.replaced) << c.what;
    EXPECT_NE(std::string::npos, out.str().find(c.line + " 36.00 748.00 T\n")) << c.what;
  }
}

// A text of `lines` numbered lines, made as it is read: nothing of it is ever held whole.
class GeneratedText : public std::streambuf {
 public:
  explicit GeneratedText(long lines) : lines_(lines) {}

 protected:
  // Each call makes the next line in line_ and exposes it as the get area. After lines_ lines it
  // reports the end of the input.
  int_type underflow() override {
    if (next_ >= lines_) return traits_type::eof();
    line_ = "line " + std::to_string(++next_) + " of the generated text\tend\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                   std::ios_base::openmode) override {
    // Only the rewind to the start that the conversion's second reading needs.
    if (offset != 0 || direction != std::ios_base::beg) return pos_type(off_type(-1));
    next_ = 0;
    setg(nullptr, nullptr, nullptr);
    return pos_type(0);
  }
  // Seeking to a position is turned into the same rewind-only offset seek.
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
    return seekoff(off_type(position), std::ios_base::beg, mode);
  }

 private:
  long lines_;
  long next_ = 0;
  std::string line_;
};

// Counts what the conversion writes, line by line, without keeping it.
class PageCounter : public std::streambuf {
 public:
  long pages = 0;
  long textLines = 0;
  long bytes = 0;
  std::string last;

 protected:
  // No put area is ever set, so every character written arrives here one at a time. Only the first
  // 64 characters of a line are kept, enough for the prefix checks and "%%EOF".
  int_type overflow(int_type c) override {
    // An end-of-file argument is a flush request, and returning not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    ++bytes;
    if (c != '\n') {
      if (line_.size() < 64) line_ += static_cast<char>(c);
      return c;
    }
    if (line_.rfind("%%Page: ", 0) == 0) ++pages;
    if (line_.rfind("(line ", 0) == 0) ++textLines;
    // `last` is set only when a line ends with a newline, so "%%EOF" is last only if the output
    // ends in one.
    last = line_;
    line_.clear();
    return c;
  }

 private:
  std::string line_;
};

TEST(TextPostScriptTest, AVeryLongTextIsConvertedAsAStream) {
  // 60 lines a page; about 4.5 MB of text, made and consumed a line at a time.
  const long lines = 120007;
  GeneratedText text(lines);
  std::istream in(&text);
  PageCounter counter;
  std::ostream out(&counter);
  // Nothing keeps the text or the PostScript whole. The input is made a line at a time and the
  // output counted a line at a time, and the rewind above lets the conversion read the input
  // twice.
  const imaging::text::TextConversion done = ConvertText(in, out, LetterPage());
  EXPECT_TRUE(done.utf8);
  // 120007 lines are 2000 full pages and 7 lines more, so (120007 + 59) / 60 = 2001 pages.
  EXPECT_EQ((lines + 59) / 60, done.pages);
  EXPECT_EQ(done.pages, counter.pages);
  // Each generated line fits the 90 columns, so each prints as one line whose string starts "(line
  // ".
  EXPECT_EQ(lines, counter.textLines);
  EXPECT_EQ("%%EOF", counter.last);
}

}  // namespace
