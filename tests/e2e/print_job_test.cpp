// Printing PostScript end to end with `tessaly print`: the PJL envelope, the ticket (checked with
// xmllint against the DTD) and the PostScript (run in Ghostscript) for every job type, the
// chosen paper size, the page-device section's place, and the respool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::DataPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::SourcePath;
using testing_support::TempDir;
using testing_support::WriteFile;

// The PJL universal exit language sequence, which opens the job and appears twice in kTrailer:
// before @PJL EOJ and again on the job's last line.
const std::string kUel = "\x1b%-12345X";
const std::string kLanguageSwitch = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
const std::string kTrailer = kUel + "@PJL EOJ\n" + kUel + "\n";

// A device job split into its parts; `error` says what is malformed.
struct DeviceJob {
  std::vector<std::string> ticketLines;  // without the "@PJL PTKT " prefix
  std::string postScript;
  std::string error;
};

// Checks the layout in order (job line, language switch, ticket lines, trailer) and stops at the
// first fault, returning only `error` and the ticket lines read so far.
DeviceJob Split(const std::string& job) {
  DeviceJob parts;
  const std::string head = kUel + "@PJL JOB\n";
  if (job.compare(0, head.size(), head) != 0) {
    parts.error = "the job does not start with the PJL job line";
    return parts;
  }
  std::size_t language = job.find(kLanguageSwitch);
  if (language == std::string::npos) {
    parts.error = "no language switch";
    return parts;
  }
  // Everything between the job line and the language switch must be ticket lines; an empty stretch
  // gives no lines and no error.
  std::istringstream lines(job.substr(head.size(), language - head.size()));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("@PJL PTKT ", 0) != 0) {
      parts.error = "a ticket line without its prefix: " + line;
      return parts;
    }
    // 10 is the length of "@PJL PTKT ".
    parts.ticketLines.push_back(line.substr(10));
  }
  // The size check stops compare's start position from wrapping around on a job shorter than the
  // trailer.
  if (job.size() < kTrailer.size() ||
      job.compare(job.size() - kTrailer.size(), kTrailer.size(), kTrailer) != 0) {
    parts.error = "the job does not end with the two-line trailer";
    return parts;
  }
  std::size_t start = language + kLanguageSwitch.size();
  // The trailer is 28 bytes, so in a 1000-byte job whose language switch ends at 200 the
  // PostScript is the 772 bytes from 200.
  parts.postScript = job.substr(start, job.size() - kTrailer.size() - start);
  return parts;
}

// Rebuilds the ticket text, one line per entry and each ending in a newline, for xmllint and for
// failure messages.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class PrintJobTest : public ::testing::Test {
 protected:
  // Prints `input` with the settings and checks the whole job; returns its parts.
  DeviceJob PrintAndCheck(const std::string& input, const std::string& options) {
    const std::string job = dir_.File("job.prn");
    // The old job is removed first, so a file left by an earlier print cannot pass the checks.
    unlink(job.c_str());
    std::string output;
    // --log-level 4 makes the log detailed; the log is appended to the failure message below.
    int status = RunCommand(BuildPath("tessaly") + " print --log " + dir_.File("log") +
                                " --log-level 4 --queue " + dir_.File("q") + " --output " + job +
                                " " + options + " " + input,
                            &output);
    EXPECT_EQ(0, status) << options << "\n" << output << ReadFile(dir_.File("log"));
    EXPECT_NE(std::string::npos, output.find("job written to " + job)) << output;
    DeviceJob parts = Split(ReadFile(job));
    EXPECT_EQ("", parts.error) << options;

    WriteFile(dir_.File("ticket.xml"), Joined(parts.ticketLines));
    // The joined ticket lines must form an XML document that is valid against the DTD.
    EXPECT_EQ(0, RunCommand("xmllint --noout --dtdvalid " + DataPath("otif-v02076.dtd") + " " +
                                dir_.File("ticket.xml"),
                            &output))
        << options << "\n"
        << output;
    WriteFile(dir_.File("body.ps"), parts.postScript);
    // The nullpage device runs the PostScript without producing output; a nonzero status means
    // Ghostscript hit an error.
    EXPECT_EQ(
        0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + dir_.File("body.ps"),
                      &output))
        << options << "\n"
        << output;
    return parts;
  }

  TempDir dir_;
};

