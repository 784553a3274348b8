// N-up and booklet end to end through `tessaly print`: the imposed job runs in Ghostscript with
// the expected sheets, each holding the expected pages in reading order; a document without
// pages fails with one line and no job; memory does not grow with the document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

// The job carries its PostScript between this language switch and the last trailer. Print keeps
// only what lies between them, so Ghostscript gets plain PostScript.
const std::string kLanguageSwitch = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";

// A DSC document whose page N shows "PN" in large letters, and sets its own paper as
// applications do.
std::string NumberedDocument(int pages) {
  // The header declares a 612 by 792 bounding box, but every page requests 595 by 842 through
  // setpagedevice. Each imposed page therefore brings its own device change into the layout.
  std::string text =
      "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages) +
      "\n%%BoundingBox: 0 0 612 792\n%%EndComments\n%%BeginProlog\n"
      "/Number { /Helvetica findfont 150 scalefont setfont 150 300 moveto show } bind def\n"
      "%%EndProlog\n%%BeginSetup\n%%EndSetup\n";
  for (int n = 1; n <= pages; ++n) {
    const std::string number = std::to_string(n);
    // Page 10, for example, shows "P10", which is the label Sheets reads back.
    text += "%%Page: " + number + " " + number + "\n<< /PageSize [595 842] >> setpagedevice\n(P" +
            number + ") Number\nshowpage\n";
  }
  return text + "%%Trailer\n%%EOF\n";
}

class ImpositionPrintTest : public ::testing::Test {
 protected:
  // Prints `input` with `options`; returns the job's PostScript, empty when no job was made.
  std::string Print(const std::string& input, const std::string& options, int* status = nullptr,
                    std::string* output = nullptr) {
    // Removing the previous job first means the existence check below tells whether this run made
    // one.
    unlink(Job().c_str());
    std::string said;
    const int exit =
        RunCommand(BuildPath("tessaly") + " print --log " + dir_.File("log") + " --queue " +
                       dir_.File("q") + " --output " + Job() + " " + options + " " + input,
                   &said);
    if (status) *status = exit;
    if (output) *output = said;
    // Without a status pointer the caller expects success, and a failure prints the log. With one,
    // the caller judges the exit code itself.
    if (!status) {
      EXPECT_EQ(0, exit) << options << "\n" << said << ReadFile(dir_.File("log"));
    }
    // A run that made no job yields an empty string, which the refusal test compares against.
    if (access(Job().c_str(), F_OK) != 0) return {};
    const std::string job = ReadFile(Job());
    // The first language switch and the last trailer are used. The kept length is the distance
    // between them minus the switch's own size.
    const std::size_t start = job.find(kLanguageSwitch);
    const std::size_t end = job.rfind(kTrailer);
    EXPECT_NE(std::string::npos, start);
    EXPECT_NE(std::string::npos, end);
    // If end came before start, the length would wrap around as an unsigned value, so that case
    // returns empty instead.
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return job.substr(start + kLanguageSwitch.size(), end - start - kLanguageSwitch.size());
  }

  std::string Job() const { return dir_.File("job.prn"); }

