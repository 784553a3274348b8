// tessaly-cups-filter run as CUPS runs it (job-id user title copies options [file], the PPD and
// temporary folder in the environment): the device job on standard output carries the options,
// failures are ERROR: lines, and no passcode or account code ever reaches standard error.
#include <gtest/gtest.h>

#include "tests/e2e/cups_job_checks.h"
#include "tests/support/plugin_fixture.h"

namespace {

using cups_checks::AttributeValue;
using cups_checks::CheckDeviceJob;
using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::SourcePath;
using testing_support::TempDir;
using testing_support::WriteFile;

class CupsFilterTest : public ::testing::Test {
 protected:
  // Runs the filter; `input` is a file, or "<FILE" for standard input. Returns its exit status.
  int Filter(const std::string& copies, const std::string& options, const std::string& input,
             const std::string& contentType = "application/pdf") {
    // In a subshell, so that its own redirections hold whatever RunCommand adds.
    const std::string command =
        "(env -i PATH=/usr/bin:/bin PPD=" + BuildPath("share/cups/model/tessaly/TessalyR4410.ppd") +
        " TMPDIR=" + dir_.path() + " PRINTER=r4410 CONTENT_TYPE=" + contentType + " " +
        BuildPath("tessaly-cups-filter") + " 41 ann 'Quarterly report' " + copies + " '" + options +
        "' " + input + " > " + dir_.File("job.prn") + " 2> " + dir_.File("stderr") + ")";
    const int status = RunCommand(command);
    job_ = ReadFile(dir_.File("job.prn"));
    stderr_ = ReadFile(dir_.File("stderr"));
    return status;
  }

