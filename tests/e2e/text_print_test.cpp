// Printing text files end to end with `tessaly print`: the text plug-in's PostScript runs in
// Ghostscript with the pages expected, its text reads back as written (UTF-8 or Latin-1), the
// characters it cannot show are counted once on standard error, and a large file does not raise
// the peak memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "tests/support/device_job.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kLanguageSwitch = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n\x1b%-12345X\n";

class TextPrintTest : public ::testing::Test {
 protected:
  // Prints the text file `name` of the test's folder with `options`; returns the job's PostScript
  // (written to body.ps) and fills `output` with what tessaly printed.
  std::string Print(const std::string& name, const std::string& options, std::string& output) {
    const std::string job = dir_.File(name + ".prn");
    EXPECT_EQ(0, RunCommand(BuildPath("tessaly") + " print --log " + dir_.File("log") +
                                " --queue " + dir_.File("q") + " --output " + job + " " + options +
                                " " + dir_.File(name),
                            &output))
        << output << ReadFile(dir_.File("log"));
    const std::string bytes = ReadFile(job);
    const std::size_t start = bytes.find(kLanguageSwitch);
    EXPECT_NE(std::string::npos, start) << "no PostScript in the job";
    EXPECT_TRUE(bytes.ends_with(kTrailer));
    if (start == std::string::npos || !bytes.ends_with(kTrailer)) return {};
    const std::size_t body = start + kLanguageSwitch.size();
    const std::string postScript = bytes.substr(body, bytes.size() - kTrailer.size() - body);
    WriteFile(dir_.File("body.ps"), postScript);
    return postScript;
  }

  // The number of pages Ghostscript prints from body.ps; -1 when it fails.
  int PagesInGhostscript() {
    std::string output;
    const int pages = testing_support::GhostscriptPages(dir_.File("body.ps"), output);
    if (pages < 0) ADD_FAILURE() << output;
    return pages;
  }

  // The text Ghostscript finds on one page of body.ps.
  std::string TextOfPage(int page) {
    std::string output;
    const std::string number = std::to_string(page);
    EXPECT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -dFirstPage=" +
                                number + " -dLastPage=" + number + " -o - " + dir_.File("body.ps"),
                            &output))
        << output;
    return output;
  }

  TempDir dir_;
};

TEST_F(TextPrintTest, AUtf8FilePrintsItsWesternEuropeanTextOnTheExpectedPages) {
  // 125 lines fill two pages of 60 and five lines of a third; the form feed starts a fourth
  // page, whose last line has no line end.
  std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e, 10 \xE2\x82\xAC\r\n";
  for (int line = 2; line <= 125; ++line) text += "line " + std::to_string(line) + "\n";
  text += "\f\tafter the form feed";
  WriteFile(dir_.File("notes.txt"), text);
  std::string output;
  const std::string postScript = Print("notes.txt", "", output);
  EXPECT_EQ(4, PagesInGhostscript());
  EXPECT_NE(std::string::npos, postScript.find("%%Trailer\n%%Pages: 4\n%%EOF"));
  EXPECT_NE(std::string::npos, TextOfPage(1).find("Gr\xC3\xBC\xC3\x9F"
                                                  "e, 10 \xE2\x82\xAC"));
  EXPECT_NE(std::string::npos, TextOfPage(3).find("line 125"));
  EXPECT_NE(std::string::npos, TextOfPage(4).find("after the form feed"));
  // Every character was shown as itself.
  EXPECT_EQ(std::string::npos, output.find("printed as")) << output;
}

TEST_F(TextPrintTest, ALatin1FilePrintsItsAccentedLetters) {
  WriteFile(dir_.File("latin1.txt"),
            "\xC7"
            "a co\xFBte \xBD \xA3 \xE0 Z\xFCrich\n");
  std::string output;
  Print("latin1.txt", "", output);
  EXPECT_EQ(1, PagesInGhostscript());
  EXPECT_NE(std::string::npos, TextOfPage(1).find("\xC3\x87"
                                                  "a co\xC3\xBBte \xC2\xBD \xC2\xA3 "
                                                  "\xC3\xA0 Z\xC3\xBCrich"));
}