// Matches a whole ticket line exactly, unlike the substring search in the job-type test.
bool HasLine(const DeviceJob& job, const std::string& line) {
  for (const std::string& l : job.ticketLines)
    if (l == line) return true;
  return false;
}

TEST_F(PrintJobTest, EveryJobTypePrintsACompleteJob) {
  struct Case {
    std::string options;
    std::string expectedLine;  // one line the ticket must hold
  };
  // Each JobType value brings its own ticket attribute; the fax case gives --fax-to a number and,
  // after the comma, a name.
  const Case cases[] = {
      {"-s JobType=0", R"(<attribute name="save-disposition" syntax="keyword">none</attribute>)"},
      {"-s JobType=1 -s PassCode=1234",
       R"(<attribute name="job-password-encryption" syntax="keyword">ormel-simple-1</attribute>)"},
      {"-s JobType=2 -s DelayHr=3 -s DelayMin=5", R"(syntax="dateTime" must-honor="true">)"},
      {"-s JobType=3", R"(<attribute name="proof-print-copies" syntax="integer">1</attribute>)"},
      {"-s JobType=4 -s STMMailbox=7",
       R"(<attribute name="save-location-mailbox-number" syntax="integer">7</attribute>)"},
      {"-s JobType=5 --fax-to 5551234,Ann",
       R"(<attribute name="recipient-name" syntax="name">Ann</attribute>)"},
  };
  for (const Case& c : cases) {
    DeviceJob job =
        PrintAndCheck(SourcePath("examples/three-pages.ps"), c.options + " --title demo");
    bool found = false;
    for (const std::string& line : job.ticketLines)
      found = found || line.find(c.expectedLine) != std::string::npos;
    EXPECT_TRUE(found) << c.options << "\n" << Joined(job.ticketLines);
  }
}

TEST_F(PrintJobTest, TheTicketCarriesTheSettingsAndThePostScriptTheirPageDevice) {
  DeviceJob job = PrintAndCheck(SourcePath("examples/three-pages.ps"),
                                "-s Duplex=1 -s JobType=3 --title demo --user ann");
  EXPECT_TRUE(HasLine(job, R"(<attribute name="job-name" syntax="name">demo</attribute>)"));
  EXPECT_TRUE(
      HasLine(job, R"(<attribute name="requesting-user-name" syntax="name">ann</attribute>)"));
  EXPECT_TRUE(
      HasLine(job, R"(<attribute name="sides" syntax="keyword">two-sided-long-edge</attribute>)"));
  EXPECT_TRUE(HasLine(job, R"(<attribute name="proof-print" syntax="collection">)"));
  // The page-device section sits just before the document's own %%EndSetup.
  std::size_t setup = job.postScript.find("mark {\n<<\n\t/PageSize [612 792]");
  std::size_t endSetup = job.postScript.find("%%EndSetup");
  ASSERT_NE(std::string::npos, setup) << job.postScript.substr(0, 2000);
  EXPECT_LT(setup, endSetup);
  // It also follows %%BeginSetup, so the section lies inside the document's own setup.
  EXPECT_GT(setup, job.postScript.find("%%BeginSetup"));
  // Duplex=1 is two-sided long edge, which the page device expresses as Duplex true with Tumble
  // false.
  EXPECT_NE(std::string::npos, job.postScript.find("/Duplex true /Tumble false"));
}

