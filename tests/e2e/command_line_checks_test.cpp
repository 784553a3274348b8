// Settings given on the command line are held to what the window's controls and dialogs would
// accept: a refused value is one line naming the setting and what it takes, exit status 2, and
// neither a job nor saved settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::SourcePath;
using testing_support::TempDir;

// One refused case: `options` is passed word for word after the command's own arguments, and
// `line` is compared with the whole captured output plus a newline, so any extra output fails the
// case.
struct Refusal {
  const char* options;
  const char* line;  // the whole line on standard error
};

// Each case here must be refused both by print and by settings. The numbers are checked at their
// edges: 13 against 1 to 12, and 60 against 0 to 59. MediaSizeXDim=9000 is in hundredths of a
// millimetre, so 90 mm, which is 9000 / 2540 = 3.543307 in. The line for 99999999 shows 100000000.
const Refusal kRefusals[] = {
    {"-s DelayHr=13", "tessaly: DelayHr takes 1 to 12, not \"13\""},
    {"-s JobType=delayed -s DelayHr=2147483647",
     "tessaly: DelayHr takes 1 to 12, not \"2147483647\""},
    {"-s DelayMin=60", "tessaly: DelayMin takes 0 to 59, not \"60\""},
    {"-s PrintAmpm=noon",
     "tessaly: PrintAmpm takes one of TimeAM, TimePM (or its keyword, or 0 to 1), not \"noon\""},
    {"-s SendAtHr=0", "tessaly: SendAtHr takes 1 to 12, not \"0\""},
    {"-s SendAtMin=-1", "tessaly: SendAtMin takes 0 to 59, not \"-1\""},
    {"-s FontSize=nan", "tessaly: FontSize takes 4 to 144, not \"nan\""},
    {"-s PaperWidthInches=inf", "tessaly: PaperWidthInches takes a finite number, not \"inf\""},
    {"-s AdvPaperSize=AdvSizeCustom -s PaperWidthInches=1 -s PaperHeightInches=99999999",
     "tessaly: custom paper size 1 x 100000000 in: The paper size value is out of the range "
     "supported by this device. It takes: Width: (3.93\" - 13.00\"), Height: (5.82\" - 13.00\"); "
     "or Width: (5.82\" - 13.00\"), Height: (5.82\" - 26.00\")"},
    {"-s AdvPaperSize=AdvSizeCustom -s PaperUnits=PaperUnitsMillimetres -s PaperWidthMM=90 "
     "-s PaperHeightMM=200",
     "tessaly: custom paper size 90 x 200 mm: The paper size value is out of the range supported "
     "by this device. It takes: Width: (100.00 - 330.20 mm), Height: (148.00 - 330.20 mm); or "
     "Width: (148.00 - 330.20 mm), Height: (148.00 - 660.40 mm)"},
    {"-s AdvPaperSize=AdvSizeCustom -s MediaSizeXDim=9000 -s MediaSizeYDim=20000",
     "tessaly: custom paper size 3.543307 x 7.874016 in: The paper size value is out of the "
     "range supported by this device. It takes: Width: (3.93\" - 13.00\"), Height: (5.82\" - "
     "13.00\"); or Width: (5.82\" - 13.00\"), Height: (5.82\" - 26.00\")"},
    {"-s PaperWidthInches=5 -s PaperHeightInches=7",
     "tessaly: PaperWidthInches sets a custom paper size: give -s AdvPaperSize=AdvSizeCustom with "
     "it"},
    {"-s AdvPaperSize=AdvSizeCustom -s PaperWidthMM=150",
     "tessaly: PaperWidthMM is read only with -s PaperUnits=PaperUnitsMillimetres; the custom size "
     "is taken from PaperWidthInches and PaperHeightInches"},
    {"-s JBAEnabled=AccountingUserAccount",
     "tessaly: JBAEnabled=AccountingUserAccount needs JBAUserID and JBAAccountID, and JBABillID "
     "and JBABillPasscode empty or not only blanks"},
    {"-s JBAEnabled=AccountingBilling -s AcctPrompt=PromptNever",
     "tessaly: JBAEnabled=AccountingBilling needs JBABillID, and JBABillPasscode empty or not "
     "only blanks"},
    {"-s JBAEnabled=AccountingBilling -s JBABillID=b7 -s JBABillPasscode=\"    \"",
     "tessaly: JBAEnabled=AccountingBilling needs JBABillID, and JBABillPasscode empty or not "
     "only blanks"},
    {"-s JBAEnabled=AccountingUser -s JBAUserID=ann -s JBAUserPasscode=abc",
     "tessaly: JBAUserPasscode, JBABillPasscode: The passcode must be at least 4 characters long "
     "or left blank if it is not required."},
    {"-s JBAEnabled=AccountingBilling -s JBABillID=b7 -s JBABillPasscode=xy",
     "tessaly: JBAUserPasscode, JBABillPasscode: The passcode must be at least 4 characters long "
     "or left blank if it is not required."},
    {"-s PassCode=12ab",
     "tessaly: PassCode takes up to 12 of the characters 0123456789, not "
     "\"12ab\""},
    {"-s PassCode=1234567890123",
     "tessaly: PassCode takes up to 12 of the characters 0123456789, not \"1234567890123\""},
};