  // The labels on each sheet Ghostscript prints, in reading order: across then down on a sheet
  // read upright, up the sheet (the reader's left to right) on a sheet read turned.
  std::vector<std::vector<std::string>> Sheets(const std::string& postScript, bool turned) {
    // The nullpage run only proves the PostScript runs without error. The txtwrite run then writes
    // the text spans, with their bounding boxes, as XML.
    WriteFile(dir_.File("body.ps"), postScript);
    std::string said;
    EXPECT_EQ(
        0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + dir_.File("body.ps"),
                      &said))
        << said;
    EXPECT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -dTextFormat=0 "
                            "-sOutputFile=" +
                                dir_.File("text.xml") + " " + dir_.File("body.ps"),
                            &said))
        << said;
    struct Label {
      double x, y;
      std::string text;
    };
    std::vector<std::vector<Label>> pages;
    std::istringstream lines(ReadFile(dir_.File("text.xml")));
    // The first two bbox numbers of a span are its position. The characters found on later lines
    // are appended to the newest label on the current page.
    const std::regex span(R"re(<span bbox="(\S+) (\S+) \S+ \S+")re");
    const std::regex character(R"re(c="([^"]*)")re");
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
      // Each page element starts a new sheet, and labels seen before any page are dropped.
      if (line.starts_with("<page")) pages.emplace_back();
      if (std::regex_search(line, match, span) && !pages.empty())
        pages.back().push_back({std::stod(match[1]), std::stod(match[2]), ""});
      if (std::regex_search(line, match, character) && !pages.empty() && !pages.back().empty())
        pages.back().back().text += match[1];
    }
    std::vector<std::vector<std::string>> sheets;
    for (std::vector<Label>& page : pages) {
      // Ghostscript's text coordinates run down from the sheet's top.
      std::sort(page.begin(), page.end(), [turned](const Label& a, const Label& b) {
        if (turned) return a.y > b.y;
        return std::abs(a.y - b.y) > 1 ? a.y < b.y : a.x < b.x;
      });
      sheets.emplace_back();
      for (const Label& label : page) sheets.back().push_back(label.text);
    }
    return sheets;
  }

  // The share of a letter sheet that the marks of each printed sheet span, as Ghostscript's
  // bbox device sees them; a page that erased its sheet leaves only its own marks.
  std::vector<double> MarkedShares(const std::string& postScript) {
    WriteFile(dir_.File("body.ps"), postScript);
    std::string said;
    // The bbox device reports one %%BoundingBox line per printed sheet, so the number of shares is
    // the number of sheets.
    EXPECT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + dir_.File("body.ps"),
                            &said))
        << said;
    std::vector<double> shares;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
      double x0, y0, x1, y1;
      // The doubled percent signs match a literal "%%". The share is the box's area over 612 by
      // 792; for example, a box of 0 0 306 792 gives 0.5.
      if (std::sscanf(line.c_str(), "%%%%BoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1) == 4)
        shares.push_back((x1 - x0) * (y1 - y0) / (612.0 * 792.0));
    }
    return shares;
  }

  // One folder per test holds the queue, log, job and Ghostscript files. Every call to Sheets or
  // MarkedShares overwrites body.ps.
  TempDir dir_;
};

using SheetList = std::vector<std::vector<std::string>>;

// Two sheets become "[ P1 P2 ][ P3 ]", so a mismatch shows the whole layout in one message.
std::string Describe(const SheetList& sheets) {
  std::string text;
  for (const auto& sheet : sheets) {
    text += "[";
    for (const std::string& label : sheet) text += " " + label;
    text += " ]";
  }
  return text;
}

TEST_F(ImpositionPrintTest, NUpPrintsTheDocumentsPagesOnFewerSheetsInReadingOrder) {
  struct Case {
    std::string option;
    bool turned;
    SheetList sheets;
  };
  // Ten pages give 4, 4 and 2 on NUp4; five sheets of two on NUp2, read turned; and 9 plus 1 on
  // NUp9.
  const Case cases[] = {
      {"NUp4", false, {{"P1", "P2", "P3", "P4"}, {"P5", "P6", "P7", "P8"}, {"P9", "P10"}}},
      {"NUp2", true, {{"P1", "P2"}, {"P3", "P4"}, {"P5", "P6"}, {"P7", "P8"}, {"P9", "P10"}}},
      {"NUp9", false, {{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}, {"P10"}}},
  };
  WriteFile(dir_.File("ten.ps"), NumberedDocument(10));
  for (const Case& c : cases) {
    const std::string postScript =
        Print(dir_.File("ten.ps"), "-s NUpSetting=" + c.option + " -s NUpOutlines=1");
    const SheetList sheets = Sheets(postScript, c.turned);
    EXPECT_EQ(Describe(c.sheets), Describe(sheets)) << c.option;
    // Every sheet prints; the full first one is marked all over by its pages' outlines.
    const std::vector<double> shares = MarkedShares(postScript);
    // The outlines from NUpOutlines=1 are what mark the full first sheet over more than half of
    // its area.
    ASSERT_EQ(c.sheets.size(), shares.size()) << c.option;
    EXPECT_GT(shares[0], 0.5) << c.option;
    // Each imposed sheet carries one page comment, and the header's page count matches the sheet
    // count, for example 3 for NUp4.
    std::size_t pageComments = 0;
    for (std::size_t at = postScript.find("\n%%Page: "); at != std::string::npos;
         at = postScript.find("\n%%Page: ", at + 1))
      ++pageComments;
    EXPECT_EQ(c.sheets.size(), pageComments) << c.option;
    EXPECT_NE(std::string::npos,
              postScript.find("%%Pages: " + std::to_string(c.sheets.size()) + "\n"))
        << c.option;
  }
}