TEST_F(PrintJobTest, TheChosenPaperSizeReachesTheTicketAndThePageDevice) {
  struct Case {
    std::string size;  // the option's keyword or its Name
    std::string x;
    std::string y;
    std::string pageSize;
  };
  // x and y are the ticket's dimensions in hundredths of a millimetre (A4 is 210 by 297 mm, giving
  // 21000 by 29700), and pageSize is the same paper in points, truncated: 297 mm is 841.9 points,
  // giving 841.
  const Case cases[] = {
      {"iso-a4", "21000", "29700", "/PageSize [595 841]"},
      {"AdvSizeA3", "29700", "42000", "/PageSize [841 1190]"},
  };
  for (const Case& c : cases) {
    DeviceJob job =
        PrintAndCheck(SourcePath("examples/three-pages.ps"), "-s AdvPaperSize=" + c.size);
    EXPECT_TRUE(
        HasLine(job, R"(<attribute name="x-dimension" syntax="integer">)" + c.x + "</attribute>"))
        << c.size << "\n"
        << Joined(job.ticketLines);
    EXPECT_TRUE(
        HasLine(job, R"(<attribute name="y-dimension" syntax="integer">)" + c.y + "</attribute>"))
        << c.size << "\n"
        << Joined(job.ticketLines);
    // The page size must be the page-device dictionary's first entry.
    EXPECT_NE(std::string::npos, job.postScript.find("mark {\n<<\n\t" + c.pageSize + "\n"))
        << c.size << "\n"
        << job.postScript.substr(0, 2000);
  }
}

TEST_F(PrintJobTest, WithoutEndSetupThePageDeviceGoesAfterTheProlog) {
  // A structured document with a prolog but no setup section of its own.
  WriteFile(dir_.File("noprolog-setup.ps"),
            "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n/x 1 def\n%%EndProlog\n"
            "%%Page: 1 1\n72 72 moveto 100 100 lineto stroke\nshowpage\n%%EOF\n");
  DeviceJob job = PrintAndCheck(dir_.File("noprolog-setup.ps"), "");
  std::size_t prolog = job.postScript.find("%%EndProlog\n");
  // Lacking the document's setup, the section comes inside a %%BeginSetup that the command adds
  // itself.
  std::size_t section = job.postScript.find("%%BeginSetup\nmark {");
  ASSERT_NE(std::string::npos, section) << job.postScript;
  // 12 is the length of "%%EndProlog\n", so the section starts right after the prolog's end line.
  EXPECT_EQ(prolog + 12, section) << job.postScript;
  EXPECT_LT(section, job.postScript.find("%%Page: 1 1"));
}

// What Ghostscript's bbox device saw of a PostScript body: each page's marks and the page size
// in force at the end.
struct PagesSeen {
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  std::string pageSize;
  std::string error;
};

// The bbox device reports a %%HiResBoundingBox line for each page; the -c code after the file
// prints the final PageSize array, such as [612 792], which is recognised by its leading bracket.
PagesSeen RunInBboxDevice(const TempDir& dir, const std::string& postScript) {
  PagesSeen seen;
  WriteFile(dir.File("bbox.ps"), postScript);
  std::string output;
  if (RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + dir.File("bbox.ps") +
                     " -c 'currentpagedevice /PageSize get =='",
                 &output) != 0) {
    seen.error = output;
    return seen;
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    PagesSeen::Box box{};
    // "%%%%" in the format matches the literal "%%" at the line's start.
    if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box.x0, &box.y0,
                    &box.x1, &box.y1) == 4)
      seen.boxes.push_back(box);
    else if (line.rfind('[', 0) == 0)
      seen.pageSize = line;
  }
  return seen;
}

// The sample's pages hold a frame from 35 to 577 across and 35 to 757 up, on Letter paper.
void ExpectEveryPageAt(const PagesSeen& seen, const PagesSeen::Box& expected) {
  ASSERT_EQ("", seen.error);
  // A Ghostscript failure shows up as the error; the sample has three pages, so there must be
  // exactly three boxes.
  ASSERT_EQ(3u, seen.boxes.size());
  for (const PagesSeen::Box& box : seen.boxes) {
    // Half a point of tolerance absorbs rounding in the scaled coordinates.
    EXPECT_NEAR(expected.x0, box.x0, 0.5);
    EXPECT_NEAR(expected.y0, box.y0, 0.5);
    EXPECT_NEAR(expected.x1, box.x1, 0.5);
    EXPECT_NEAR(expected.y1, box.y1, 0.5);
  }
}

