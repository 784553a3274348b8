// The tessaly command end to end: scripted sessions, saved settings checked with xmllint, a
// ready device job passed through, and the plug-in's exported symbols.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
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

std::string Tessaly() { return BuildPath("tessaly"); }

// Runs a script through `tessaly run -` in its own queue folder.
int RunScript(const TempDir& dir, const std::string& script, std::string* output) {
  // The script is written as session.script and run by that relative name from inside the TempDir,
  // which is why messages below begin with "session.script:".
  WriteFile(dir.File("session.script"), script);
  return RunCommand("cd " + dir.path() + " && " + Tessaly() +
                        " run --log - --log-level 0 --queue " + dir.File("queue") +
                        " session.script",
                    output);
}

TEST(TessalyCommandTest, ASettingsSessionShowsTheSaveButtonAndSetsTheModel) {
  TempDir dir;
  std::string output;
  // In GenerateSettings mode the save button must be shown and the print button hidden, and the
  // model argument must set InstOptModelOID; `get` prints NAME=value into the output, which the
  // check below reads.
  EXPECT_EQ(0, RunScript(dir,
                         "mode GenerateSettings\n"
                         "arg ModelOID=1.3.6.1.4.1.4242.8.62.1.31.3.2\n"
                         "init\n"
                         "expect InstOptModelOID=1\n"
                         "expect Save Queue Settings PushButton.Visibility=1\n"
                         "expect Print PushButton.Visibility=0\n"
                         "get Print PushButton.Visibility\n",
                         &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("Print PushButton.Visibility=0\n")) << output;
}

TEST(TessalyCommandTest, ScriptStatusesTellExpectFailuresFromScriptErrors) {
  TempDir dir;
  struct Case {
    std::string script;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"mode GenerateSettings\ninit 1\nexpect Duplex=2\n", 1,
       "session.script:3: expected Duplex=2, found 0"},
      {"frobnicate\n", 2, "session.script:1: unknown command \"frobnicate\""},
      {"get No Such Feature\n", 2, "session.script:1: no feature named \"No Such Feature\""},
      {"call NoSuchCallback\n", 2,
       "session.script:1: the plug-in exports no callback named \"NoSuchCallback\""},
      {"# a comment\n\nset Duplex=two-sided-long-edge\nexpect Duplex=1\n", 0, ""},
      // Lines end with LF, CR or CR LF, so an expect on a CR-only line still runs.
      {"mode GenerateSettings\rinit 1\rexpect Duplex=2\r", 1,
       "session.script:3: expected Duplex=2, found 0"},
      {"mode GenerateSettings\r\ninit 1\n\rexpect Duplex=2\r\n", 1,
       "session.script:4: expected Duplex=2, found 0"},
      {"# a comment\rset Duplex=two-sided-long-edge\rexpect Duplex=1", 0, ""},
      // Only callbacks without arguments run; anything else is a script error, never a crash.
      {"call abort\n", 2, "session.script:1: the plug-in exports no callback named \"abort\""},
      {"call InitializeProductPlugin\n", 2,
       "session.script:1: InitializeProductPlugin is run by init, not by call"},
      {"mode GenerateSettings\ninit 1\ncall JobTypePTKTCallback\n", 2,
       "session.script:3: JobTypePTKTCallback takes arguments of its own; ticket and printing run "
       "it"},
      {"call ClientDefaultPSCallback\n", 2,
       "session.script:1: ClientDefaultPSCallback takes arguments of its own; ticket and printing "
       "run it"},
      {"mode GenerateSettings\ninit 1\ncall InvokeSecureDialog\nexpect SecureDialog.Visibility=1\n"
       "call UpdateMediaSummary\n",
       0, ""},
      // Stages and driver modes are the ones the plug-in knows.
      {"init 7\n", 2, "session.script:1: init takes a stage from 0 to 4, not \"7\""},
      {"init -1\n", 2, "session.script:1: init takes a stage from 0 to 4, not \"-1\""},
      {"init 99999999999999999999\n", 2,
       "session.script:1: init takes a stage from 0 to 4, not \"99999999999999999999\""},
      {"mode Bogus\n", 2,
       "session.script:1: mode is GUIPrint, GenerateSettings, ModifySettings, NoUIPrint or "
       "DumpUsage, not \"Bogus\""},
      {"mode\n", 2,
       "session.script:1: mode is GUIPrint, GenerateSettings, ModifySettings, NoUIPrint or "
       "DumpUsage, not \"\""},
  };
  // All cases share one TempDir and queue folder; the script file is rewritten each time.
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(c.status, RunScript(dir, c.script, &output)) << c.script << output;
    // The whole output: a script error or a failed expect is that one line, a passing script
    // says nothing.
    EXPECT_EQ(c.message.empty() ? "" : c.message + "\n", output) << c.script;
  }
}