TEST_F(ImpositionPrintTest, ABookletPrintsSaddleStitchSidesInEitherDirection) {
  struct Case {
    std::string options;
    SheetList sides;
  };
  // 12,1 / 2,11 / 10,3 / 4,9 / 8,5 / 6,7 left to right; pages 11 and 12 are blank.
  const Case cases[] = {
      {"", {{"P1"}, {"P2"}, {"P10", "P3"}, {"P4", "P9"}, {"P8", "P5"}, {"P6", "P7"}}},
      {"-s BookletPageOrder=BookletRightToLeft -s GutterValue=24 -s CreepValue=2",
       {{"P1"}, {"P2"}, {"P3", "P10"}, {"P9", "P4"}, {"P5", "P8"}, {"P7", "P6"}}},
  };
  WriteFile(dir_.File("ten.ps"), NumberedDocument(10));
  // Right to left reverses each side's pair, so 10,3 becomes 3,10. Gutter and creep move pages but
  // leave the order that Sheets reads unchanged.
  for (const Case& c : cases) {
    const std::string postScript =
        Print(dir_.File("ten.ps"), "-s PageLayout=LayoutBooklet -s NUpOutlines=1 " + c.options);
    // Booklet sides are always read turned.
    EXPECT_EQ(Describe(c.sides), Describe(Sheets(postScript, true))) << c.options;
    const std::vector<double> shares = MarkedShares(postScript);
    ASSERT_EQ(c.sides.size(), shares.size()) << c.options;
    // Sides 1 and 2 each have a blank half and are not checked. From side 3 on, two outlined pages
    // should cover more than half the sheet.
    for (std::size_t side = 2; side < shares.size(); ++side)
      EXPECT_GT(shares[side], 0.5) << c.options << " side " << side + 1;
    // Ten pages padded to twelve make three sheets, hence six sides.
    EXPECT_NE(std::string::npos, postScript.find("%%Pages: 6\n")) << c.options;
  }
}

TEST_F(ImpositionPrintTest, AnImposedDocumentFittedToAnotherPaperStillPrints) {
  // The page-size respool adds its own page-device procedures around the imposed pages.
  WriteFile(dir_.File("ten.ps"), NumberedDocument(10));
  // A4 fitting must leave the sheets identical to the unfitted runs. PageLayout=1 yields the same
  // booklet order as LayoutBooklet.
  EXPECT_EQ(
      Describe({{"P1", "P2", "P3", "P4"}, {"P5", "P6", "P7", "P8"}, {"P9", "P10"}}),
      Describe(Sheets(Print(dir_.File("ten.ps"), "-s NUpSetting=NUp4 --page-size A4"), false)));
  EXPECT_EQ(Describe({{"P1"}, {"P2"}, {"P10", "P3"}, {"P4", "P9"}, {"P8", "P5"}, {"P6", "P7"}}),
            Describe(Sheets(Print(dir_.File("ten.ps"), "-s PageLayout=1 --page-size A4"), true)));
}

TEST_F(ImpositionPrintTest, APdfIsConvertedThenImposed) {
  WriteFile(dir_.File("ten.ps"), NumberedDocument(10));
  std::string said;
  // pdfwrite turns the numbered document into a PDF. It must impose into the same sheets as the
  // PostScript source.
  ASSERT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile=" +
                              dir_.File("ten.pdf") + " " + dir_.File("ten.ps"),
                          &said))
      << said;
  EXPECT_EQ(Describe({{"P1", "P2", "P3", "P4"}, {"P5", "P6", "P7", "P8"}, {"P9", "P10"}}),
            Describe(Sheets(Print(dir_.File("ten.pdf"), "-s NUpSetting=NUp4"), false)));
  EXPECT_EQ(Describe({{"P1"}, {"P2"}, {"P10", "P3"}, {"P4", "P9"}, {"P8", "P5"}, {"P6", "P7"}}),
            Describe(Sheets(Print(dir_.File("ten.pdf"), "-s PageLayout=LayoutBooklet"), true)));
}

