// The Print button: the accounting decision, the passcode step and the job-type prompts; and the
// print pipeline's plug-in choice and PJL envelope.
#include "core/print_button.h"

#include <unistd.h>

#include "accounting/accounting.h"
#include "core/entry_points.h"
#include "core/main_print.h"
#include "core/plugin_state.h"
#include "host/output/job_writer.h"
#include "tests/support/plugin_fixture.h"
#include "ticket/passcode.h"

namespace {

using plugin::AccountingDecision;
using testing_support::PluginTest;
using testing_support::ReadFile;
using testing_support::SourcePath;

// Each row gives DecideAccounting the accounting system, prompt mode, colour adjustment, job type
// and confirmed flag, in that order. Read across the rows: a confirmed flag gives
// AlreadyConfirmed, mode 1 confirms while mode 0 prompts, mode 2 prompts only for colour
// adjustment 0, mode 3 prompts only for job type 5, mode 4 confirms only for colour adjustment 1
// with job type 0, and modes 5 and -1 print unconfirmed.
TEST(AccountingDecisionTest, EachPromptModeDecidesAsItsRowSays) {
  struct Case {
    int system, prompt, colorAdjustment, jobType;
    bool confirmed;
    AccountingDecision expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0, false, AccountingDecision::Confirm},  // accounting off: never prompted
      {1, 0, 1, 0, true, AccountingDecision::AlreadyConfirmed},
      {1, 0, 1, 0, false, AccountingDecision::Prompt},
      {1, 1, 0, 5, false, AccountingDecision::Confirm},
      {2, 2, 0, 0, false, AccountingDecision::Prompt},   // colour job
      {2, 2, 1, 5, false, AccountingDecision::Confirm},  // black and white, even as a fax
      {3, 3, 0, 5, false, AccountingDecision::Prompt},
      {3, 3, 0, 0, false, AccountingDecision::Confirm},
      {4, 4, 1, 0, false, AccountingDecision::Confirm},
      {4, 4, 0, 0, false, AccountingDecision::Prompt},
      {4, 4, 1, 5, false, AccountingDecision::Prompt},
      {1, 5, 0, 0, false, AccountingDecision::PrintUnconfirmed},
      {1, -1, 0, 0, false, AccountingDecision::PrintUnconfirmed},
  };
  // The message lists every input, so a failing row can be told apart from the other twelve.
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, plugin::DecideAccounting(c.system, c.prompt, c.colorAdjustment, c.jobType,
                                                   c.confirmed))
        << "system " << c.system << " prompt " << c.prompt << " colour " << c.colorAdjustment
        << " job type " << c.jobType << " confirmed " << c.confirmed;
  }
}

// Every test starts a GUIPrint session on a three-page PostScript example, and its transmitted job
// goes to job.prn in the temporary folder, so whether that file exists tells whether a press
// printed.
class PrintButtonTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // The destination and the arguments are set before Initialize(0), and any result other than 1
    // stops the test here.
    output_ = temp_.File("job.prn");
    host::SetTransmitDestination(output_);
    Arguments()["DriverMode"] = "GUIPrint";
    Arguments()["TargetPrintFile"] = SourcePath("examples/three-pages.ps");
    ASSERT_EQ(1, Initialize(0));
  }

  void Set(const char* feature, int value) {
    ASSERT_TRUE(SetFeatureIntValue(feature, "CurrentIntValue", value)) << feature;
  }

  // Runs ScramblePasscode on a copy and returns the encoded form that the plug-in is expected to
  // store and send.
  std::string Scrambled(std::string text) {
    ScramblePasscode(text);
    return text;
  }

  std::string output_;
};

// A press that opens SecureDialog returns instead of ending the process, so it runs directly, and
// the absent job.prn shows that nothing was transmitted.
TEST_F(PrintButtonTest, ASecureJobPromptsForItsPasscodeFirst) {
  Set("JobType", 1);
  Set("PromptForPassCode", 1);
  PrintButtonInvocation();
  EXPECT_TRUE(BoolValue("SecureDialog", "Visibility"));
  EXPECT_NE(0, access(output_.c_str(), F_OK)) << "nothing is printed yet";
}

