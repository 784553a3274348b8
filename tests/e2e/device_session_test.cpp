// The driver against a real IPP printer (ippeveprinter with our attributes file): a scripted
// session switches device communication on and reads back what the device reports, and a queue
// whose device has gone keeps its address in the saved settings.
#include <cups/ipp.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/plugin_fixture.h"
#include "tests/support/test_printer.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::TestPrinter;
using testing_support::WriteFile;

class DeviceWindowSessionTest : public ::testing::Test {
 protected:
  // Runs `script` in a session of its own; returns the exit status, `output` what it printed.
  int Run(const std::string& script, std::string& output) {
    WriteFile(dir_.File("session.script"), script);
    return RunCommand("TESSALY_DEVICE_TIMEOUT=3 " + BuildPath("tessaly") + " run --log " +
                          dir_.File("log") + " --queue " + dir_.File("q") + " " +
                          dir_.File("session.script"),
                      &output);
  }

  TempDir dir_;
};

TEST_F(DeviceWindowSessionTest, ARefreshAppliesWhatTheDeviceReports) {
  TestPrinter printer;
  std::string error;
  ASSERT_TRUE(printer.Start(error)) << error;
  // A jam that the device reports after a job, and a job it has finished with a path for a name.
  printer.SetDeviceLines(
      "ATTR: printer-alert='code=jam;severity=critical;group=mediaPath' "
      "printer-alert-description='Paper jam in tray 2'\n"
      "STATE: +media-jam-error\n");
  const int job = printer.PrintJob("/home/ann/quarterly report.ps", error);
  ASSERT_NE(0, job) << error;
  ASSERT_TRUE(printer.WaitForJobState(job, IPP_JSTATE_COMPLETED, 20));
  std::string output;
  const int status =
      Run("mode ModifySettings\n"
          "init 1\n"
          "assign BiDiIPAddress=" +
              printer.address() +
              "\n"
              "set BiDiActivation=1\n"
              "call RefreshBiDiData\n"
              // The printer refuses https: the options come over http, and so does the rest.
              "expect BiDiFeaturesInitialized=1\n"
              "expect InstOptModelOID=1\n"
              "expect InstOptFinisher=6\n"
              "expect InstOptHighCapFeeder=2\n"
              "expect HolePunchUnits=2\n"
              "expect InstOptLanFax=1\n"
              "expect BiDiStatusFrame.Visibility=1\n"
              "records InstOptDFAProfileGroup\n"
              "get TonerStatus\n"
              "get TrayStatus\n"
              "get DeviceStatus\n"
              "expect DeviceStatusImage=3\n"
              "records BiDiAlertDataGroup\n"
              "records BiDiCompletedJobDataGroup\n"
              "get PaperInDeviceMedia\n"
              "call InvokeBiDiStatusDialog\n"
              "get BiDi Status Window\n"
              "log\n",
          output);
  ASSERT_EQ(0, status) << output << ReadFile(dir_.File("log"));
  for (const char* text :
       {"InstOptDFAProfileName=Booklet Trim", "InstOptDFAProfileName=Saddle Stitch 2",
        "-  Yellow:  Unknown", "-  Tray 2:  A4 (210 x 297 mm),  Coated,  Blue,  100% - Full",
        "-  Tray 8 (Inserter):", "DeviceStatus=-  Paper jam in tray 2",
        "BiDiAlertDisplayText=Paper jam in tray 2", "BiDiCompletedJobName=quarterly report.ps",
        "BiDiCompletedJobStatus=Completed", "BiDi Status Window=Status - Tessaly R4410/R4420"})
    EXPECT_NE(std::string::npos, output.find(text)) << text << " not in\n" << output;
}

TEST_F(DeviceWindowSessionTest, SettingsSavedWhileTheDeviceIsDownKeepItsAddress) {
  // A port nobody listens on: the refresh fails, the run goes on in manual mode, and the queue's
  // settings still name the device for the next run.
  std::string output;
  const std::string address = "127.0.0.1:9";
  ASSERT_EQ(0, RunCommand("TESSALY_DEVICE_TIMEOUT=2 " + BuildPath("tessaly") + " settings --log " +
                              dir_.File("log") + " --queue " + dir_.File("q") +
                              " -s BiDiActivation=1 -s BiDiIPAddress=" + address,
                          &output))
      << output << ReadFile(dir_.File("log"));
  const std::string settings = ReadFile(dir_.File("q/.settings"));
  EXPECT_NE(std::string::npos, settings.find(address)) << settings;
}

}  // namespace