TEST_F(ImpositionPrintTest, ADocumentWithoutPageCommentsFailsWithOneLineAndNoJob) {
  WriteFile(dir_.File("plain.ps"),
            "%!PS\n/Helvetica findfont 20 scalefont setfont 72 72 moveto (one) show showpage\n"
            "72 72 moveto (two) show showpage\n");
  // Without %%Page comments the pages cannot be found, so both layouts must refuse this document.
  for (const std::string options : {"-s NUpSetting=NUp2", "-s PageLayout=LayoutBooklet"}) {
    int status = 0;
    std::string output;
    // Passing a status pointer stops Print from expecting success. The empty string shows that no
    // job was written.
    EXPECT_EQ("", Print(dir_.File("plain.ps"), options, &status, &output));
    EXPECT_NE(0, status) << options;
    EXPECT_NE(0, access(Job().c_str(), F_OK)) << options;
    // Exactly one newline means the refusal is a single line.
    EXPECT_EQ(1, std::count(output.begin(), output.end(), '\n')) << output;
    EXPECT_NE(std::string::npos,
              output.find("The document has no %%Page comments, so its pages cannot be imposed"))
        << output;
  }
}

// Peak memory of printing a document of `pages` pages with `options`, in kilobytes.
long PeakMemory(const TempDir& dir, int pages, const std::string& options) {
  // The document is written once per page count and reused by both option sets. Each page has 40
  // lines, from y 720 down by 12 to 252.
  const std::string input = dir.File("doc-" + std::to_string(pages) + ".ps");
  if (access(input.c_str(), F_OK) != 0) {
    std::ofstream out(input, std::ios::binary);
    out << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n%%BeginSetup\n"
        << "/Helvetica findfont 10 scalefont setfont\n%%EndSetup\n";
    std::string page;
    for (int line = 0; line < 40; ++line)
      page += "72 " + std::to_string(720 - 12 * line) + " moveto (A line of page text.) show\n";
    for (int n = 1; n <= pages; ++n)
      out << "%%Page: " << n << " " << n << "\n" << page << "showpage\n";
    out << "%%Trailer\n%%EOF\n";
  }
  const std::string job = dir.File("memory.prn");
  unlink(job.c_str());
  std::string said;
  // The sanitizer's quarantine of freed memory is kept small so that it does not hide growth.
  EXPECT_EQ(0, RunCommand("ASAN_OPTIONS=quarantine_size_mb=1 /usr/bin/time -f 'peak %M' -o " +
                              dir.File("time") + " " + BuildPath("tessaly") + " print --queue " +
                              dir.File("q") + " --output " + job + " " + options + " " + input,
                          &said))
      << said;
  const std::string time = ReadFile(dir.File("time"));
  const std::size_t at = time.find("peak ");
  EXPECT_NE(std::string::npos, at) << time;
  // The number is read after the five characters of "peak ". A missing line returns 0, which the
  // caller's check flags.
  return at == std::string::npos ? 0 : std::atol(time.c_str() + at + 5);
}

TEST_F(ImpositionPrintTest, ALargeDocumentNeedsNoMoreMemoryThanASmallOne) {
  // About 45 MB of pages against a few kilobytes.
  for (const std::string options : {"-s NUpSetting=NUp2", "-s PageLayout=LayoutBooklet"}) {
    const long small = PeakMemory(dir_, 4, options);
    const long large = PeakMemory(dir_, 30000, options);
    EXPECT_GT(small, 0);
    // The 30000-page run may peak at most 8 MB, that is 8 * 1024 KB, above the 4-page run.
    EXPECT_LT(large, small + 8 * 1024)
        << options << ": " << small << " KB for 4 pages, " << large << " KB for 30000";
  }
}

}  // namespace
