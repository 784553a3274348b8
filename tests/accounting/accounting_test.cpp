// Job-based accounting: field codes, the required identifiers, the default user name, the set-up
// dialog's rules, and the print-time prompt.
#include "accounting/accounting.h"

#include <unistd.h>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/output/job_writer.h"
#include "tests/support/plugin_fixture.h"
#include "ticket/passcode.h"

namespace {

using testing_support::PluginTest;
using testing_support::ReadFile;
using testing_support::SourcePath;

// The exact pop-up text expected when a passcode is refused, whether it is short or blank.
const char* kShortPasscode =
    "The passcode must be at least 4 characters long or left blank if it is not required.";

// The helpers use ASSERT_TRUE, which, inside a void helper, returns from that helper only. The
// test goes on after a failed set, and the failure is still reported.
class AccountingTest : public PluginTest {
 protected:
  void SetText(const char* feature, const std::string& text) {
    ASSERT_TRUE(SetFeatureTextValue(feature, "CurrentTextValue", text)) << feature;
  }
  void SetInt(const char* feature, int value) {
    ASSERT_TRUE(SetFeatureIntValue(feature, "CurrentIntValue", value)) << feature;
  }
  // Resets the five identifier texts so that each case starts from empty.
  void ClearIdentifiers() {
    for (const char* f :
         {"JBAUserID", "JBAAccountID", "JBABillID", "JBAUserPasscode", "JBABillPasscode"})
      SetText(f, "");
  }
};

// The codes the cases expect: -1 for empty, -2 for all blank (a tab counts), -3 for a passcode
// under 4 characters, and -4 for a feature that is not an accounting field. An empty passcode is 0
// because it is optional. Three blanks give -3, but four blanks give -2, so the length is checked
// before blankness.
TEST_F(AccountingTest, FieldCodesTellEmptyBlankAndShortTexts) {
  struct Case {
    const char* feature;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {"JBAUserID", "", -1},
      {"JBAUserID", "    ", -2},
      {"JBAUserID", "a", 0},
      {"JBABillID", " \t", -2},
      {"JBAAccountID", "acct", 0},
      {"JBAUserPasscode", "", 0},
      {"JBAUserPasscode", "abc", -3},
      {"JBAUserPasscode", "   ", -3},
      {"JBAUserPasscode", "    ", -2},
      {"JBABillPasscode", "abcd", 0},
      {"JBABillPasscode", "12345678", 0},
      {"PassCode", "x", -4},
  };
  for (const Case& c : cases) {
    // PassCode is never set, because its code, -4, does not depend on its text.
    if (std::string(c.feature) != "PassCode") SetText(c.feature, c.text);
    EXPECT_EQ(c.code, plugin::ValidateAccountingField(c.feature))
        << c.feature << "=\"" << c.text << "\"";
  }
}

// Requirements in the cases: system 1 needs a user ID; 2 needs a user and an account and does not
// check the passcode; 3 needs a user; 4 needs a bill ID. Systems 0 and 9 need nothing. An optional
// identifier that is present but blank fails the check.
TEST_F(AccountingTest, EachSystemNeedsItsIdentifiers) {
  struct Case {
    int system;
    const char* userId;
    const char* accountId;
    const char* billId;
    const char* userPasscode;
    bool met;
  };
  const Case cases[] = {
      {1, "ann", "", "", "", true},     {1, "", "", "", "", false},
      {1, " ", "", "", "", false},      {1, "ann", "", " ", "", false},  // optional but blank
      {1, "ann", "", "", "\t", false},  {2, "ann", "", "", "", false},
      {2, "ann", "acct", "", "", true}, {2, "ann", "acct", "", " ", true},  // passcode not checked
      {3, "ann", "", "", "", true},     {3, "ann", "  ", "", "", false},
      {4, "", "", "bill", "", true},    {4, "ann", "", "", "", false},
      {0, "", "", "", "", true},        {9, "", "", "", "", true},
  };
  for (const Case& c : cases) {
    // Clearing first also keeps JBABillPasscode, which no case sets, empty for every case.
    ClearIdentifiers();
    SetText("JBAUserID", c.userId);
    SetText("JBAAccountID", c.accountId);
    SetText("JBABillID", c.billId);
    SetText("JBAUserPasscode", c.userPasscode);
    EXPECT_EQ(c.met, plugin::RequiredIdentifiersPresent(c.system))
        << "system " << c.system << " user \"" << c.userId << "\" account \"" << c.accountId
        << "\" bill \"" << c.billId << "\" passcode \"" << c.userPasscode << "\"";
  }
}

// Kept: names up to 32 characters. Replaced with "UnknownUser": 33 characters, a control byte,
// non-ASCII UTF-8, a leading "~", and a name of only blanks.
TEST_F(AccountingTest, TheDefaultUserNameRefusesNamesTheDeviceCannotTake) {
  struct Case {
    std::string login;
    std::string expected;
  };
  const Case cases[] = {
      {"ann", "ann"},
      {std::string(32, 'a'), std::string(32, 'a')},
      {std::string(33, 'a'), "UnknownUser"},
      {"an\x01n", "UnknownUser"},
      {"j\xc3\xa9r\xc3\xb4me", "UnknownUser"},
      {"~ann", "UnknownUser"},
      {"   ", "UnknownUser"},
  };
  for (const Case& c : cases) {
    host::SetFixedUserName(c.login);
    EXPECT_EQ(c.expected, plugin::GetDefaultUserName()) << c.login;
  }
  // Resets the fixed login so that it does not carry into later tests.
  host::SetFixedUserName("");
}

// AcctPrompt 1 is the default mode, which fills in the login name. The account is set through
// host::ChangeFeature, not SetText, and the OK button's sensitivity is checked after each change.
TEST_F(AccountingTest, TheSetupOkIsEnabledExactlyWhenTheIdentifiersArePresent) {
  host::SetFixedUserName("ann");
  ClearIdentifiers();
  SetInt("AcctPrompt", 1);
  SetInt("JBAEnabled", 2);
  InvokeAccountingDialog();
  EXPECT_TRUE(BoolValue("AccountingSetupDialog", "Visibility"));
  EXPECT_EQ("ann", TextValue("JBAUserID")) << "default mode fills the login name";
  EXPECT_FALSE(BoolValue("Accounting OK PushButton", "Sensitivity")) << "system 2 needs an account";
  std::string error;
  ASSERT_TRUE(host::ChangeFeature("JBAAccountID", "CurrentTextValue", "acct-7", true, error))
      << error;
  EXPECT_TRUE(BoolValue("Accounting OK PushButton", "Sensitivity"));
  // Accounting off: the hint shows and OK is always available.
  ASSERT_TRUE(host::ChangeFeature("JBAEnabled", "CurrentIntValue", "0", true, error)) << error;
  EXPECT_TRUE(BoolValue("AccountingSystemHint", "Visibility"));
  EXPECT_FALSE(BoolValue("AcctPromptBox", "Visibility"));
  EXPECT_TRUE(BoolValue("Accounting OK PushButton", "Sensitivity"));
  host::SetFixedUserName("");
}

// For system 4 in default mode, every identifier except the bill ID is emptied. Only the bill
// label stays enabled.
TEST_F(AccountingTest, DefaultModeClearsWhatTheSystemDoesNotUse) {
  host::SetFixedUserName("ann");
  for (const char* f :
       {"JBAUserID", "JBAAccountID", "JBABillID", "JBAUserPasscode", "JBABillPasscode"})
    SetText(f, "value");
  SetInt("AcctPrompt", 1);
  SetInt("JBAEnabled", 4);
  CheckAccountingSystem();
  EXPECT_EQ("", TextValue("JBAUserID"));
  EXPECT_EQ("", TextValue("JBAUserPasscode"));
  EXPECT_EQ("", TextValue("JBAAccountID"));
  EXPECT_EQ("value", TextValue("JBABillID"));
  EXPECT_TRUE(BoolValue("DefBillIDLabel", "Sensitivity"));
  EXPECT_FALSE(BoolValue("DefUserIDLabel", "Sensitivity"));
  EXPECT_FALSE(BoolValue("ConcealUserID", "Sensitivity"));
  host::SetFixedUserName("");
}

// accountingConfirmed is reset for each case so that an earlier acceptance does not carry over.
// The empty passcode is accepted because it is optional. Four blanks are refused with the same
// short-passcode message.
TEST_F(AccountingTest, SetupOkRefusesShortPasscodesInDefaultMode) {
  struct Case {
    const char* passcode;
    bool accepted;
  };
  for (Case c : {Case{"abcd", true}, Case{"", true}, Case{"abc", false}, Case{"    ", false}}) {
    plugin::State().accountingConfirmed = false;
    SetInt("AcctPrompt", 1);
    SetInt("JBAEnabled", 1);
    InvokeAccountingDialog();
    SetText("JBAUserID", "ann");
    SetText("JBAUserPasscode", c.passcode);
    Popups();
    AccountingOK();
    EXPECT_EQ(c.accepted, plugin::State().accountingConfirmed) << c.passcode;
    EXPECT_EQ(!c.accepted, BoolValue("AccountingSetupDialog", "Visibility")) << c.passcode;
    auto popups = Popups();
    if (c.accepted) {
      EXPECT_TRUE(popups.empty()) << c.passcode;
    } else {
      ASSERT_EQ(1u, popups.size()) << c.passcode;
      EXPECT_EQ("Warning", popups[0].kind);
      EXPECT_EQ(kShortPasscode, popups[0].message);
    }
  }
}

// Cancel restores the values that were current when the dialog opened, not the ones changed
// afterwards.
TEST_F(AccountingTest, CancelPutsTheSettingsBack) {
  SetInt("JBAEnabled", 0);
  SetText("JBAUserID", "before");
  InvokeAccountingDialog();
  SetInt("JBAEnabled", 3);
  SetText("JBAUserID", "after");
  AccountingCancel();
  EXPECT_EQ(0, IntValue("JBAEnabled"));
  EXPECT_EQ("before", TextValue("JBAUserID"));
  EXPECT_FALSE(BoolValue("AccountingSetupDialog", "Visibility"));
}

// With system 2 selected, setting AcctType to 0 empties the account ID. That leaves the required
// account missing, so this dialog's OK is disabled.
TEST_F(AccountingTest, AccountTypeZeroEmptiesTheAccountId) {
  SetInt("JBAEnabled", 2);
  CheckAccountingSystem();
  SetText("JBAUserID", "ann");
  SetText("JBAAccountID", "acct");
  SetInt("AcctType", 0);
  JBAAudAcctTypeSet();
  EXPECT_EQ("", TextValue("JBAAccountID"));
  EXPECT_FALSE(BoolValue("JBA OK PushButton", "Sensitivity"));
}

// The print-time prompt, with a document ready to print.
class AccountingPromptTest : public AccountingTest {
 protected:
  // Output goes to a temporary file, and the job is a GUI print of a three-page example.
  // Initialize must return 1 before any case runs.
  void SetUp() override {
    AccountingTest::SetUp();
    output_ = temp_.File("job.prn");
    host::SetTransmitDestination(output_);
    Arguments()["DriverMode"] = "GUIPrint";
    Arguments()["TargetPrintFile"] = SourcePath("examples/three-pages.ps");
    ASSERT_EQ(1, Initialize(0));
    ClearIdentifiers();
  }