// Refusals that only a print makes: a print cannot ask for a passcode or a page size later.
const Refusal kPrintRefusals[] = {
    {"-s JobType=secure",
     "tessaly: PassCode: For Secure Prints, a 1-12 digit password is required."},
    {"-s JobType=saved -s SaveSecureJob=1",
     "tessaly: SecureSavedPassCode: For Secure Prints, a 1-12 digit password is required."},
    {"-s JobType=secure -s PassCode=1234 -s ConfirmPass=4321",
     "tessaly: PassCode: You must enter a 1-12 digit Passcode and re-enter it for confirmation in "
     "order to use the Secure Print feature."},
    {"-s JBAEnabled=AccountingUserAccount -s AcctPrompt=PromptAlways",
     "tessaly: JBAEnabled=AccountingUserAccount needs JBAUserID and JBAAccountID, and JBABillID "
     "and JBABillPasscode empty or not only blanks"},
    {"--page-size NoSuchSize",
     "tessaly: --page-size: no page size named \"NoSuchSize\" (for example Letter, Legal, Tabloid, "
     "A4, A3 or a size keyword such as na_letter)"},
};

class CommandLineChecksTest : public ::testing::Test {
 protected:
  // Runs the built binary with the subcommand, then `--log` and `--queue` inside the temporary
  // folder, then the options. It returns the exit status and fills `output` with what RunCommand
  // captured.
  int Run(const std::string& command, const std::string& options, std::string& output) {
    return RunCommand(BuildPath("tessaly") + " " + command + " --log " + dir_.File("log") +
                          " --queue " + dir_.File("q") + " " + options,
                      &output);
  }
  // The output file comes before the options and the input file comes last, so every case prints
  // the same three-page PostScript to job.prn.
  int Print(const std::string& options, std::string& output) {
    return Run("print",
               "--output " + dir_.File("job.prn") + " " + options + " " +
                   SourcePath("examples/three-pages.ps"),
               output);
  }
  // True when the name exists under the test's temporary folder; `access` with F_OK checks
  // existence only.
  bool Exists(const std::string& name) { return access(dir_.File(name).c_str(), F_OK) == 0; }

  // The folder is shared by every iteration of a test's loop. A job.prn or .settings left by one
  // case therefore also fails the checks of the cases after it.
  TempDir dir_;
};

