// Saved settings that come back: each profile saved, loaded in a new process and saved again
// gives the same ticket byte for byte; print and settings read the queue's settings, then a
// --settings ticket, then the -s values; a file that is not a ticket is refused with one line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Tessaly() { return BuildPath("tessaly"); }

// Runs `script` in a settings session of its own process, then stage 3 (which derives the
// features that follow others), then `final`, and saves the settings with the save dialog to
// `ticket`.
int SaveFromScript(const TempDir& dir, const std::string& name, const std::string& script,
                   const std::string& final, const std::string& ticket, std::string& output) {
  // The script file, the log and the queue folder are all named after `name`, so the save and load
  // runs of one profile keep separate files in the same TempDir.
  const std::string path = dir.File(name + ".script");
  // Order matters: init 1 comes before the profile's settings and init 3 after them, then `final`
  // for values that stage 3 would put back, and only then the save callback; popups prints any
  // message left by the save, which is why a clean save leaves `output` empty.
  WriteFile(path, "mode GenerateSettings\ninit 1\n" + script + "init 3\n" + final +
                      "assign SaveJobTicket.CurrentTextValue=" + ticket +
                      "\n"
                      "call SaveJobTicketOKCB\n"
                      "popups\n");
  // The log goes to a file and each run has its own queue folder, so `output` holds only what the
  // script prints; the exit status is left for the caller to check.
  return RunCommand(Tessaly() + " run --log " + dir.File(name + ".log") + " --queue " +
                        dir.File(name + "-queue") + " " + path,
                    &output);
}

// One saved-settings case: the settings commands to run, and the extra values the round-trip test
// uses around them.
struct Profile {
  const char* name;
  const char* script;
  const char* evidence;    // a line the first ticket holds, so the profile reached it
  const char* final = "";  // settings that stage 3 would put back to their defaults
};