TEST_F(PrintButtonTest, ASecureJobWithoutPromptPrintsAtOnce) {
  Set("JobType", 1);
  Set("PromptForPassCode", 0);
  SetFeatureTextValue("PassCode", "CurrentTextValue", "2468");
  // A press that prints ends the process with status 0, so it runs in EXPECT_EXIT's child, and the
  // parent then reads the job file that the child wrote.
  EXPECT_EXIT(PrintButtonInvocation(), ::testing::ExitedWithCode(0), "");
  std::string job = ReadFile(output_);
  // The passcode appears only in scrambled form, as the octetString value of the job-password
  // attribute.
  EXPECT_NE(std::string::npos, job.find("<attribute name=\"job-password\" syntax=\"octetString\">" +
                                        Scrambled("2468")))
      << job.substr(0, 3000);
}

TEST_F(PrintButtonTest, AProtectedSavedJobPromptsForItsPasscode) {
  struct Case {
    int protect, prompt;
    bool dialog;
  };
  // The dialog opens only when the saved job is both protected and set to prompt; the other two
  // rows print and exit.
  for (Case c : {Case{1, 1, true}, Case{1, 0, false}, Case{0, 1, false}}) {
    SetFeatureBoolValue("SavedJobType Dialog", "Visibility", false);
    Set("JobType", 4);
    Set("SaveSecureJob", c.protect);
    Set("PromptForSavedPassCode", c.prompt);
    if (c.dialog) {
      PrintButtonInvocation();
      EXPECT_TRUE(BoolValue("SavedJobType Dialog", "Visibility"));
    } else {
      EXPECT_EXIT(PrintButtonInvocation(), ::testing::ExitedWithCode(0), "")
          << "protect " << c.protect << " prompt " << c.prompt;
    }
  }
}

TEST_F(PrintButtonTest, PasscodesAreEncodedOnceEvenWhenPrintIsPressedAgain) {
  Set("JBAEnabled", 1);
  Set("AcctPrompt", 1);
  Set("JobType", 1);
  Set("PromptForPassCode", 1);
  SetFeatureTextValue("JBAUserPasscode", "CurrentTextValue", "1234");
  SetFeatureTextValue("JBABillPasscode", "CurrentTextValue", "");
  // Accounting mode 1 confirms without a prompt and scrambles the user passcode in place, leaving
  // the empty bill passcode empty; the secure dialog keeps the process alive for further presses.
  PrintButtonInvocation();
  EXPECT_TRUE(plugin::State().accountingConfirmed);
  EXPECT_EQ(Scrambled("1234"), TextValue("JBAUserPasscode"));
  EXPECT_EQ("", TextValue("JBABillPasscode"));
  // The secure dialog was opened; a second press (after the user closed it) keeps the encoding.
  PrintButtonInvocation();
  EXPECT_EQ(Scrambled("1234"), TextValue("JBAUserPasscode"));
  // A passcode typed anew is encoded again.
  SetFeatureTextValue("JBAUserPasscode", "CurrentTextValue", "9999");
  PrintButtonInvocation();
  EXPECT_EQ(Scrambled("9999"), TextValue("JBAUserPasscode"));
}

