// PDF to PostScript: what is read from the layout and the environment, the pdftops argument
// vector, what pdftops' failures are reported as, and whole runs against stand-in programs and
// the real pdftops.
#include "host/imaging/pdf_to_postscript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "host/imaging/child_process.h"
#include "tests/support/plugin_fixture.h"

namespace {

using imaging::PdfConversion;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;
using namespace std::chrono_literals;

// Message expected whenever no pdftops program can be run. The run test expects it for a
// conversion with an empty program and for a program path that names no file.
const char* const kNotInstalled = "pdftops is not installed (Debian package poppler-utils)";

// Puts a newline after each item, so two argument vectors compare as one string and a mismatch
// prints one argument per line. An empty vector gives "". The "warns" script below writes its
// arguments in this same layout.
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "\n";
  return text;
}

TEST(PdfToPostScriptTest, ReadsThePaperTheProgramAndTheTimeOut) {
  TempDir dir;
  // The file only has to be found on the search path, never run, so its body is a bare shebang
  // line. The search path passed below starts with "/nonexistent", so the lookup has to move past
  // a directory that does not exist before it reaches this one.
  WriteFile(dir.File("pdftops"), "#!/bin/sh\n");
  chmod(dir.File("pdftops").c_str(), 0700);

  // When ok is false, `program` holds the expected error text. Otherwise width and height are the
  // expected points, where nullopt means each page keeps its own size.
  struct Case {
    std::string name;
    std::vector<ImagingParameter> layout;
    const char* programOverride;
    const char* timeoutOverride;
    bool ok;
    std::optional<int> width, height;
    std::chrono::milliseconds timeout;
    std::string program;  // or the error when !ok
  };
  const std::string found = dir.File("pdftops");
  const std::string timeoutError =
      "TESSALY_PDFTOPS_TIMEOUT must be a whole number of seconds from 1 to 86400";
  const std::string paperError =
      "the layout's paper size (PaperWidthInches, PaperHeightInches) is missing or out of range";
  // Inches become points at 72 a unit. Letter is 8.5 x 72 = 612 by 11 x 72 = 792. A4 is 8.27 x 72
  // = 595.44 by 11.69 x 72 = 841.68, which give 595 and 842, so the values are rounded to the
  // nearest point. Values with a leading space are accepted. The timeout is 300 seconds unless the
  // override sets it; "0", "5s" and "" are refused. A width alone, a zero side or a non-number is
  // refused with the one paper error.
  const Case cases[] = {
      {"no paper", {{"Orientation", "1"}}, nullptr, nullptr, true, {}, {}, 300s, found},
      {"letter",
       {{"PaperHeightInches", "11.00"}, {"PaperWidthInches", " 8.50"}},
       nullptr,
       nullptr,
       true,
       612,
       792,
       300s,
       found},
      {"A4 rounds to whole points",
       {{"PaperHeightInches", "11.69"}, {"PaperWidthInches", " 8.27"}},
       nullptr,
       "20",
       true,
       595,
       842,
       20s,
       found},
      {"override", {}, "/opt/x/pdftops", "1", true, {}, {}, 1s, "/opt/x/pdftops"},
      {"width only",
       {{"PaperWidthInches", " 8.50"}},
       nullptr,
       nullptr,
       false,
       {},
       {},
       0s,
       paperError},
      {"zero",
       {{"PaperHeightInches", "11.00"}, {"PaperWidthInches", " 0.00"}},
       nullptr,
       nullptr,
       false,
       {},
       {},
       0s,
       paperError},
      {"garbage",
       {{"PaperHeightInches", "tall"}, {"PaperWidthInches", " 8.50"}},
       nullptr,
       nullptr,
       false,
       {},
       {},
       0s,
       paperError},
      {"timeout zero", {}, nullptr, "0", false, {}, {}, 0s, timeoutError},
      {"timeout words", {}, nullptr, "5s", false, {}, {}, 0s, timeoutError},
      {"timeout empty", {}, nullptr, "", false, {}, {}, 0s, timeoutError},
  };
  for (const Case& c : cases) {
    // The list points into c.layout's storage, which lives as long as this loop pass.
    const ImagingParameterList list{c.layout.data(), c.layout.size()};
    PdfConversion conversion;
    std::string error;
    const bool ok =
        imaging::ReadPdfConversion(imaging::Parameters(&list), c.programOverride, c.timeoutOverride,
                                   "/nonexistent:" + dir.path(), conversion, error);
    // The error is printed with the case name, so an unexpected refusal shows its reason.
    EXPECT_EQ(c.ok, ok) << c.name << ": " << error;
    // For a refused case only the error text is compared; the conversion's fields are not looked
    // at.
    if (!c.ok) {
      EXPECT_EQ(c.program, error) << c.name;
      continue;
    }
    EXPECT_EQ(c.width, conversion.paperWidthPoints) << c.name;
    EXPECT_EQ(c.height, conversion.paperHeightPoints) << c.name;
    EXPECT_EQ(c.timeout, conversion.timeout) << c.name;
    EXPECT_EQ(c.program, conversion.program) << c.name;
  }

  // With no layout at all and no pdftops on the search path, reading still succeeds and leaves the
  // program empty. The missing program is reported only when a conversion is run, as the "missing"
  // run case shows with kNotInstalled.
  PdfConversion conversion;
  std::string error;
  ASSERT_TRUE(imaging::ReadPdfConversion(imaging::Parameters(nullptr), nullptr, nullptr,
                                         "/nonexistent", conversion, error));
  EXPECT_EQ("", conversion.program) << "no pdftops on the search path";
}