// Each profile drives a different dialog area; each evidence string is an exact piece of the first
// ticket, so a changed attribute name, syntax or value fails the find even when the round trip
// still matches.
const Profile kProfiles[] = {
    {"plain", "", "<attribute name=\"sides\" syntax=\"keyword\">one-sided</attribute>"},
    {"custom-size",
     "set AdvPaperSize=AdvSizeCustom\nassign MediaSizeXDim=20000\nassign MediaSizeYDim=30000\n",
     "<attribute name=\"x-dimension\" syntax=\"integer\">20000</attribute>"},
    {"secure",
     "set JobType=JobSecure\nassign PassCode=4711\nassign ConfirmPass=4711\n"
     "assign PromptForPassCode=0\n",
     "<attribute name=\"job-password-encryption\""},
    {"saved-job",
     "set JobType=JobSaved\nassign SavedFilename=report\nassign STMMailbox=7\n"
     "assign SaveSecureJob=1\nassign SecureSavedPassCode=1234\n"
     "assign SecureSavedConfirmPass=1234\nassign PromptForSavedPassCode=0\n",
     "<attribute name=\"save-location-mailbox-number\" syntax=\"integer\">7</attribute>"},
    {"fax",
     "set JobType=JobLanFax\npress LanFax Add Button\nset RecipientName=Ann\n"
     "set RecipientFaxNumber=5551234\nset RecipientEmail=ann@example.org\n"
     "press LanFaxAddRcpt OK Button\npress LanFax Add Button\nset RecipientName=Bob\n"
     "set RecipientFaxNumber=666\npress LanFaxAddRcpt OK Button\n"
     "assign LanFax Dialing Prefix=1\nassign LanFax Dialing Prefix Info=9\n"
     "assign LanFax Resolution=2\nassign LanFax Send Time=1\nassign SendAtHr=3\n"
     "assign SendAtMin=15\nassign SendAtAmPm=1\nassign Sender Fax Name=Zed\n",
     "<attribute name=\"destination-uri\" syntax=\"uri\">9-5551234</attribute>"},
    {"covers-inserts-exceptions",
     "assign CoverOptions=4\nassign CFSize=SizeLegal\nassign CFColor=ColorBlue\n"
     "assign CFPrinting=CoverPrintFront\nassign CBType=TypeCoated\nassign CBPPI=1\n"
     "assign InsertedPages=3,5\nassign AddInsertOptions=1\nassign InsertQuantity=2\n"
     "assign InsertColor=ColorBuff\ncall SPAddInsertsOK\n"
     "assign InsertedPages=\nassign AddInsertOptions=0\nassign InsertQuantity=1\n"
     "assign InsertColor=ColorJob\nassign InsertPPI=1\ncall SPAddInsertsOK\n"
     "assign ExceptionPageRanges=7-9\nassign ExceptionDuplex=ExceptionOneSided\n"
     "assign ExceptionType=TypeCoated\ncall SPAddExceptionsOK\n"
     "assign ExceptionPageRanges=12\nassign ExceptionDuplex=ExceptionSidesJob\n"
     "assign ExceptionType=TypeJob\nassign ExceptionColor=ColorBlue\ncall SPAddExceptionsOK\n"
     "assign ExcepImageShiftOptions=1\nassign ExcepSide1XDim=150\nassign ExcepSide1YDim=-40\n",
     "<attribute name=\"media\" syntax=\"keyword\">post-fuser-inserter</attribute>"},
    {"booklet-finishing-trim",
     "set PageLayout=LayoutBooklet\nset BookletFinishing=BookletFoldStaple\nset SquareFold=1\n"
     "set SquareFoldOptions=SquareFoldHigh\nset TrimOutsideEdge=1\nassign CoverOptions=1\n"
     "assign CFColor=ColorBlue\n",
     "<attribute name=\"booklet-trim-width\" syntax=\"integer\">12953</attribute>",
     // The trim length follows the sheet at stage 3; a length of the user's comes after it.
     "set TrimPaperUnits=TrimInches\nset TrimLengthInches=5.1\n"},
    {"staples-offset-separators",
     "set DualStaple=DualStapleLeft\nset FourHolePunch=FourHolePunchTop\n"
     "set JobOffset=OffsetSetAndSubset\nset SubsetValue=10\nset CMYKSourceColor=2\n"
     "set SeparatorOptions=1\nset SeparatorTray=SepTrayInserter\n",
     "<attribute name=\"value\" syntax=\"enum\">94</attribute>"},
    {"image-shift-tabs",
     "set Duplex=DuplexLongEdge\nassign ImageShiftOptions=ShiftIndependent\n"
     "assign Side1XDim=254\nassign Side1YDim=-127\nassign Side2XDim=30\nassign Side2YDim=40\n"
     "assign AdvPaperType=AdvTypePreCutTabs\nassign NumberInSequence=5\n"
     "assign TabMarginShift=TabShiftCustom\nassign TabMarginUnits=TabMarginMillimetres\n"
     "assign CustomTabMargin=9.5\nassign ExceptionPageRanges=2\n"
     "assign ExceptionColor=ColorBlue\ncall SPAddExceptionsOK\n"
     "assign ExcepImageShiftOptions=1\nassign ExcepSide1XDim=11\nassign ExcepSide1YDim=22\n"
     "assign ExcepSide2XDim=33\nassign ExcepSide2YDim=44\n",
     "<attribute name=\"pre-cut-tabs-image-shift\" syntax=\"integer\" "
     "must-honor=\"true\">950</attribute>"},
};

// Each profile is saved, then its ticket is loaded in a second process with the `settings` script
// command and saved again, and the two files must be identical; the evidence check keeps an empty
// or all-default ticket from passing trivially.
TEST(SettingsRoundTripTest, EveryProfileSavedLoadedAndSavedAgainIsTheSameTicket) {
  for (const Profile& profile : kProfiles) {
    // A fresh TempDir for each profile, so no queue settings or tickets carry over from one
    // profile to the next.
    TempDir dir;
    const std::string first = dir.File("first.xml");
    const std::string second = dir.File("second.xml");
    std::string output;
    // ASSERT inside the loop ends the whole test at the first failing save, so later profiles are
    // not run.
    ASSERT_EQ(0, SaveFromScript(dir, "save", profile.script, profile.final, first, output))
        << profile.name << "\n"
        << output;
    // The first save must print nothing; a popup from the save dialog or a script message would
    // show up here.
    ASSERT_EQ("", output) << profile.name;
    const std::string saved = ReadFile(first);
    EXPECT_NE(std::string::npos, saved.find(profile.evidence)) << profile.name << "\n" << saved;
    // The load script is only "settings <first ticket>" with no final values, run in the "load"
    // queue folder, so the second ticket can come only from the first file; this run's output is
    // not checked for emptiness.
    ASSERT_EQ(0, SaveFromScript(dir, "load", "settings " + first + "\n", "", second, output))
        << profile.name << "\n"
        << output;
    // Byte-for-byte equality: any attribute lost, reordered or reformatted by loading shows as a
    // difference.
    EXPECT_EQ(saved, ReadFile(second)) << profile.name;
  }
}

