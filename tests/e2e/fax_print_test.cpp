// Sending a LAN fax from the command line: recipients given with --fax-to reach the ticket, which
// validates against the DTD; malformed or missing recipients are refused with one line and no job.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <string>

#include "tests/support/device_job.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::DataPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kDocument =
    "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%BeginSetup\n%%EndSetup\n%%Page: 1 1\n"
    "/Helvetica findfont 20 scalefont setfont 72 700 moveto (Document page) show showpage\n"
    "%%EOF\n";

class FaxPrintTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_.File("doc.ps"), kDocument); }

  // Runs tessaly print on doc.ps with `options`; returns the exit status.
  int Print(const std::string& options, std::string& output) {
    unlink(Job().c_str());
    return RunCommand(BuildPath("tessaly") + " print --log " + dir_.File("log") + " --queue " +
                          dir_.File("q") + " --output " + Job() + " " + options + " " +
                          dir_.File("doc.ps"),
                      &output);
  }

  // The job's ticket, without its PJL prefixes.
  std::string Ticket() { return testing_support::TicketOfJob(ReadFile(Job())); }

  std::string Job() const { return dir_.File("job.prn"); }

  TempDir dir_;
};

TEST_F(FaxPrintTest, RecipientsGivenOnTheCommandLineReachTheTicket) {
  std::string output;
  ASSERT_EQ(0, Print("--fax-to '555-12 34,Ann (QA)' --fax-to '555 99,Bob\\' --fax-to 0123", output))
      << output << ReadFile(dir_.File("log"));
  const std::string ticket = Ticket();
  WriteFile(dir_.File("ticket.xml"), ticket);
  EXPECT_EQ(0, RunCommand("xmllint --noout --dtdvalid " + DataPath("otif-v02076.dtd") + " " +
                              dir_.File("ticket.xml"),
                          &output))
      << output;
  EXPECT_NE(std::string::npos, ticket.find("\"fax-out-col\"")) << ticket;
  // Each recipient with its number as typed and its name; a recipient without a name is named
  // by its number.
  std::size_t at = 0;
  for (const char* text :
       {">555-12 34<", ">Ann (QA)<", ">555 99<", ">Bob\\<", ">0123<", ">0123<"}) {
    at = ticket.find(text, at);
    ASSERT_NE(std::string::npos, at) << text << " missing or out of order in\n" << ticket;
    ++at;
  }
}

// Today's date as the cover sheet prints it.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%Y", &local);
  return text;
}

TEST_F(FaxPrintTest, ACoverSheetPrintsTheRecipientsNoteAndDateBeforeTheDocument) {
  std::string output;
  const std::string before = Today();
  ASSERT_EQ(0, Print("--fax-to '555-12 34,Ann (QA)' --fax-to '555 99,Bob\\' "
                     "-s 'LanFax Cover Sheet Option=1' "
                     "-s \"LanFax Cover Sheet Notes=$(printf 'Call me :)\\nSecond (line')\"",
                     output))
      << output << ReadFile(dir_.File("log"));
  const std::string after = Today();
  const std::optional<std::string> postScript = testing_support::PostScriptOfJob(ReadFile(Job()));
  ASSERT_TRUE(postScript);
  WriteFile(dir_.File("body.ps"), *postScript);
  WriteFile(dir_.File("ticket.xml"), Ticket());
  EXPECT_EQ(0, RunCommand("xmllint --noout --dtdvalid " + DataPath("otif-v02076.dtd") + " " +
                              dir_.File("ticket.xml"),
                          &output))
      << output;
  for (const char* name : {">Ann (QA)<", ">Bob\\<"})
    EXPECT_NE(std::string::npos, Ticket().find(name)) << name;

  // One page more than the document, and Ghostscript reads it all without an error.
  EXPECT_EQ(2, testing_support::GhostscriptPages(dir_.File("body.ps"), output)) << output;
  ASSERT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -dFirstPage=1 "
                          "-dLastPage=1 -o - " +
                              dir_.File("body.ps"),
                          &output))
      << output;
  for (const std::string text :
       {"Fax Cover Sheet", "Ann (QA), Bob\\", "Call me :)", "Second (line"})
    EXPECT_NE(std::string::npos, output.find(text)) << text << " not on the cover:\n" << output;
  EXPECT_TRUE(output.find(before) != std::string::npos || output.find(after) != std::string::npos)
      << "no date " << before << " on the cover:\n"
      << output;
  ASSERT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -dFirstPage=2 "
                          "-dLastPage=2 -o - " +
                              dir_.File("body.ps"),
                          &output));
  EXPECT_NE(std::string::npos, output.find("Document page")) << output;
}

TEST_F(FaxPrintTest, AFaxWithoutRecipientsOrWithMalformedOnesIsRefusedWithoutAJob) {
  const struct {
    std::string options;
    std::string message;
  } cases[] = {
      {"-s JobType=JobLanFax", "a LAN fax needs at least one recipient"},
      {"--fax-to ',Ann'", "has no fax number"},
      {"--fax-to '555,Team [A]'", "a name cannot hold"},
      {"--fax-to '555,A;B'", "a name cannot hold"},
      // The same name and number, written with other punctuation, is the same recipient.
      {"--fax-to '555-12 34,Ann' --fax-to '555 12-34,Ann'", "repeats a recipient"},
      {"-s JobType=JobProof --fax-to 555", "another job type"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(2, Print(c.options, output)) << c.options;
    EXPECT_NE(std::string::npos, output.find(c.message)) << c.options << "\n" << output;
    EXPECT_NE(0, access(Job().c_str(), F_OK)) << c.options << ": a job was written";
  }
}

}  // namespace
