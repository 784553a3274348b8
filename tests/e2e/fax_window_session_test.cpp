// A LAN fax printed from a scripted window session: recipients typed in the recipient dialog
// (one also stored in the personal phonebook), one removed after the question, one taken from
// the phonebook, and the job's ticket checked with xmllint.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// The ticket lines of a device job: its "@PJL PTKT " lines without the prefix.
std::string TicketOf(const std::string& job) {
  // Splits the job on '\n' only, so a line that ends in a carriage return keeps it in the ticket,
  // and a job with no ticket lines gives an empty string.
  std::istringstream lines(job);
  std::string ticket;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can only match at the start, so this is a prefix test; substr(10)
    // drops the ten characters of "@PJL PTKT ", and each kept line gets its newline back.
    if (line.rfind("@PJL PTKT ", 0) == 0) ticket += line.substr(10) + "\n";
  }
  return ticket;
}

TEST(FaxWindowSessionTest, RecipientsFromTheDialogAndThePhonebookReachTheTicket) {
  TempDir dir;
  const std::string job = dir.File("job.prn");
  // The script ends with Bob first and Ann second: Ann is stored in the phonebook, removed as
  // record 0 after the yes answer, then added again from the phonebook at the end of the list.
  WriteFile(dir.File("fax.script"),
            "mode GUIPrint\n"
            "input " +
                SourcePath("examples/three-pages.ps") +
                "\n"
                "output " +
                job +
                "\n"
                "init\n"
                "set JobType=JobLanFax\n"
                // Print without recipients opens the fax window.
                "press Print PushButton\n"
                "expect Lan Fax Window.Visibility=1\n"
                "press LanFax Add Button\n"
                "set RecipientName=Ann\n"
                "set RecipientFaxNumber=555-12 34\n"
                "set AddToPersonalPB=1\n"
                "expect LanFaxAddRcpt OK Button.Sensitivity=1\n"
                "press LanFaxAddRcpt OK Button\n"
                "press LanFax Add Button\n"
                "set RecipientName=Bob\n"
                "set RecipientFaxNumber=666\n"
                "press LanFaxAddRcpt OK Button\n"
                "expect LanFax Add Recipient Window.Visibility=0\n"
                // Ann is removed after the question, answered yes.
                "set FaxRecipientListBoxDataGroup.RecordInFocus=0\n"
                "expect LanFax Remove Button.Sensitivity=1\n"
                "answer yes\n"
                "press LanFax Remove Button\n"
                "records FaxRecipientListBoxDataGroup\n"
                // ... and comes back from the personal phonebook.
                "press LanFax Add From PB Button\n"
                "expect Add Rcpt From PB Window.Visibility=1\n"
                "records FaxPBListBoxDataGroup\n"
                "set FaxPBListBoxDataGroup.RecordInFocus=0\n"
                "expect AddFaxRcptDialogAddButton.Sensitivity=1\n"
                "press AddFaxRcptDialogAddButton\n"
                "press Add Rcpt From PB OK Button\n"
                "press Lan Fax Window OK Button\n"
                "records FaxRecipientListBoxDataGroup\n"
                "popups\n"
                "press Print PushButton\n"
                "get Not reached\n");
  std::string output;
  // XDG_DATA_HOME puts the personal phonebook under the temporary directory, where the mode check
  // at the end finds it; on a non-zero exit both the output and the log are shown.
  ASSERT_EQ(0, RunCommand("XDG_DATA_HOME=" + dir.File("data") + " " + BuildPath("tessaly") +
                              " run --log " + dir.File("log") + " --queue " + dir.File("q") + " " +
                              dir.File("fax.script"),
                          &output))
      << output << ReadFile(dir.File("log"));

  // The list key joins name and number as typed, "Bob" and "666" giving "Bob666", and the fields
  // are tab separated.
  EXPECT_NE(std::string::npos,
            output.find("RecipientListBoxKey=Bob666\tRecipientListBoxType=Individual\t"
                        "RecipientListBoxName=Bob\tRecipientListBoxFaxNumber=666\t"))
      << output;
  // The question quotes the recipient with "\r\n" between name and number, so the match must hold
  // those characters exactly.
  EXPECT_NE(std::string::npos,
            output.find("Question\t\tName:   Ann\r\nFax Number:   555-12 34\r\n\nAre you sure you "
                        "want to remove this Recipient?"))
      << output;
  // The phonebook key drops the dash and space from the number: "Ann" and "555-12 34" give
  // "Ann5551234".
  EXPECT_NE(std::string::npos, output.find("PBListBoxKey=Ann5551234\tPBListBoxType=Individual"))
      << output;

  // The ticket is written to a file because xmllint validates a file against the DTD; a failure
  // prints the ticket too.
  const std::string ticket = TicketOf(ReadFile(job));
  WriteFile(dir.File("ticket.xml"), ticket);
  EXPECT_EQ(0, RunCommand("xmllint --noout --dtdvalid " + DataPath("otif-v02076.dtd") + " " +
                              dir.File("ticket.xml"),
                          &output))
      << output << ticket;
  // Whole elements are matched, so a name only inside some other attribute does not count.
  const std::size_t bob =
      ticket.find(R"(<attribute name="recipient-name" syntax="name">Bob</attribute>)");
  const std::size_t ann =
      ticket.find(R"(<attribute name="recipient-name" syntax="name">Ann</attribute>)");
  EXPECT_NE(std::string::npos, bob) << ticket;
  EXPECT_NE(std::string::npos, ann) << ticket;
  // The ticket must follow the list's order, which puts Ann after Bob once she has come back from
  // the phonebook.
  EXPECT_LT(bob, ann) << "the recipients in the list's order";
  // The ticket keeps the number as typed, with its dash and space, unlike the phonebook key.
  EXPECT_NE(std::string::npos, ticket.find("555-12 34")) << ticket;

  struct stat info;
  ASSERT_EQ(0, stat(dir.File("data/tessaly/db/phonebook/user").c_str(), &info));
  // Masking with 07777 drops the file type bits, leaving the permission and special bits; 01777 is
  // read, write and execute for all plus the sticky bit.
  EXPECT_EQ(01777u, info.st_mode & 07777u);
}

}  // namespace
