// Start-up: the UI switch, binding and its failures, the driver modes, the print input and the
// Save Queue Settings button.
#include "core/initialize.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/entry_points.h"
#include "host/i18n/translator.h"
#include "host/output/job_writer.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Matches whole log lines only, not substrings.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class InitializeTest : public PluginTest {};

TEST_F(InitializeTest, OnlyFalseInTwoSpellingsDisablesTheUi) {
  struct Case {
    const char* value;  // null: no UIEnabled argument
    int disabled;
  };
  // Only "False" and "false" disable the UI. "FALSE", "0", "True" and no argument leave it
  // enabled.
  for (Case c : {Case{"False", 1}, Case{"false", 1}, Case{"FALSE", 0}, Case{"0", 0},
                 Case{"True", 0}, Case{nullptr, 0}}) {
    Arguments().clear();
    Arguments()["DriverMode"] = "GenerateSettings";
    if (c.value) Arguments()["UIEnabled"] = c.value;
    // 7 is neither expected value, so the check shows stage 1 wrote DisableUI in every case.
    SetFeatureIntValue("DisableUI", "CurrentIntValue", 7);
    ASSERT_EQ(1, Initialize(1));
    EXPECT_EQ(c.disabled, IntValue("DisableUI")) << (c.value ? c.value : "(none)");
    auto log = Log();
    EXPECT_TRUE(Contains(
        log, LogEntry(4, "ProductPlugin",
                      c.disabled ? "UI Printing is disabled." : "UI Printing is enabled.")));
  }
}

TEST_F(InitializeTest, BindingLogsTheVersionAndInitializedLines) {
  Arguments()["DriverMode"] = "GenerateSettings";
  ASSERT_EQ(1, Initialize(1));
  auto log = Log();
  // Level 1, with the exact version text, including the double space after the colon.
  EXPECT_TRUE(Contains(
      log,
      LogEntry(1, "ProductPlugin", "InitializeProductPlugin() - Driver Version:  5.20.661.4639")));
  EXPECT_TRUE(Contains(
      log, LogEntry(2, "ProductPluginDriverFeature", "InitializeProductPlugin() - Initialized")));
}

// Each binding failure, in a fresh host, stops start-up with its own message.
struct BindingFailureCase {
  const char* name;
  // Removes one part of the host before start-up.
  void (*breakHost)();
  const char* expected;
};

// gtest prints a row by its name rather than its bytes.
void PrintTo(const BindingFailureCase& row, std::ostream* out) { *out << row.name; }

class BindingFailureTest : public InitializeTest,
                           public ::testing::WithParamInterface<BindingFailureCase> {};