TEST_F(PrintButtonTest, OnceConfirmedThePromptModeIsNotReadAgain) {
  Set("JBAEnabled", 1);
  Set("AcctPrompt", 1);
  Set("JobType", 1);
  Set("PromptForPassCode", 1);
  PrintButtonInvocation();
  ASSERT_TRUE(plugin::State().accountingConfirmed);
  Set("AcctPrompt", 0);  // would prompt, but accounting is confirmed already
  Set("PromptForPassCode", 0);
  // Mode 0 would give Prompt for an unconfirmed job, as the table's third row shows; with the
  // confirmed flag set, the press goes on to print and exit.
  EXPECT_EXIT(PrintButtonInvocation(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PrintButtonTest, ABlackAndWhiteJobInTheColourPromptModePrintsWithEncodedPasscodes) {
  Set("JBAEnabled", 1);
  ASSERT_TRUE(SetFeatureIntValue("AcctPrompt", "CurrentIntValue", 4));
  ASSERT_TRUE(SetFeatureIntValue("ColorAdjustment", "CurrentIntValue", 1));
  // Mode 4 with a black-and-white normal job confirms without a prompt and encodes the passcode.
  SetFeatureTextValue("JBAUserPasscode", "CurrentTextValue", "4321");
  // This matches the table row with system 4, mode 4, colour 1 and job type 0, because the job
  // type keeps the value it had after Initialize.
  EXPECT_EXIT(PrintButtonInvocation(), ::testing::ExitedWithCode(0), "");
  EXPECT_NE(std::string::npos, ReadFile(output_).find(Scrambled("4321")));
}

// Each expected entry pairs a plug-in library path with a flag. Across the rows, PostScript with
// layout 0 and n-up 0 needs no plug-in, while text and PDF first get their converter to
// PostScript. A non-zero layout adds the booklet plug-in, and n-up 2 with layout 0 adds the n-up
// plug-in; layout 2 with n-up 4 gets the booklet plug-in and no n-up plug-in.
TEST(MainPrintTest, ImagingPluginsFollowTheInputTypeAndLayout) {
  struct Case {
    int type, layout, nUp;
    ImagingPluginList expected;
  };
  const ImagingPluginList none;
  const Case cases[] = {
      {kInputDscPostScript, 0, 0, none},
      {kInputPostScript, 0, 0, none},
      {kInputText, 0, 0, {{"v5lib/libASCII2PSPlugin.so", true}}},
      {kInputPdf, 1, 0, {{"v5lib/libPDF2PSPlugin.so", true}, {"v5lib/libBookletPlugin.so", false}}},
      {kInputDscPostScript, 0, 2, {{"v5lib/libNUpPlugin.so", false}}},
      {kInputText,
       2,
       4,
       {{"v5lib/libASCII2PSPlugin.so", true}, {"v5lib/libBookletPlugin.so", false}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, plugin::ChooseImagingPlugins(c.type, c.layout, c.nUp))
        << "type " << c.type << " layout " << c.layout << " n-up " << c.nUp;
}

// Every result opens with the universal exit language and @PJL JOB and closes with ENTER LANGUAGE
// = POSTSCRIPT. Each line becomes a PTKT line, and elements that share a line are split at tag
// boundaries while text stays with its element, so "<a><b>x</b></a>" gives three lines. A blank
// line stays as an empty PTKT line, a last line without a newline still gets one, and an empty
// ticket gives only the head and the tail.
TEST(MainPrintTest, TicketLinesAreWrappedInPjlAndJoinedElementsSplit) {
  const std::string head = "\x1b%-12345X@PJL JOB\n";
  const std::string tail = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
  struct Case {
    std::string ticket;
    std::string lines;
  };
  const Case cases[] = {
      {"<a>\n<b/>\n", "@PJL PTKT <a>\n@PJL PTKT <b/>\n"},
      {"<a><b>x</b></a>\n", "@PJL PTKT <a>\n@PJL PTKT <b>x</b>\n@PJL PTKT </a>\n"},
      {"<a>\n<b>", "@PJL PTKT <a>\n@PJL PTKT <b>\n"},
      {"<a/><b/>", "@PJL PTKT <a/>\n@PJL PTKT <b/>\n"},
      {"one\n\nthree\n", "@PJL PTKT one\n@PJL PTKT \n@PJL PTKT three\n"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(head + c.lines + tail, plugin::WrapTicketInPjl(c.ticket)) << c.ticket;
}

}  // namespace