// The expected order is: the program, then -level3, then -origpagesizes when there is no paper
// size, or else -paperw and -paperh in points followed by -expand. The input path and the output
// path come last.
TEST(PdfToPostScriptTest, TheArgumentVectorAsksForLevel3OnThePaperOrEachPagesOwnSize) {
  struct Case {
    std::optional<int> width, height;
    std::string input;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {{}, {}, "/w/in.pdf", {"/bin/pdftops", "-level3", "-origpagesizes", "/w/in.pdf", "/w/out"}},
      {612,
       792,
       "/w/in.pdf",
       {"/bin/pdftops", "-level3", "-paperw", "612", "-paperh", "792", "-expand", "/w/in.pdf",
        "/w/out"}},
      // A relative path that starts like an option is still read as a file.
      {{}, {}, "-in.pdf", {"/bin/pdftops", "-level3", "-origpagesizes", "./-in.pdf", "/w/out"}},
  };
  for (const Case& c : cases) {
    PdfConversion conversion;
    conversion.program = "/bin/pdftops";
    conversion.paperWidthPoints = c.width;
    conversion.paperHeightPoints = c.height;
    // Absolute input paths such as "/w/in.pdf" are passed through unchanged; only the relative one
    // gains a "./" prefix.
    EXPECT_EQ(Joined(c.arguments),
              Joined(imaging::PdftopsArguments(conversion, c.input, "/w/out")));
  }
}

// PdftopsFailureMessage turns pdftops' standard error and exit status into one line. Known texts
// get fixed wordings, even under an unusual status such as 99. Of two Syntax Error lines the later
// one is quoted, and an Internal Error after a Syntax Error does not displace it. Any other text
// is reduced to one line: blank lines and warnings are skipped, surrounding whitespace and CR are
// trimmed, a control byte becomes a space, and at most 200 characters are kept. With nothing but
// warnings or nothing at all, the exit status is reported.
TEST(PdfToPostScriptTest, PdftopsErrorsBecomeOneClearLine) {
  struct Case {
    std::string errorText;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"Command Line Error: Incorrect password\n", 1,
       "the PDF is encrypted and opens only with its password"},
      {"Syntax Error: Couldn't find trailer dictionary\nSyntax Error: Couldn't read xref table\n",
       1, "the PDF is damaged (Syntax Error: Couldn't read xref table)"},
      {"Syntax Error (42): Illegal character '>'\nInternal Error: xref num 3 not found\n", 1,
       "the PDF is damaged (Syntax Error (42): Illegal character '>')"},
      {"Syntax Error: Invalid page count 0\nCommand Line Error: Wrong page range given: the first "
       "page (1) can not be after the last page (0).\n",
       99, "the PDF has no pages"},
      {"Syntax Error: Document stream is empty\n", 1, "the PDF is empty"},
      {"Permission Error: Printing this document is not allowed.\n", 3,
       "the PDF does not allow printing"},
      {"Syntax Warning: odd\n\nI/O Error: Couldn't open file 'x'\n", 1,
       "pdftops failed: I/O Error: Couldn't open file 'x'"},
      {"  \r\n\tError:\x01 bad\r\n", 1, "pdftops failed: Error:  bad"},
      {std::string(500, 'a'), 1, "pdftops failed: " + std::string(200, 'a')},
      {"", 2, "pdftops failed with exit status 2"},
      {"Syntax Warning: only a warning\n", 2, "pdftops failed with exit status 2"},
  };
  // The error text is printed with a mismatch, since the cases have no names.
  for (const Case& c : cases)
    EXPECT_EQ(c.message, imaging::PdftopsFailureMessage(c.errorText, c.status)) << c.errorText;
}