TEST_P(BindingFailureTest, StopsWithItsMessage) {
  Arguments()["DriverMode"] = "GUIPrint";
  GetParam().breakHost();
  // Each binding failure makes stage 0 return 0.
  EXPECT_EQ(0, Initialize(0));
  auto log = Log();
  EXPECT_TRUE(Contains(log, LogEntry(1, "ProductPlugin", GetParam().expected)))
      << GetParam().expected;
  // Nothing after the failed step ran: no mode was read, no print input was opened.
  EXPECT_FALSE(Contains(
      log,
      LogEntry(1, "ProductPlugin", "InitializeProductPlugin() - Cannot open print file: hosts")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BindingFailureTest,
    ::testing::Values(
        BindingFailureCase{"NoJobWriter", [] { host::DestroyJobWriter(); },
                           "InitializeProductPlugin() - Cannot bind to PDLWriter"},
        BindingFailureCase{"NoDescription", [] { host::UnloadDescription(); },
                           "InitializeProductPlugin() - Cannot get master feature list pointer"},
        BindingFailureCase{"NoTranslations", [] { host::UnloadTranslations(); },
                           "InitializeProductPlugin() - Cannot get translation pointer"}),
    [](const ::testing::TestParamInfo<BindingFailureCase>& row) { return row.param.name; });

// An empty mode and no mode argument fail in the same way.
TEST_F(InitializeTest, AMissingDriverModeStopsBinding) {
  for (const char* mode : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    Arguments().clear();
    if (mode) Arguments()["DriverMode"] = mode;
    EXPECT_EQ(0, Initialize(0));
    EXPECT_TRUE(
        Contains(Log(), LogEntry(2, "ProductPluginDriverFeature",
                                 "InitializeProductPlugin() - Couldn't determine driver mode")));
  }
}

TEST_F(InitializeTest, SavedFileNamesComeFromTheTitleOrThePath) {
  struct Case {
    const char* title;  // null: none
    const char* target;
    const char* saved;
  };
  const Case cases[] = {
      {"a/b:c", nullptr, "a_b_c"},
      {"\\/:*?\"<>|;", nullptr, "__________"},
      {"plain title.ps", "/somewhere/else.ps", "plain title.ps"},
      {nullptr, "/tmp/x;y.ps", "x_y.ps"},
      {nullptr, "relative-name", "relative-name"},
      {nullptr, nullptr, "hosts"},
  };
  for (const Case& c : cases) {
    Arguments().clear();
    Arguments()["DriverMode"] = "GUIPrint";
    if (c.title) Arguments()["JobTitle"] = c.title;
    if (c.target) Arguments()["TargetPrintFile"] = c.target;
    Initialize(1);  // the inputs do not exist; the name is stored before the input is opened
    EXPECT_EQ(c.saved, TextValue("SavedFilename"));
  }
  // The same replacement, called directly.
  EXPECT_EQ("a_b_c", plugin::SanitizeSavedFileName("a/b:c"));
}

TEST_F(InitializeTest, AnInputThatCannotBeOpenedStopsBinding) {
  Arguments()["DriverMode"] = "NoUIPrint";
  Arguments()["TargetPrintFile"] = "/nonexistent/file.ps";
  EXPECT_EQ(0, Initialize(0));
  EXPECT_TRUE(Contains(Log(), LogEntry(1, "ProductPlugin",
                                       "InitializeProductPlugin() - Cannot open print file: "
                                       "/nonexistent/file.ps")));
}

// The input comes from the spool path with no TargetPrintFile. The level-1 line is logged and
// stage 1 still returns 1.
TEST_F(InitializeTest, PostScriptWithoutATargetFileLogsTheOrientationMessageAndGoesOn) {
  const std::string input = temp_.File("doc.ps");
  WriteFile(input, "%!\n/Helvetica findfont 12 scalefont setfont 72 72 moveto (x) show showpage\n");
  host::SetSpooledInputPath(input);
  Arguments()["DriverMode"] = "GUIPrint";
  Arguments()["JobTitle"] = "doc";
  EXPECT_EQ(1, Initialize(1));
  EXPECT_TRUE(Contains(Log(), LogEntry(1, "ProductPlugin",
                                       "InitializeProductPlugin() - Couldn't determine Print File "
                                       "to fetch Orientation from Application")));
}

// The file is a DSC header without %%Orientation. The failure is logged at level 2 with the path,
// and binding still succeeds.
TEST_F(InitializeTest, AnOrientationThatCannotBeReadIsLoggedAndBindingGoesOn) {
  const std::string input = temp_.File("doc.ps");
  WriteFile(input, "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\nshowpage\n%%EOF\n");
  Arguments()["DriverMode"] = "GUIPrint";
  Arguments()["TargetPrintFile"] = input;
  EXPECT_EQ(1, Initialize(1));
  EXPECT_TRUE(
      Contains(Log(), LogEntry(2, "ProductPlugin",
                               "InitializeProductPlugin() - Unable to determine Application "
                               "Orientation from print file: " +
                                   input)));
}

TEST_F(InitializeTest, AReadyDeviceJobIsSentUnchangedAndTheProcessEnds) {
  const std::string input = temp_.File("ready.prn");
  const std::string output = temp_.File("out.prn");
  const std::string job =
      "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE = POSTSCRIPT\n%!\nshowpage\n"
      "\x1b%-12345X@PJL EOJ\n\x1b%-12345X\n";
  WriteFile(input, job);
  Arguments()["DriverMode"] = "NoUIPrint";
  Arguments()["TargetPrintFile"] = input;
  host::SetTransmitDestination(output);
  // A file that already starts with the PJL escape goes to the destination byte for byte and the
  // process exits 0. It runs as a death test, and the file it wrote is read afterwards.
  EXPECT_EXIT(Initialize(0), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(job, ReadFile(output));
}

TEST_F(InitializeTest, AnInputOfUnknownTypeEndsTheProcessWithAFailure) {
  const std::string input = temp_.File("blob.bin");
  // The explicit length of 13 keeps the leading zero byte in the string.
  WriteFile(input, std::string("\x00\x01\x02\x03\xff\xfe binary", 13));
  Arguments()["DriverMode"] = "NoUIPrint";
  Arguments()["TargetPrintFile"] = input;
  // The log goes to "-" so the message reaches the output that EXPECT_EXIT matches.
  EXPECT_EXIT(
      {
        host::SetLogDestination("-");
        Initialize(0);
      },
      ::testing::ExitedWithCode(1),
      "InitializeProductPlugin\\(\\) - Cannot process this type of file");
}

// The settings modes show the save button and clear the model option for any other model.
struct SettingsModeCase {
  const char* name;
  const char* mode;
  const char* oid;  // null: no ModelOID argument
  // Set after stage 1, so only stage 2 decides after.
  int before;       // "InstOptModelOID" before stage 2
  int after;
};

void PrintTo(const SettingsModeCase& row, std::ostream* out) { *out << row.name; }

class SettingsModeStartupTest : public InitializeTest,
                                public ::testing::WithParamInterface<SettingsModeCase> {};

TEST_P(SettingsModeStartupTest, ShowsTheSaveButtonAndChecksTheModel) {
  const SettingsModeCase& c = GetParam();
  Arguments()["DriverMode"] = c.mode;
  if (c.oid) Arguments()["ModelOID"] = c.oid;
  ASSERT_EQ(1, Initialize(1));
  // Stage 2 either clears or sets the model option, or leaves it as written here.
  ASSERT_TRUE(SetFeatureIntValue("InstOptModelOID", "CurrentIntValue", c.before));
  ASSERT_EQ(1, Initialize(2));
  EXPECT_TRUE(BoolValue("Save Queue Settings PushButton", "Visibility"));
  EXPECT_FALSE(BoolValue("Print PushButton", "Visibility"));
  EXPECT_EQ(c.after, IntValue("InstOptModelOID"));
}

// The first two OIDs clear and set the option. The rows that differ from the first only by an
// extra digit or a trailing space leave it at 1, so only an exact match changes it. No ModelOID
// leaves the option alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsModeStartupTest,
    ::testing::Values(SettingsModeCase{"GenerateForOtherModelClears", "GenerateSettings",
                                       "1.3.6.1.4.1.4242.8.62.1.31.3.1", 1, 0},
                      SettingsModeCase{"ModifyForThisModelSets", "ModifySettings",
                                       "1.3.6.1.4.1.4242.8.62.1.31.3.2", 0, 1},
                      SettingsModeCase{"LongerOidIsNotThisModel", "GenerateSettings",
                                       "1.3.6.1.4.1.4242.8.62.1.31.3.22", 1, 1},
                      SettingsModeCase{"TrailingSpaceIsNotThisModel", "GenerateSettings",
                                       "1.3.6.1.4.1.4242.8.62.1.31.3.1 ", 1, 1},
                      SettingsModeCase{"NoModelOidLeavesTheOption", "GenerateSettings", nullptr, 0,
                                       0}),
    [](const ::testing::TestParamInfo<SettingsModeCase>& row) { return row.param.name; });

TEST_F(InitializeTest, GuiPrintShowsOnlyThePrintButton) {
  const std::string input = temp_.File("doc.ps");
  WriteFile(input, "%!PS-Adobe-3.0\n%%Orientation: Portrait\n%%EndComments\nshowpage\n");
  Arguments()["DriverMode"] = "GUIPrint";
  Arguments()["TargetPrintFile"] = input;
  ASSERT_EQ(1, Initialize(1));
  SetFeatureBoolValue("Save Queue Settings PushButton", "Visibility", true);
  // Stage 2 hides the save button even though it was made visible after stage 1. It also hides the
  // configuration tab.
  ASSERT_EQ(1, Initialize(2));
  EXPECT_FALSE(BoolValue("Configuration Tab", "Visibility"));
  EXPECT_FALSE(BoolValue("Save Queue Settings PushButton", "Visibility"));
  EXPECT_TRUE(BoolValue("Print PushButton", "Visibility"));
}

// Modes without a dialog of their own leave the buttons and the model option alone.
class ModeWithoutDialogTest : public InitializeTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(ModeWithoutDialogTest, ChangesNothingInStageTwo) {
  Arguments()["DriverMode"] = GetParam();
  ASSERT_EQ(1, Initialize(1));
  for (const char* button :
       {"Print PushButton", "Save Queue Settings PushButton", "Configuration Tab"})
    SetFeatureBoolValue(button, "Visibility", true);
  SetFeatureIntValue("InstOptModelOID", "CurrentIntValue", 1);
  Arguments()["ModelOID"] = "1.3.6.1.4.1.4242.8.62.1.31.3.1";
  // The ModelOID is one that clears the option in the settings modes, yet here stage 2 returns 1
  // and changes nothing.
  EXPECT_EQ(1, Initialize(2));
  for (const char* button :
       {"Print PushButton", "Save Queue Settings PushButton", "Configuration Tab"})
    EXPECT_TRUE(BoolValue(button, "Visibility")) << button;
  EXPECT_EQ(1, IntValue("InstOptModelOID"));
}

INSTANTIATE_TEST_SUITE_P(Table, ModeWithoutDialogTest,
                         ::testing::Values("DumpUsage", "SomethingElse"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                           return std::string(row.param);
                         });

TEST_F(InitializeTest, StageFourAlonePrintsWithoutBindingAgain) {
  Arguments()["DriverMode"] = "GUIPrint";
  Arguments()["TargetPrintFile"] = testing_support::SourcePath("examples/three-pages.ps");
  const std::string output = temp_.File("stage4.prn");
  host::SetTransmitDestination(output);
  ASSERT_EQ(1, Initialize(1));
  // Only stage 4 runs in the child. At threshold 4 the version line would show if binding ran
  // again, and the matcher requires it to be absent.
  EXPECT_EXIT(
      {
        host::SetLogDestination("-");
        host::SetLogThreshold(4);
        Initialize(4);
      },
      ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("Driver Version")));
  // The job must begin with the PJL escape and the JOB line.
  EXPECT_EQ(0, ReadFile(output).find("\x1b%-12345X@PJL JOB\n"));
}

TEST_F(InitializeTest, SaveQueueSettingsWritesAValidTicketAndEndsTheProcess) {
  Arguments()["DriverMode"] = "GenerateSettings";
  ASSERT_EQ(1, Initialize(0));
  ASSERT_TRUE(SetFeatureIntValue("Duplex", "CurrentIntValue", 1));
  // Saving ends the process with exit code 0. The ticket is then checked against the DTD with
  // xmllint.
  EXPECT_EXIT(WriteQueueSettings(), ::testing::ExitedWithCode(0), "");
  const std::string settings = temp_.File(".settings");
  std::string ticket = ReadFile(settings);
  EXPECT_NE(std::string::npos, ticket.find("<otif version=\"2.07\">")) << ticket;
  std::string output;
  EXPECT_EQ(0, testing_support::RunCommand("xmllint --noout --dtdvalid " +
                                               testing_support::DataPath("otif-v02076.dtd") + " " +
                                               settings,
                                           &output))
      << output;
}

TEST_F(InitializeTest, AFailedSaveKeepsTheOldSettingsAndEndsWithAFailure) {
  Arguments()["DriverMode"] = "GenerateSettings";
  ASSERT_EQ(1, Initialize(0));
  // ".settings" that cannot be replaced (a folder holding a file) stays exactly as it was.
  ASSERT_EQ(0, mkdir(temp_.File(".settings").c_str(), 0755));
  WriteFile(temp_.File(".settings/keep"), "old");
  EXPECT_EXIT(
      {
        host::SetLogDestination("-");
        WriteQueueSettings();
      },
      ::testing::ExitedWithCode(1), "WriteQueueSettings\\(\\) - Cannot write \\.settings: ");
  EXPECT_EQ("old", ReadFile(temp_.File(".settings/keep")));
  // No temporary file is left behind.
  std::string listing;
  // ls -A also lists hidden entries, so a leftover temporary file beside .settings would show up
  // here.
  testing_support::RunCommand("ls -A " + temp_.path(), &listing);
  EXPECT_EQ(".settings\n", listing);
}

}  // namespace