// A refused value must leave nothing behind: no job.prn from print and no q/.settings from
// settings. Both must also give the same line and exit status 2.
TEST_F(CommandLineChecksTest, RefusedValuesPrintNothingAndSaveNothing) {
  for (const Refusal& refusal : kRefusals) {
    std::string output;
    EXPECT_EQ(2, Print(refusal.options, output)) << refusal.options;
    EXPECT_EQ(std::string(refusal.line) + "\n", output) << refusal.options;
    EXPECT_FALSE(Exists("job.prn")) << refusal.options;

    // The same options go to settings, which writes to the queue folder, so refusal there is
    // checked by q/.settings staying absent.
    EXPECT_EQ(2, Run("settings", refusal.options, output)) << refusal.options;
    EXPECT_EQ(std::string(refusal.line) + "\n", output) << refusal.options;
    EXPECT_FALSE(Exists("q/.settings")) << refusal.options;
  }
  // These cases are checked with print only, because the next test shows that settings accepts
  // some of them (secure without a PassCode, PromptAlways without IDs).
  for (const Refusal& refusal : kPrintRefusals) {
    std::string output;
    EXPECT_EQ(2, Print(refusal.options, output)) << refusal.options;
    EXPECT_EQ(std::string(refusal.line) + "\n", output) << refusal.options;
    EXPECT_FALSE(Exists("job.prn")) << refusal.options;
  }
}

// Settings saved without the print-time values must succeed and write q/.settings, because the
// missing values can still be asked for when a job prints.
TEST_F(CommandLineChecksTest, SettingsMayLeaveThePrintTimePromptsToThePrint) {
  std::string output;
  for (const char* options :
       {"-s JobType=secure", "-s JBAEnabled=AccountingUserAccount -s AcctPrompt=PromptAlways"}) {
    // The captured output is added to the failure message, so a refusal line shows up when this
    // check fails.
    EXPECT_EQ(0, Run("settings", options, output)) << options << "\n" << output;
    EXPECT_TRUE(Exists("q/.settings")) << options;
  }
}

// Values at the accepted edge of each range: DelayHr=1 and DelayMin=59, and a 4-character user
// passcode, where "abc" in kRefusals is refused.
TEST_F(CommandLineChecksTest, AcceptedValuesPrint) {
  for (const char* options :
       {"-s JobType=secure -s PassCode=1234", "-s JobType=delayed -s DelayHr=1 -s DelayMin=59",
        "-s JBAEnabled=AccountingUser -s JBAUserID=ann -s JBAUserPasscode=abcd"}) {
    std::string output;
    EXPECT_EQ(0, Print(options, output)) << options << "\n" << output;
    EXPECT_TRUE(Exists("job.prn")) << options;
  }
}

// A custom size given on the command line goes through the custom part's own conversion: the
// ticket carries it in hundredths of a millimetre, the shorter side as the width.
TEST_F(CommandLineChecksTest, ACustomSizeReachesTheTicketFromEitherUnitOrFromHundredths) {
  struct Case {
    const char* options;
    const char* width;
    const char* height;
  };
  // Each case gives expected ticket values in hundredths of a millimetre, with the shorter side as
  // width. 5 x 7 in gives 5 * 2540 = 12700 and 7 * 2540 = 17780. 250 x 150 mm is swapped to 15000
  // x 25000. Raw hundredths 25001 x 15003 are swapped to 15003 x 25001.
  const Case cases[] = {
      {"-s AdvPaperSize=AdvSizeCustom -s PaperWidthInches=5 -s PaperHeightInches=7", "12700",
       "17780"},
      {"-s AdvPaperSize=AdvSizeCustom -s PaperUnits=PaperUnitsMillimetres -s PaperWidthMM=250 "
       "-s PaperHeightMM=150",
       "15000", "25000"},
      {"-s AdvPaperSize=AdvSizeCustom -s MediaSizeXDim=25001 -s MediaSizeYDim=15003", "15003",
       "25001"},
  };
  for (const Case& c : cases) {
    std::string output;
    // ASSERT stops at the first failed print, because reading job.prn after a failure would check
    // a missing or stale file.
    ASSERT_EQ(0, Print(c.options, output)) << c.options << "\n" << output;
    const std::string job = ReadFile(dir_.File("job.prn"));
    // The attribute's element is searched as exact text, so a different syntax or extra whitespace
    // in the ticket also fails the check.
    EXPECT_NE(std::string::npos,
              job.find(std::string("<attribute name=\"x-dimension\" syntax=\"integer\">") +
                       c.width + "</attribute>"))
        << c.options;
    EXPECT_NE(std::string::npos,
              job.find(std::string("<attribute name=\"y-dimension\" syntax=\"integer\">") +
                       c.height + "</attribute>"))
        << c.options;
  }
}