// The ticket lines of a device job.
std::string TicketOf(const std::string& job) {
  std::istringstream lines(job);
  std::string ticket;
  for (std::string line; std::getline(lines, line);) {
    // rfind(prefix, 0) == 0 is a starts-with test; the prefix "@PJL PTKT " is 10 characters, hence
    // substr(10), and each kept line gets its newline back while every other job line is dropped.
    if (line.rfind("@PJL PTKT ", 0) == 0) ticket += line.substr(10) + "\n";
  }
  return ticket;
}

// Returns the text between the copies attribute's opening tag and the next '<', e.g. "3" for a
// ticket holding ...integer">3</attribute>; a ticket without the attribute gives "", which then
// fails the comparisons instead of throwing.
std::string Copies(const std::string& ticket) {
  const std::string open = "<attribute name=\"copies\" syntax=\"integer\">";
  const std::size_t at = ticket.find(open);
  if (at == std::string::npos) return "";
  const std::size_t start = at + open.size();
  // With no '<' after the tag, find gives npos and substr takes the rest of the ticket.
  return ticket.substr(start, ticket.find('<', start) - start);
}

// Fixture around one TempDir: the document, the "queue" folder with its .settings file, the log
// and the job file all live there, and the helpers only build paths into it.
class QueueSettingsTest : public ::testing::Test {
 protected:
  // A minimal one-page PostScript document that every print in this fixture sends.
  void SetUp() override { WriteFile(dir_.File("doc.ps"), "%!PS-Adobe-3.0\nshowpage\n"); }

  // When no `output` is given, the command's text goes into a local and is discarded; only the
  // exit status comes back.
  int Run(const std::string& arguments, std::string* output = nullptr) {
    std::string ignored;
    return RunCommand(Tessaly() + " " + arguments, output ? output : &ignored);
  }
  std::string Queue() const { return dir_.File("queue"); }
  std::string Settings() const { return Queue() + "/.settings"; }
  // Padded with spaces on both sides so it can sit between the subcommand and the next option.
  std::string Log() const { return " --log " + dir_.File("log") + " "; }
  // Prints with `options` and gives the job's ticket.
  std::string PrintTicket(const std::string& options) {
    const std::string job = dir_.File("job.prn");
    std::string output;
    // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function that
    // returns a value; the job file is read whether or not the print succeeded.
    EXPECT_EQ(0, Run("print" + Log() + "--queue " + Queue() + " --output " + job + " " + options +
                         " " + dir_.File("doc.ps"),
                     &output))
        << output;
    // job.prn is reused by every call of this helper.
    return TicketOf(ReadFile(job));
  }

  TempDir dir_;
};

TEST_F(QueueSettingsTest, PrintReadsTheQueueThenTheTicketThenTheValues) {
  // This queue stores Copies=3 with two-sided printing; "other" stores Copies=5 and one-sided
  // printing, giving a second ticket to load with --settings.
  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + Queue() + " -s Copies=3 -s Duplex=1"));
  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + dir_.File("other") + " -s Copies=5"));
  const std::string file = dir_.File("other") + "/.settings";

  struct Case {
    std::string options;
    const char* copies;
  };
  // Precedence traced: no options gives the queue's 3; --settings replaces it with the ticket's 5;
  // -s Copies=7 after the ticket beats both; -s Copies=9 alone beats the queue's 3.
  const Case cases[] = {
      {"", "3"},
      {"--settings " + file, "5"},
      {"--settings " + file + " -s Copies=7", "7"},
      {"-s Copies=9", "9"},
  };
  for (const Case& c : cases) {
    const std::string ticket = PrintTicket(c.options);
    EXPECT_EQ(c.copies, Copies(ticket)) << c.options;
  }
  // A saved ticket holds every setting: the other queue's one-sided printing replaces this
  // queue's two-sided one.
  EXPECT_NE(std::string::npos,
            PrintTicket("").find("<attribute name=\"sides\" syntax=\"keyword\">two-sided"));
  EXPECT_NE(std::string::npos, PrintTicket("--settings " + file)
                                   .find("<attribute name=\"sides\" syntax=\"keyword\">one-sided"));
}