  TempDir dir_;
  std::string job_;
  std::string stderr_;
};

TEST_F(CupsFilterTest, PrintsPostScriptAndPdfWithTheJobsOptions) {
  struct Case {
    const char* input;
    const char* contentType;
    const char* expectedCopies;
  };
  // PostScript from standard input (as CUPS pipes it after pstops, which asked for the copies
  // itself), PDF from a file.
  const Case cases[] = {
      {"< examples/three-pages.ps", "application/postscript", "1"},
      {"examples/three-pages.pdf", "application/pdf", "2"},
  };
  for (const Case& c : cases) {
    std::string input = c.input;
    input.replace(input.find("examples"), 8, SourcePath("examples"));
    ASSERT_EQ(0, Filter("2",
                        "sides=two-sided-long-edge media=iso_a4_210x297mm finishings=20 "
                        "job-password=4711 job-account-id=ACCT9 Duplex=DuplexNoTumble "
                        "PageSize=A4 SingleStaple=SingleStapleTopLeft print-color-mode=color",
                        input, c.contentType))
        << c.input << "\n"
        << stderr_;
    const cups_checks::CheckedJob checked = CheckDeviceJob(job_, dir_.path(), c.input);
    EXPECT_EQ("Quarterly report", AttributeValue(checked.ticket, "job-name")) << c.input;
    EXPECT_EQ("ann", AttributeValue(checked.ticket, "requesting-user-name")) << c.input;
    EXPECT_EQ("two-sided-long-edge", AttributeValue(checked.ticket, "sides")) << c.input;
    EXPECT_EQ("21000", AttributeValue(checked.ticket, "x-dimension")) << c.input;
    EXPECT_EQ("29700", AttributeValue(checked.ticket, "y-dimension")) << c.input;
    EXPECT_FALSE(AttributeValue(checked.ticket, "job-password").empty()) << checked.ticket;
    EXPECT_EQ("ann", AttributeValue(checked.ticket, "job-accounting-user-id")) << c.input;
    EXPECT_EQ("ACCT9", AttributeValue(checked.ticket, "job-account-id")) << c.input;
    EXPECT_EQ(c.expectedCopies, AttributeValue(checked.ticket, "copies")) << c.input;
    // The staple, from finishings=20 and from the PPD option alike, is the finishings' one value.
    const std::size_t finishings = checked.ticket.find("name=\"finishings\" syntax=\"1setOf\">");
    ASSERT_NE(std::string::npos, finishings) << checked.ticket;
    const std::size_t end = checked.ticket.find("</attribute>", finishings);
    const std::string values = checked.ticket.substr(finishings, end - finishings);
    EXPECT_NE(std::string::npos, values.find("syntax=\"enum\">20")) << values;
    EXPECT_EQ(values.find("syntax=\"enum\">"), values.rfind("syntax=\"enum\">")) << values;
    EXPECT_NE(std::string::npos, checked.postScript.find("/Duplex true /Tumble false"));
    EXPECT_NE(std::string::npos, stderr_.find("INFO: job written to -\n")) << stderr_;
    EXPECT_EQ(std::string::npos, stderr_.find("4711")) << stderr_;
    EXPECT_EQ(std::string::npos, stderr_.find("ACCT9")) << stderr_;
  }
}

// What the driver cannot do ends the filter with a non-zero status and one ERROR: line, which
// CUPS shows as the job's state message, with the passcode blanked out.
TEST_F(CupsFilterTest, FailuresAreErrorLinesWithoutSecrets) {
  WriteFile(dir_.File("broken.pdf"), "%PDF-1.4\nthis is no PDF\n");
  struct Case {
    const char* options;
    std::string input;
    const char* error;
  };
  const Case cases[] = {
      {"job-password=12ab", SourcePath("examples/three-pages.pdf"),
       "ERROR: PassCode takes up to 12 of the characters 0123456789, not \"***\"\n"},
      {"", dir_.File("broken.pdf"), "the PDF is damaged"},
      {"media=na_foolscap_8.5x13in", SourcePath("examples/three-pages.pdf"),
       "ERROR: AdvPaperSize takes one of AdvSizeLetter"},
      {"SingleStaple=Everywhere", SourcePath("examples/three-pages.pdf"),
       "ERROR: SingleStaple takes one of SingleStapleNone"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(0, Filter("1", c.options, c.input)) << c.options;
    EXPECT_NE(std::string::npos, stderr_.find(c.error)) << c.options << "\n" << stderr_;
    EXPECT_NE(std::string::npos, stderr_.find("ERROR: ")) << stderr_;
    EXPECT_EQ(std::string::npos, stderr_.find("12ab")) << stderr_;
    EXPECT_EQ(std::string::npos, job_.find("@PJL PTKT")) << c.options;
  }
  EXPECT_NE(0, Filter("1", "", "extra arguments"));
  EXPECT_NE(std::string::npos,
            stderr_.find("ERROR: usage: tessaly cups filter job-id user title copies options"))
      << stderr_;
}

TEST_F(CupsFilterTest, HoldTimesAndTheRestAreNotedAsInfoLines) {
  ASSERT_EQ(0, Filter("1", "job-hold-until=weekend finishings=50",
                      SourcePath("examples/three-pages.pdf")))
      << stderr_;
  EXPECT_NE(std::string::npos,
            stderr_.find("INFO: job-hold-until=weekend is held by CUPS, not the printer\n"))
      << stderr_;
  EXPECT_NE(std::string::npos,
            stderr_.find("INFO: finishings=50 is not something the printer can do\n"))
      << stderr_;
}

TEST(CupsCommandTest, PpdAndItsPath) {
  std::string ppd, path;
  ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " cups ppd -", &ppd));
  EXPECT_EQ(ReadFile(BuildPath("share/cups/model/tessaly/TessalyR4410.ppd")), ppd);
  ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " cups ppd-path", &path));
  EXPECT_EQ(BuildPath("share/cups/model/tessaly/TessalyR4410.ppd") + "\n", path);

  TempDir dir;
  ASSERT_EQ(0, RunCommand("cd " + dir.path() + " && " + BuildPath("tessaly") + " cups ppd q.ppd"));
  EXPECT_EQ(ppd, ReadFile(dir.File("q.ppd")));
  std::string output;
  EXPECT_NE(0,
            RunCommand(BuildPath("tessaly") + " cups ppd " + dir.File("no/such/q.ppd"), &output));
  EXPECT_NE(std::string::npos, output.find("tessaly: cannot write " + dir.File("no/such/q.ppd")))
      << output;
}

}  // namespace