TEST_F(PrintJobTest, AnApplicationPageSizeIsRespooledToThePaper) {
  // Pages laid out for A4 (595x841) are shrunk by 792/841 to fit the Letter paper's height and
  // centred across it.
  DeviceJob job = PrintAndCheck(SourcePath("examples/three-pages.ps"), "--page-size A4");
  PagesSeen seen = RunInBboxDevice(dir_, job.postScript);
  EXPECT_EQ("[612 792]", seen.pageSize);
  // Scale 792/841 is about 0.9417: 35 and 757 up become 32.96 and 712.89; A4's 595 width becomes
  // 560.3, and centring it on 612 adds 25.83, so 35 and 577 across become 58.79 and 569.22.
  ExpectEveryPageAt(seen, {58.79, 32.96, 569.22, 712.89});
}

// The command line refuses a page size it does not know; a host that passes one anyway gets the
// job printed with its pages left alone.
TEST_F(PrintJobTest, AnUnknownPageSizeIsLoggedAndThePagesAreLeftAlone) {
  // The script hands PageSize=NoSuchSize to the print as a host argument, which avoids the command
  // line's check.
  WriteFile(dir_.File("print.script"), "mode NoUIPrint\narg PageSize=NoSuchSize\ninput " +
                                           SourcePath("examples/three-pages.ps") + "\noutput " +
                                           dir_.File("job.prn") + "\ninit\n");
  std::string output;
  ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " run --log " + dir_.File("log") +
                              " --log-level 4 --queue " + dir_.File("q") + " " +
                              dir_.File("print.script"),
                          &output))
      << output;
  // The failed page-size lookup must appear in the detailed log.
  EXPECT_NE(
      std::string::npos,
      ReadFile(dir_.File("log")).find("AppPageDim: Unable to Get Application Page Size PS Points"));
  DeviceJob job = Split(ReadFile(dir_.File("job.prn")));
  EXPECT_EQ("", job.error);
  PagesSeen seen = RunInBboxDevice(dir_, job.postScript);
  EXPECT_EQ("[612 792]", seen.pageSize);
  // The frame keeps the sample's own coordinates, so the pages were neither scaled nor moved.
  ExpectEveryPageAt(seen, {35, 35, 577, 757});
}

TEST_F(PrintJobTest, StandardInputPrintsLikeAFile) {
  std::string output;
  // "--output -" sends the job to standard output and the final "-" reads standard input; the
  // shell redirections keep the two streams apart for the checks.
  ASSERT_EQ(
      0, RunCommand("(cat " + SourcePath("examples/three-pages.ps") + " | " + BuildPath("tessaly") +
                        " print --log - --queue " + dir_.File("q") + " --output - - > " +
                        dir_.File("stdout.prn") + " 2> " + dir_.File("stderr.txt") + ")",
                    &output))
      << output;
  // The job alone goes to standard output; where it went is said on standard error.
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("stderr.txt")).find("tessaly: job written to -"));
  DeviceJob job = Split(ReadFile(dir_.File("stdout.prn")));
  EXPECT_EQ("", job.error);
  EXPECT_NE(std::string::npos, job.postScript.find("%%Page: 3 3"));
  // The spooled copy of standard input is gone.
  std::string listing;
  // ls -A also lists names that begin with a dot, so a leftover spool copy would show.
  RunCommand("ls -A " + dir_.File("q"), &listing);
  EXPECT_EQ(std::string::npos, listing.find(".stdin")) << listing;
}