  // The job file exists only if a print wrote it. Each case deletes it first.
  bool Printed() { return access(output_.c_str(), F_OK) == 0; }

  std::string output_;
};

// Prompt mode 0 always prompts. Mode 2 prompts at colour adjustment 0, mode 3 at job type 5, and
// mode 4 at job type 5 but not 0 with colour adjustment 1. An unprompted print exits with code 0
// inside EXPECT_EXIT's child process, and the file the child writes stays for Printed() to see.
TEST_F(AccountingPromptTest, EachPromptModePromptsForTheJobsItNames) {
  struct Case {
    int prompt, colorAdjustment, jobType;
    bool prompted;
  };
  const Case cases[] = {
      {0, 1, 0, true},  {2, 0, 0, true}, {2, 1, 0, false}, {3, 0, 5, true},
      {3, 0, 0, false}, {4, 1, 5, true}, {4, 1, 0, false},
  };
  for (const Case& c : cases) {
    unlink(output_.c_str());
    SetInt("JBAEnabled", 1);
    SetInt("AcctPrompt", c.prompt);
    SetInt("ColorAdjustment", c.colorAdjustment);
    SetInt("JobType", c.jobType);
    if (c.prompted) {
      // Hidden first, so that a visible dialog afterwards proves this call showed it.
      SetFeatureBoolValue("OrmelJBADialog", "Visibility", false);
      PrintButtonInvocation();
      EXPECT_TRUE(BoolValue("OrmelJBADialog", "Visibility")) << "prompt mode " << c.prompt;
      EXPECT_FALSE(Printed());
      EXPECT_FALSE(plugin::State().accountingConfirmed);
    } else {
      EXPECT_EXIT(PrintButtonInvocation(), ::testing::ExitedWithCode(0), "")
          << "prompt mode " << c.prompt;
      EXPECT_TRUE(Printed());
    }
  }
}

// A short passcode keeps the prompt open and prints nothing. A 4-character passcode prints and
// exits. The expected ticket text is built by scrambling a copy of "abcd" in place.
TEST_F(AccountingPromptTest, AnAcceptedPromptPrintsWithTheIdentifiers) {
  SetInt("JBAEnabled", 1);
  SetInt("AcctPrompt", 0);
  PrintButtonInvocation();
  ASSERT_TRUE(BoolValue("OrmelJBADialog", "Visibility"));
  SetText("JBAUserID", "ann");
  SetText("JBAUserPasscode", "abc");
  JBAValidateAcctCodes();  // refused: the passcode is too short
  EXPECT_FALSE(plugin::State().accountingConfirmed);
  EXPECT_TRUE(BoolValue("OrmelJBADialog", "Visibility"));
  EXPECT_FALSE(Printed());
  SetText("JBAUserPasscode", "abcd");
  EXPECT_EXIT(JBAValidateAcctCodes(), ::testing::ExitedWithCode(0), "");
  std::string ticket = ReadFile(output_);
  std::string scrambled = "abcd";
  ScramblePasscode(scrambled);
  EXPECT_NE(
      std::string::npos,
      ticket.find("<attribute name=\"job-accounting-user-id\" syntax=\"name\">ann</attribute>"))
      << ticket.substr(0, 3000);
  EXPECT_NE(std::string::npos,
            ticket.find("<attribute name=\"job-accounting-user-passcode\" syntax=\"octetString\">" +
                        scrambled + "</attribute>"));
  EXPECT_NE(std::string::npos, ticket.find("job-accounting-user-passcode-encryption"));
}

// Secure printing opens SecureDialog instead of exiting, so the test can print a second time in
// the same process. accountingConfirmed stays set, so no second accounting prompt appears.
TEST_F(AccountingPromptTest, OnceAcceptedThePromptIsNotShownAgain) {
  // A secure job: the accepted prompt leads to the passcode dialog, so the process goes on.
  SetInt("JBAEnabled", 1);
  SetInt("AcctPrompt", 0);
  SetInt("JobType", 1);
  SetInt("PromptForPassCode", 1);
  PrintButtonInvocation();
  ASSERT_TRUE(BoolValue("OrmelJBADialog", "Visibility"));
  SetText("JBAUserID", "ann");
  JBAValidateAcctCodes();
  EXPECT_TRUE(plugin::State().accountingConfirmed);
  EXPECT_FALSE(BoolValue("OrmelJBADialog", "Visibility"));
  EXPECT_TRUE(BoolValue("SecureDialog", "Visibility"));
  SetFeatureBoolValue("SecureDialog", "Visibility", false);
  PrintButtonInvocation();
  EXPECT_FALSE(BoolValue("OrmelJBADialog", "Visibility")) << "no second accounting prompt";
  EXPECT_TRUE(BoolValue("SecureDialog", "Visibility"));
}

TEST_F(AccountingPromptTest, CancellingThePromptTellsTheUserAndPrintsNothing) {
  SetInt("JBAEnabled", 1);
  SetInt("AcctPrompt", 0);
  PrintButtonInvocation();
  // Empties the pop-ups from printing so that only the cancel's pop-up is counted.
  Popups();
  JBACancelCallback();
  auto popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Error", popups[0].kind);
  EXPECT_EQ("The job was cancelled: accounting information was not confirmed.", popups[0].message);
  EXPECT_FALSE(BoolValue("OrmelJBADialog", "Visibility"));
  EXPECT_FALSE(Printed());
}

// A 1-character passcode would be refused under system 1. Here it still prints, which the exit
// code 0 shows.
TEST_F(AccountingPromptTest, SystemTwoIgnoresThePasscodesAtThePrompt) {
  SetInt("JBAEnabled", 2);
  SetInt("AcctPrompt", 0);
  PrintButtonInvocation();
  SetText("JBAUserID", "ann");
  SetText("JBAAccountID", "acct");
  SetText("JBAUserPasscode", "x");
  EXPECT_EXIT(JBAValidateAcctCodes(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