TEST_F(TextPrintTest, CharactersOutsideTheSetPrintAsAQuestionMarkAndAreCountedOnce) {
  WriteFile(dir_.File("mixed.txt"),
            "\xE6\x97\xA5\xE6\x9C\xAC ok \xE2\x98\x83\n"
            "caf\xC3\xA9\n");
  std::string output;
  Print("mixed.txt", "", output);
  const std::string notice =
      "tessaly: text to PostScript: 3 characters outside the Western European set printed as "
      "\"?\"\n";
  const std::size_t at = output.find(notice);
  EXPECT_NE(std::string::npos, at) << output;
  EXPECT_EQ(std::string::npos, output.find(notice, at + 1)) << output;
  const std::string page = TextOfPage(1);
  EXPECT_NE(std::string::npos, page.find("?? ok ?")) << page;
  EXPECT_NE(std::string::npos, page.find("caf\xC3\xA9")) << page;
}

TEST_F(TextPrintTest, LandscapeTurnsTheLinesOnThePaperInTheChosenFont) {
  WriteFile(dir_.File("wide.txt"), std::string(150, 'W') + "\n");
  std::string output;
  const std::string postScript =
      Print("wide.txt", "-s Orientation=2 -s FontName=Times-Roman -s FontSize=12", output);
  EXPECT_NE(std::string::npos, postScript.find("%%Orientation: Landscape"));
  EXPECT_NE(std::string::npos, postScript.find("/TessalyTextFont /Times-Roman TessalyReEncode"));
  // Times-Roman's W is 0.944 em: 10 inches across the turned Letter page hold 63 of them at 12
  // points, so 150 make three lines, each running up the paper.
  EXPECT_EQ(1, PagesInGhostscript());
  std::string boxes;
  ASSERT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + dir_.File("body.ps"),
                          &boxes))
      << boxes;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const std::size_t at = boxes.find("%%HiResBoundingBox:");
  ASSERT_NE(std::string::npos, at) << boxes;
  ASSERT_EQ(4, std::sscanf(boxes.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0,
                           &x1, &y1));
  EXPECT_LT(x1 - x0, 3 * 14.4 + 1) << boxes;
  EXPECT_GT(y1 - y0, 700) << boxes;
}

long PeakChildMemoryKilobytes() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

TEST_F(TextPrintTest, ALargeFilePrintsWithTheSamePeakMemoryAsASmallOne) {
  // Freed memory held back by the address sanitizer would look like growth; the environment
  // setting is ignored by builds without it.
  const std::string environment =
      "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:"
      "thread_local_quarantine_size_kb=0 ";
  const long lines = 200000;
  {
    std::ofstream large(dir_.File("large.txt"));
    for (long line = 1; line <= lines; ++line)
      large << "line " << line << " of a large text file, \xC3\xA0 la ligne\n";
  }
  WriteFile(dir_.File("small.txt"), "one line\n");
  std::string output;
  auto print = [&](const std::string& name) {
    EXPECT_EQ(0, RunCommand(environment + BuildPath("tessaly") + " print --log " +
                                dir_.File("log") + " --queue " + dir_.File("q") + " --output " +
                                dir_.File(name + ".prn") + " " + dir_.File(name),
                            &output))
        << output;
  };
  print("small.txt");
  const long small = PeakChildMemoryKilobytes();
  print("large.txt");
  const long large = PeakChildMemoryKilobytes();
  // The text is about 8 MB; holding it, even once, would show.
  EXPECT_LT(large - small, 4 * 1024) << small << " KB, then " << large << " KB";

  std::ifstream job(dir_.File("large.txt.prn"), std::ios::binary);
  long pages = 0;
  for (std::string line; std::getline(job, line);) pages += line.starts_with("%%Page: ");
  EXPECT_EQ((lines + 59) / 60, pages);
}

}  // namespace