// Whole runs against stand-in programs: each is a small shell script in place of pdftops.
TEST(PdfToPostScriptTest, ARunReportsWhatBecameOfTheProgram) {
  TempDir dir;
  // An empty script leaves conversion.program at its default, empty value; an empty message means
  // the run must succeed.
  struct Case {
    std::string name;
    std::string script;  // empty: no program at all
    std::chrono::milliseconds timeout;
    std::string message;  // empty: success
  };
  // "exec sleep 30" makes sleep the program itself, which must be stopped once 300 ms pass; the
  // message gives the limit in milliseconds. "kill -SEGV $$" ends the script with signal 11. A
  // "for" loop with no word list walks "$@", so after it `last` holds the final argument, the
  // output path. printf then writes $0 and every argument there, one a line.
  const Case cases[] = {
      {"encrypted", "echo 'Command Line Error: Incorrect password' >&2; exit 1", 10s,
       "the PDF is encrypted and opens only with its password"},
      {"hangs", "exec sleep 30", 300ms,
       "pdftops did not finish within 300 milliseconds and was stopped"},
      {"crashes", "kill -SEGV $$", 10s, "pdftops was ended by signal 11"},
      {"writes nothing", "exit 0", 10s, "pdftops wrote no PostScript"},
      {"missing", "", 10s, kNotInstalled},
      // Warnings on a file pdftops could read do not fail the run; the script writes its
      // arguments, one a line, into the output (its last argument).
      {"warns",
       "echo 'Syntax Warning: repaired' >&2; for last; do :; done; "
       "printf '%s\\n' \"$0\" \"$@\" > \"$last\"",
       10s, ""},
  };
  // The name holds spaces, quotes and "$(x)". The "warns" comparison shows that it reaches the
  // program unchanged, as one argument.
  const std::string input = dir.File("in 'quoted' $(x).pdf");
  WriteFile(input, "%PDF-1.4\n");
  for (const Case& c : cases) {
    PdfConversion conversion;
    conversion.timeout = c.timeout;
    if (!c.script.empty()) {
      conversion.program = dir.File(c.name);
      // Each case writes its own script, named after the case, and marks it executable before the
      // run.
      WriteFile(conversion.program, "#!/bin/sh\n" + c.script + "\n");
      chmod(conversion.program.c_str(), 0700);
    }
    // Each case gets its own output file, so no case can pass on a file an earlier case wrote.
    const std::string output = dir.File(c.name + ".ps");
    std::string message;
    const bool ok = imaging::ConvertPdfToPostScript(conversion, input, output, message);
    EXPECT_EQ(c.message.empty(), ok) << c.name;
    EXPECT_EQ(c.message, message) << c.name;
    // On success the output file holds what the script wrote, which must equal the argument vector
    // PdftopsArguments builds for the same paths.
    if (ok) {
      EXPECT_EQ(Joined(imaging::PdftopsArguments(conversion, input, output)), ReadFile(output));
    }
  }

  // A program path that names no file gives the same not-installed message as an empty program.
  PdfConversion absent;
  absent.program = dir.File("no-such-pdftops");
  std::string message;
  EXPECT_FALSE(imaging::ConvertPdfToPostScript(absent, input, dir.File("x.ps"), message));
  EXPECT_EQ(kNotInstalled, message);
}