// "--log NAME" without a folder part logs to the file NAME in the current folder.
TEST(TessalyCommandTest, ALogNamedWithoutAFolderIsAFileInTheCurrentFolder) {
  TempDir dir;
  WriteFile(dir.File("session.script"), "mode GenerateSettings\ninit 1\n");
  std::string output;
  // "log" has no folder part, so it must be created in the folder the command runs in, which the
  // cd makes the TempDir.
  ASSERT_EQ(0, RunCommand("cd " + dir.path() + " && " + Tessaly() +
                              " run --log log --log-level 4 --queue " + dir.File("queue") +
                              " session.script",
                          &output))
      << output;
  struct stat info;
  ASSERT_EQ(0, stat(dir.File("log").c_str(), &info));
  // S_ISREG confirms a regular file was created under that name, not a folder.
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_NE(std::string::npos, ReadFile(dir.File("log")).find("Driver Version")) << output;
  // At level 4 the log holds "Driver Version", and that text must go only to the file, never to
  // the command's output.
  EXPECT_EQ(std::string::npos, output.find("Driver Version")) << output;
}

TEST(TessalyCommandTest, APrintSessionStoresTheSanitisedSavedFileName) {
  TempDir dir;
  std::string output;
  // JobTitle a/b:c must give SavedFilename a_b_c, each '/' and ':' replaced by '_'; the output,
  // including what the final log line prints, must not report that the print file could not be
  // opened.
  EXPECT_EQ(0, RunScript(dir,
                         "mode GUIPrint\narg JobTitle=a/b:c\ninput " +
                             SourcePath("examples/three-pages.ps") +
                             "\ninit 1\nexpect SavedFilename=a_b_c\nlog\n",
                         &output))
      << output;
  EXPECT_EQ(std::string::npos, output.find("Cannot open print file")) << output;
}

TEST(TessalyCommandTest, TheSecurePromptIsFilledInAndThePrintButtonPrints) {
  TempDir dir;
  std::string output;
  // With JobType 1 the first Print press opens the secure dialog; codes 1234 and 1243 differ, so
  // OK keeps it open with PromptForPassCode still 1 and popups prints the warning. Matching codes
  // close it and the second press prints. "get Never reached" names no feature, a script error
  // with status 2, so the expected 0 shows the session ends at that press.
  EXPECT_EQ(0, RunScript(dir,
                         "mode GUIPrint\ninput " + SourcePath("examples/three-pages.ps") +
                             "\noutput " + dir.File("secure.prn") +
                             "\ninit\n"
                             "set JobType=1\n"
                             "press Print PushButton\n"
                             "expect SecureDialog.Visibility=1\n"
                             "set PassCode=1234\nset ConfirmPass=1243\n"
                             "press SecureDialog OK PushButton\n"
                             "expect SecureDialog.Visibility=1\n"
                             "expect PromptForPassCode=1\n"
                             "popups\n"
                             "set ConfirmPass=1234\n"
                             "press SecureDialog OK PushButton\n"
                             "expect SecureDialog.Visibility=0\n"
                             "expect PromptForPassCode=0\n"
                             "press Print PushButton\n"
                             "get Never reached\n",
                         &output))
      << output;
  // The popup is printed as tab-separated fields on one line.
  EXPECT_NE(std::string::npos,
            output.find("Warning\tInvalid Passcode\tYou must enter a 1-12 digit Passcode and "
                        "re-enter it for confirmation in order to use the Secure Print feature."))
      << output;
  const std::string job = ReadFile(dir.File("secure.prn"));
  // The secure job's ticket must carry job-password-encryption; only the first 2000 characters are
  // shown on failure.
  EXPECT_NE(std::string::npos, job.find("@PJL PTKT <attribute name=\"job-password-encryption\""))
      << job.substr(0, 2000);
}