// Malformed invocations: print with no file, an unknown option, an unknown command, no arguments,
// a bad log level and an extra argument to settings. These run without --log or --queue. Only
// `print --help` exits 0.
TEST_F(CommandLineChecksTest, UsageErrorsExitTwo) {
  for (const char* arguments : {"print", "print --bogus x.ps", "frobnicate", "",
                                "print --log-level many x.ps", "settings extra"}) {
    std::string output;
    EXPECT_EQ(2, RunCommand(BuildPath("tessaly") + " " + arguments, &output)) << arguments << "\n"
                                                                              << output;
  }
  std::string output;
  EXPECT_EQ(0, RunCommand(BuildPath("tessaly") + " print --help", &output)) << output;
}

}  // namespace

namespace {

// `tessaly features` says which finishing settings the installed options can carry out.
TEST(FeaturesCommandTest, FinishingSettingsSayWhatTheInstalledOptionsAllow) {
  // `installed` lists the installed-option settings (empty means none), `feature` is the finishing
  // setting asked about, and `availability` is the expected last tab-separated field of the first
  // output line.
  const struct {
    std::string installed;
    std::string feature;
    std::string availability;
  } cases[] = {
      {"", "SingleStaple", "needs InstOptFinisher=2,3,4,5,6"},
      {"-s InstOptFinisher=FinisherBR", "SingleStaple", "available"},
      {"-s InstOptFinisher=FinisherBR", "BookletFinishing", "needs InstOptFinisher=3,5"},
      {"-s InstOptFinisher=FinisherPRBooklet", "BookletFinishing", "available"},
      {"-s HolePunchUnits=Punch2And3", "ThreeHolePunch", "available"},
      {"-s HolePunchUnits=Punch2And3", "FourHolePunch", "needs HolePunchUnits=2,3"},
      {"", "Folding", "needs InstOptFoldUnit=1 or InstOptFinisher=3,5"},
      {"-s InstOptFoldUnit=1", "Folding", "available"},
      {"-s InstOptSquareFoldTrimUnit=1", "TrimOutsideEdge", "available"},
  };
  for (const auto& c : cases) {
    std::string output;
    // Standard error is discarded and `--log -` is given, so `output` holds only what the command
    // writes as its answer.
    ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " features --log - " + c.installed + " " +
                                c.feature + " 2>/dev/null",
                            &output));
    // The header is the first line; when there is no newline, `find` returns npos and `substr`
    // keeps the whole output.
    const std::string header = output.substr(0, output.find('\n'));
    // `rfind('\t') + 1` takes the text after the last tab; with no tab, npos + 1 wraps to 0 and
    // the whole header is compared.
    EXPECT_EQ(c.availability, header.substr(header.rfind('\t') + 1))
        << c.installed << " " << header;
  }
  // Settings that are no finishing say nothing of it.
  std::string output;
  ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " features Duplex 2>/dev/null", &output));
  // Duplex's first line must have exactly two tabs, which leaves room for no availability field.
  EXPECT_EQ(2, std::count(output.begin(), output.begin() + output.find('\n'), '\t')) << output;
}

}  // namespace