TEST_F(PrintJobTest, InputsThatNeedAnImagingPluginFailCleanly) {
  WriteFile(dir_.File("note.txt"), "A plain text note.\n");
  // The plug-in, seen from a folder without the imaging plug-ins beside it.
  ASSERT_EQ(0, symlink(BuildPath("lib/tessaly/libTessalyR4410.so").c_str(),
                       dir_.File("libTessalyR4410.so").c_str()));
  std::string output;
  // TESSALY_PLUGIN points the command at the linked copy, away from the imaging plug-ins.
  EXPECT_NE(0, RunCommand("TESSALY_PLUGIN=" + dir_.File("libTessalyR4410.so") + " " +
                              BuildPath("tessaly") + " print --log " + dir_.File("log") +
                              " --queue " + dir_.File("q") + " --output " + dir_.File("t.prn") +
                              " " + dir_.File("note.txt"),
                          &output));
  EXPECT_NE(std::string::npos, output.find("needs an imaging plug-in that is not installed"))
      << output;
  // A failed print must not leave a job file behind.
  EXPECT_NE(0, access(dir_.File("t.prn").c_str(), F_OK));
}

}  // namespace

namespace {

TEST_F(PrintJobTest, AnUnattendedPrintCarriesTheStoredAccountingIdentifiers) {
  DeviceJob job =
      PrintAndCheck(SourcePath("examples/three-pages.ps"),
                    "-s JBAEnabled=1 -s AcctPrompt=1 -s JBAUserID=ann -s JBAUserPasscode=abcd");
  EXPECT_TRUE(
      HasLine(job, R"(<attribute name="job-accounting-user-id" syntax="name">ann</attribute>)"))
      << Joined(job.ticketLines);
  EXPECT_TRUE(HasLine(
      job,
      R"(<attribute name="job-accounting-user-passcode-encryption" syntax="keyword">ormel-simple-1</attribute>)"));
  // Stays false when no passcode line is found, so a missing line fails the check as well.
  bool encoded = false;
  for (const std::string& line : job.ticketLines) {
    const std::string head =
        R"(<attribute name="job-accounting-user-passcode" syntax="octetString">)";
    // The passcode line is found by its opening tag, and it counts as encoded only when its value
    // is not the plain abcd.
    if (line.rfind(head, 0) == 0) encoded = line.find(">abcd<") == std::string::npos;
  }
  EXPECT_TRUE(encoded) << "the passcode goes out encoded\n" << Joined(job.ticketLines);
  // Even a prompt mode prints with the stored identifiers when there is no window to prompt in.
  job = PrintAndCheck(SourcePath("examples/three-pages.ps"),
                      "-s JBAEnabled=1 -s AcctPrompt=0 -s JBAUserID=ann");
  EXPECT_TRUE(
      HasLine(job, R"(<attribute name="job-accounting-user-id" syntax="name">ann</attribute>)"));
}

TEST_F(PrintJobTest, TheAccountingPromptIsAnsweredInAScriptedSession) {
  const std::string script = dir_.File("prompt.script");
  // In the session, "press" works a control by name, "expect" checks one of its properties and
  // "set" changes a setting; the OK button must stay insensitive until a user ID is set.
  WriteFile(script,
            "mode GUIPrint\ninput " + SourcePath("examples/three-pages.ps") + "\noutput " +
                dir_.File("job.prn") +
                "\ninit\nset AcctPrompt=0\nset JBAEnabled=1\npress Print PushButton\n"
                "expect OrmelJBADialog.Visibility=1\nexpect JBA OK PushButton.Sensitivity=0\n"
                "set JBAUserID=ann\nexpect JBA OK PushButton.Sensitivity=1\n"
                "set JBAUserPasscode=abcd\npress JBA OK PushButton\nget Not reached\n");
  std::string output;
  ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " run --log " + dir_.File("log") + " --queue " +
                              dir_.File("q") + " " + script,
                          &output))
      << output;
  // The session writes a complete job even though the print was started from the dialog.
  DeviceJob job = Split(ReadFile(dir_.File("job.prn")));
  ASSERT_EQ("", job.error);
  EXPECT_TRUE(
      HasLine(job, R"(<attribute name="job-accounting-user-id" syntax="name">ann</attribute>)"))
      << Joined(job.ticketLines);
  EXPECT_TRUE(HasLine(
      job,
      R"(<attribute name="job-accounting-user-passcode-encryption" syntax="keyword">ormel-simple-1</attribute>)"));
}

}  // namespace