TEST(TessalyCommandTest, SavedSettingsAreATicketThatValidates) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(0, RunCommand(Tessaly() + " settings --log - --queue " + dir.File("q") + " -s Duplex=1",
                          &output))
      << output;
  // With --log -, the confirmation naming the .settings file inside the queue folder appears in
  // the output.
  EXPECT_NE(std::string::npos, output.find("settings saved to " + dir.File("q") + "/.settings"))
      << output;
  // --dtdvalid checks the saved file against the bundled DTD; --noout keeps xmllint silent unless
  // it finds an error.
  EXPECT_EQ(0, RunCommand("xmllint --noout --dtdvalid " + DataPath("otif-v02076.dtd") + " " +
                              dir.File("q/.settings"),
                          &output))
      << output;
  // An unknown setting is refused before anything is written.
  EXPECT_EQ(2, RunCommand(Tessaly() + " settings --log - --queue " + dir.File("r") + " -s Nope=1",
                          &output));
  // The refusal uses a fresh queue folder "r" and exit status 2, the status for a bad option.
  EXPECT_NE(std::string::npos, output.find("no setting named \"Nope\"")) << output;
}

TEST(TessalyCommandTest, AReadyDeviceJobPrintsUnchanged) {
  TempDir dir;
  std::string output;
  const std::string input = SourcePath("examples/ready-job.prn");
  ASSERT_EQ(0, RunCommand(Tessaly() + " print --log - --queue " + dir.File("q") + " --output " +
                              dir.File("same.prn") + " " + input,
                          &output))
      << output;
  // The output must equal the input byte for byte: a job already in device form passes through
  // with nothing added or removed.
  EXPECT_EQ(ReadFile(input), ReadFile(dir.File("same.prn")));
  EXPECT_NE(std::string::npos, output.find("job written to " + dir.File("same.prn"))) << output;
}

TEST(TessalyCommandTest, AnInputThatCannotBePrintedFailsWithOneLineAndNoJobFile) {
  TempDir dir;
  WriteFile(dir.File("empty.ps"), "");
  // Two literals so the \x7f escape ends there instead of taking the following 'E' and 'F' as more
  // hex digits; the explicit length 10 keeps the embedded '\0' bytes that a plain C string would
  // cut off.
  WriteFile(dir.File("program.bin"), std::string("\x7f"
                                                 "ELF\x02\x01\x01\0\0\0",
                                                 10));
  struct Case {
    std::string input;
    std::string message;
  };
  // Each failure is one line ending in a newline and nothing else; /dev/null is refused as not a
  // regular file, and the folder gets the system's "Is a directory" text.
  const Case cases[] = {
      {dir.File("empty.ps"),
       "tessaly: the document is empty: " + dir.File("empty.ps") + " holds nothing to print\n"},
      {dir.File("program.bin"),
       "tessaly: InitializeProductPlugin() - Cannot process this type of file\n"},
      {"/dev/null",
       "tessaly: cannot print /dev/null: not a regular file; print it from standard input (-)\n"},
      {dir.path(), "tessaly: cannot print " + dir.path() + ": Is a directory\n"},
      {dir.File("missing.ps"), "tessaly: cannot read " + dir.File("missing.ps") + "\n"},
  };
  for (const Case& c : cases) {
    std::string output;
    // Every case names the same x.prn, so the access check shows that no failing input wrote a
    // job.
    EXPECT_NE(0, RunCommand(Tessaly() + " print --log " + dir.File("log") + " --queue " +
                                dir.File("q") + " --output " + dir.File("x.prn") + " " + c.input,
                            &output));
    EXPECT_EQ(c.message, output);
    EXPECT_NE(0, access(dir.File("x.prn").c_str(), F_OK));
  }
}