TEST_F(QueueSettingsTest, SettingsKeepTheQueueTakeATicketAndReset) {
  // A queue saved with no values gives the default settings file, kept to compare with the reset
  // at the end.
  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + dir_.File("fresh")));
  const std::string defaults = ReadFile(dir_.File("fresh") + "/.settings");

  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + Queue() + " -s Copies=3"));
  // A second save without values keeps what the first saved.
  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + Queue() + " -s Duplex=1"));
  // Read from the stored .settings file itself, not from a print, so this checks what was written.
  EXPECT_EQ("3", Copies(ReadFile(Settings())));

  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + dir_.File("other") + " -s Copies=5"));
  // Given only --settings, the queue must store exactly that ticket; the comparison below is byte
  // for byte against the other queue's file.
  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + Queue() + " --settings " + dir_.File("other") +
                   "/.settings"));
  EXPECT_EQ(ReadFile(dir_.File("other") + "/.settings"), ReadFile(Settings()));

  // --reset must bring the file back to what a fresh queue writes, byte for byte.
  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + Queue() + " --reset"));
  EXPECT_EQ(defaults, ReadFile(Settings()));
}

TEST_F(QueueSettingsTest, TicketShowPrintsWhatDiffersOrEverything) {
  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + Queue() +
                   " -s Copies=3 -s JobType=JobSecure -s PassCode=4711 -s ConfirmPass=4711"));
  struct stat info {};
  ASSERT_EQ(0, stat(Settings().c_str(), &info));
  // Masking with 0777 drops the file-type bits, leaving only the permission bits to compare with
  // 0600.
  EXPECT_EQ(0600u, info.st_mode & 0777u) << "a ticket with a passcode is the owner's alone";

  std::string output;
  ASSERT_EQ(0, Run("ticket show" + Log() + Settings(), &output)) << output;
  // Without --all only settings that differ from the defaults are printed, one NAME=value line
  // each and in this order; JobSecure is shown by its number, 1.
  EXPECT_EQ("JobType=1\nPassCode=4711\nConfirmPass=4711\nCopies=3\n", output);
  ASSERT_EQ(0, Run("ticket show --all" + Log() + Settings(), &output)) << output;
  // The leading newline makes each match a whole line that is not the first, and Duplex=0 shows
  // that default values are listed too.
  EXPECT_NE(std::string::npos, output.find("\nCopies=3\n"));
  EXPECT_NE(std::string::npos, output.find("\nDuplex=0\n"));
}

// A file that is not a ticket is refused with one line before anything changes: no job, and the
// queue's settings as they were.
TEST_F(QueueSettingsTest, AFileThatIsNotATicketIsRefusedWithOneLine) {
  // A non-default Copies=3 so that a refused run which rewrote the settings would show.
  ASSERT_EQ(0, Run("settings" + Log() + "--queue " + Queue() + " -s Copies=3"));
  const std::string before = ReadFile(Settings());
  // A valid ticket to cut short or pad out in the cases below.
  const std::string good = ReadFile(Settings());
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // truncated keeps the first third of a valid ticket; huge appends 17u << 20 = 17,825,792 spaces,
  // past the 16 MB the message names; foreign is well-formed XML with the wrong root element.
  const Case cases[] = {
      {"malformed", "<otif><job-attributes></otif>", "not well-formed XML"},
      {"truncated", good.substr(0, good.size() / 3), "not well-formed XML"},
      {"huge", good + std::string(17u << 20, ' '), "larger than 16 MB"},
      {"foreign", "<?xml version=\"1.0\"?><html/>", "its root element is <html>, not <otif>"},
  };
  for (const Case& c : cases) {
    const std::string file = dir_.File(c.name);
    WriteFile(file, c.text);
    std::string output;
    // -s Copies=8 rides along so the refusal is shown to drop the values as well; the exit status
    // must be 1.
    EXPECT_EQ(
        1, Run("settings" + Log() + "--queue " + Queue() + " --settings " + file + " -s Copies=8",
               &output))
        << c.name;
    // 31 is the length of "tessaly: " (9) plus " is not a job ticket: " (22), so this compares the
    // fixed start of the message with the file name inside it.
    EXPECT_EQ("tessaly: " + file + " is not a job ticket: ", output.substr(0, 31 + file.size()))
        << c.name << ": " << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << c.name << ": " << output;
    // Exactly one newline in the whole output: the refusal is a single line.
    EXPECT_EQ(1, std::count(output.begin(), output.end(), '\n')) << c.name << ": " << output;
    // The queue's settings file must be unchanged after every refused case.
    EXPECT_EQ(before, ReadFile(Settings())) << c.name;

    const std::string job = dir_.File("refused.prn");
    // The same file given to print must also fail with 1; refused.prn is never created by a
    // passing case, so the access check holds over all iterations.
    EXPECT_EQ(1, Run("print" + Log() + "--queue " + Queue() + " --settings " + file + " --output " +
                         job + " " + dir_.File("doc.ps"),
                     &output))
        << c.name;
    EXPECT_NE(0, access(job.c_str(), F_OK)) << c.name << ": a job was written";
  }
}

}  // namespace