// The search resumes one character past each match, so overlapping matches all count: "aa" occurs
// 3 times in "aaaa". The patterns used here start with a newline, so they cannot overlap.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// The real pdftops on a three-page PDF that Ghostscript makes.
TEST(PdfToPostScriptTest, PdftopsWritesDscPostScriptOnThePaperOrThePagesOwnSizes) {
  TempDir dir;
  // Three pages of 300 by 400 points, each showing its number. The PDF is made from them at run
  // time, which needs gs on the search path.
  WriteFile(dir.File("in.ps"),
            "%!PS\n<< /PageSize [300 400] >> setpagedevice\n"
            "/Helvetica findfont 20 scalefont setfont\n"
            "1 1 3 { 20 300 moveto (Page ) show 3 string cvs show showpage } for\n");
  std::string output;
  // RunCommand returns the exit status and fills `output`, which is printed if gs fails.
  ASSERT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile=" +
                              dir.File("in.pdf") + " " + dir.File("in.ps"),
                          &output))
      << output;

  PdfConversion conversion;
  std::string error;
  // getenv gives null when PATH is unset. The empty path passed then leaves the program empty, and
  // the next assertion stops with its message.
  const char* path = std::getenv("PATH");
  ASSERT_TRUE(imaging::ReadPdfConversion(imaging::Parameters(nullptr), nullptr, nullptr,
                                         path ? path : "", conversion, error));
  ASSERT_NE("", conversion.program) << "pdftops is not on PATH";

  std::string message;
  // No paper size is set, so -origpagesizes keeps 300 by 400 points, about 105.8 by 141.1 mm, as
  // the DocumentMedia line below shows.
  ASSERT_TRUE(
      imaging::ConvertPdfToPostScript(conversion, dir.File("in.pdf"), dir.File("own.ps"), message))
      << message;
  const std::string own = ReadFile(dir.File("own.ps"));
  // An rfind from position 0 matches only at the very start, so this checks that the file begins
  // with the header.
  EXPECT_EQ(0u, own.rfind("%!PS-Adobe-3.0\n", 0));
  EXPECT_NE(std::string::npos, own.find("%%LanguageLevel: 3\n"));
  EXPECT_NE(std::string::npos, own.find("%%Pages: 3\n"));
  EXPECT_EQ(3u, Count(own, "\n%%Page: "));
  EXPECT_NE(std::string::npos, own.find("%%DocumentMedia: 105x141mm 300 400 0 () ()"));

  // A4 in whole points, as the reading test derives from 8.27 by 11.69 inches.
  conversion.paperWidthPoints = 595;
  conversion.paperHeightPoints = 842;
  ASSERT_TRUE(
      imaging::ConvertPdfToPostScript(conversion, dir.File("in.pdf"), dir.File("a4.ps"), message))
      << message;
  const std::string a4 = ReadFile(dir.File("a4.ps"));
  EXPECT_EQ(3u, Count(a4, "\n%%Page: "));
  // Scaling 300 by 400 to the 595-point width multiplies by about 1.983, giving a height of about
  // 793.3. Centring that in 842 leaves about 24.3 above and below, hence 0 24 595 818.
  EXPECT_NE(std::string::npos, a4.find("%%DocumentMedia: A4 595 842"));
  // Scaled up to the sheet's width (not left small in its middle) and centred.
  EXPECT_EQ(3u, Count(a4, "\n%%PageBoundingBox: 0 24 595 818\n")) << a4.substr(0, 1500);
  // The nullpage device interprets every page without drawing, then prints the page count; "3"
  // shows the A4 file renders all three pages.
  EXPECT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + dir.File("a4.ps") +
                              " -c \"currentpagedevice /PageCount get ==\"",
                          &output))
      << output;
  EXPECT_EQ("3\n", output);
}

}  // namespace