// The plug-in exports exactly the entry points the host calls by name, nothing else.
TEST(PluginLibraryTest, ExportsOnlyEntryPoints) {
  std::string output;
  // nm -D --defined-only lists the library's dynamic symbols; awk keeps those of type T, functions
  // defined in the text section, and prints their names one per line, sorted.
  ASSERT_EQ(0, RunCommand("nm -D --defined-only " + BuildPath("lib/tessaly/libTessalyR4410.so") +
                              " | awk '$2 == \"T\" {print $3}' | sort",
                          &output))
      << output;
  std::set<std::string> exported;
  std::istringstream lines(output);
  // Repeated names collapse into one entry of the set.
  for (std::string line; std::getline(lines, line);) exported.insert(line);
  // Compared as sets, so an extra export and a missing entry point both fail the test, and order
  // does not matter.
  const std::set<std::string> expected = {
      "InitializeProductPlugin", "PrintButtonInvocation", "WriteQueueSettings",
      // ticket and page-device callbacks
      "JobTypePTKTCallback", "ClientDefaultPTKTCallback", "OperationAttributesPTKTCallback",
      "ClientDefaultPSCallback", "JobTypeSetup",
      // the ticket loader and the ticket dialogs
      "PTKTJobTicketLoader", "InvokeLoadJobTicketDialog", "LoadJobTicketOKCB",
      "LoadJobTicketCancelCB", "InvokeSaveJobTicketDialog", "SaveJobTicketOKCB",
      "SaveJobTicketCancelCB", "InvokeFeatureDefaults", "ValidateTextEntry",
      // dialog transactions and the colour summary
      "InvokeSecureDialog", "SecureDialogOK", "SecureDialogCancel", "InvokeDelayDialog",
      "DelayDialogOK", "DelayDialogCancel", "InvokeSavedJobDialog", "SavedJobDialogOK",
      "SavedJobDialogCancel", "InvokeSeparatorDialog", "SeparatorDialogOK", "SeparatorDialogCancel",
      "InvokeSeparatorsDialog", "SeparatorDialogOk", "SeparatorsDialogCancel",
      "InvokeTransSeparatorDialog", "TransSeparatorDialogOK", "TransSeparatorDialogCancel",
      "InvokeSingleStapleDialog", "SingleStapleDialogOK", "SingleStapleDialogCancel",
      "InvokeDualStapleDialog", "DualStapleDialogOK", "DualStapleDialogCancel",
      "InvokeFourStapleDialog", "FourStapleDialogOK", "FourStapleDialogCancel",
      "InvokeTwoHolePunchDialog", "TwoHolePunchDialogOK", "TwoHolePunchDialogCancel",
      "InvokeThreeHolePunchDialog", "ThreeHolePunchDialogOK", "ThreeHolePunchDialogCancel",
      "InvokeFourHolePunchDialog", "FourHolePunchDialogOK", "FourHolePunchDialogCancel",
      "InvokeCoilPunchDialog", "CoilPunchDialogOK", "CoilPunchDialogCancel", "InvokeFoldingDialog",
      "FoldingDialogOK", "FoldingDialogCancel", "InvokeBookletOptionsDialog",
      "BookletOptionsDialogOK", "BookletOptionsDialogCancel", "InvokeOffsetSubsetDialog",
      "OffsetSubsetDialogOK", "OffsetSubsetDialogCancel", "InvokeColorOptionsDialog",
      "ColorOptionsDialogOK", "ColorOptionsDialogCancel", "InvokeTextOptionsDialog",
      "TextOptionsDialogOK", "TextOptionsDialogCancel", "UpdateColorOptionsSummary",
      // paper size dialogs and the media summary
      "UpdateMediaSummary", "InvokeCustomPaperDialog", "CustomPaperDialogValidate",
      "CustomPaperDialogOK", "CustomPaperDialogCancel", "InvokeAdvancedPaperDialog",
      "AdvancedPaperDialogOK", "AdvancedPaperDialogCancel", "ConvertMediaUnits",
      // finishing summary, square fold, trim and finishing profiles
      "UpdateFinishingSummary", "InvokeSquareFoldDialog", "SquareFoldSetupOk",
      "SquareFoldSetupCancel", "InvokeTrimSetupDialog", "TrimSetupOk", "TrimSetupCancel",
      "DefaultTrimLengthSetup", "TrimLengthAdjustmentSetup", "TrimLengthInchesAdjustmentSetup",
      "TrimUnitsConversion", "InvokeDFAProfileDialog", "DFAProfileDialogOK",
      "InvokeDFAFinishingDialog", "DFAFinishingDialogOK", "DFAFinishingDialogCancel",
      "DFAProfileListItemSelected", "DFAProfileAdd", "DFAProfileEdit", "DFAProfileRemove",
      "DFAManualDialogOK", "DFAManualDialogCancel",
      // image shift, pre-cut tab and margin dialogs
      "InvokeImageShiftDialog", "ImageShiftDialogOk", "ImageShiftDialogCancel", "UpdateImageShift",
      "UpdateSideValues", "UpdateImageShiftSummary", "UpdateJobRefSummary",
      "InvokeExcepImageShiftDialog", "ExcepImageShiftDialogOk", "ExcepImageShiftDialogCancel",
      "UpdateExcepImageShift", "UpdateExcepSideValues", "UpdateExcepImageShiftSummary",
      "UpdateExcepJobRefiSummary", "InvokePreCutTabSetupDialog", "PreCutTabSetupDialogOk",
      "PreCutTabSetupDialogCancel", "DisplayValues", "ExceptionsDisplayValues",
      "InsertsPreCutTabSetupDialogOk", "InsertsPreCutTabSetupDialogCancel",
      "ExceptionsPreCutTabSetupDialogOk", "ExceptionsPreCutTabSetupDialogCancel",
      "CoverPreCutTabSetupDialogOk", "CoverPreCutTabSetupDialogCancel", "UpdateMargins",
      // accounting
      "InvokeAccountingDialog", "AccountingOK", "AccountingCancel", "CheckAccountingSystem",
      "PromptTypeCallback", "SwapJBADefInfoBoxes", "SwapJBAPromptInfoBoxes", "EncryptUserID",
      "EncryptAcctID", "EnableAcctSetupOK", "CheckJBAOKButton", "JBAAudAcctTypeSet",
      "JBAValidateAcctCodes", "JBACancelCallback",
      // LAN fax
      "ShowFaxRecipientDialog", "CancelFaxRecipientDialog", "EnableRecipientOKTest",
      "AddFaxRecipient", "EditFaxRecipient", "SaveEntry", "SelectFaxRecipient",
      "RemoveFaxRecipientTest", "ValidateMailboxEntry", "SetCurrentPBType", "SelectSharedPB",
      "ShowPreferencesDialog", "PreferencesDialogOK", "PreferencesDialogCancel", "OpenPersonalPB",
      "OpenSharedPB", "ShowAddRcptFromPBDialog", "AddRcptFromPBDialogOK",
      "AddRcptFromPBDialogCancel", "AddFaxRecipientFromPB", "SelectPBFaxRecipient",
      "SelectTmpFaxRecipient", "RemoveTmpFaxRecipientTest", "SaveGroup", "EnableSaveGroupOK",
      "SaveGroupOK", "SaveGroupCancel", "LanFaxWindowOK", "LanFaxWindowCancel",
      "ShowFaxCoverSheetSetupDialog", "FaxCoverSheetSetupDialogOK",
      "FaxCoverSheetSetupDialogCancel", "UpdateCoverSheetSummary", "UpdateCoverSheetNotes",
      // device communication
      "RefreshBiDiData", "InvokeBiDiSetupDialog", "BiDiSetupDialogOK", "BiDiSetupDialogCancel",
      "InvokeInstallableOptionsDialog", "InstallableOptionsDialogOK",
      "InstallableOptionsDialogCancel", "BiDiMediaMenuSelectionCB", "InvokeBiDiStatusDialog",
      "InvokeMaintenanceAssistant", "MaintenanceAssistantWindowCancel", "InvokeAboutDialog",
      "CloseAboutDialog",
      // special pages and their ticket attributes
      "TransSepPTKTCallback", "CoversPTKTCallback", "InsertsPTKTCallback", "ExceptionsPTKTCallback",
      "CFMediaSelectionCB", "CBMediaSelectionCB", "InsertMediaSelectionCB",
      "ExceptionMediaSelectionCB", "CoverOptionChange", "CFPrintingOptionChange",
      "CBPrintingOptionChange", "InvokeSPAddCoverDialog", "SPAddCoverDialogOK",
      "SPAddCoverDialogCancel", "InvokeSPAddInsertDialog", "SPInsertOptionsCB",
      "SPInsertTestAfterRangeOkCB", "SPAddInsertsOK", "SPAddInsertsCancel",
      "InvokeSPAddExceptionDialog", "SPExceptionTestAfterRangeOkCB", "SPAddExceptionsOK",
      "SPAddExceptionsCancel", "SPListItemSelected", "SPListEdit", "SPListDelete",
      "SPListDeleteAll", "SPSummarySort",
      // finishing, offset, shifts, separators and colour in the ticket
      "FinishingDefaultPTKTCallback", "OffsetPTKTCallback", "ImageShiftPTKTCallback",
      "TabShiftPTKTCallback", "ExceptionsTabShiftPTKTCallback", "SepPTKTCallback",
      "sRGBNeutralGraysPTKTCallback", "CMYKPTKTCallback"};
  EXPECT_EQ(expected, exported);
}

}  // namespace
