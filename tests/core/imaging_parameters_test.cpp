// The print pipeline with a plug-in that records what it is given standing in for N-up and
// booklet: the parameters they get, and a print after a failed plug-in step.
#include <unistd.h>

#include <filesystem>

#include "core/main_print.h"
#include "host/output/job_writer.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::PluginTest;
using testing_support::ReadFile;
using testing_support::SourcePath;

class ImagingParametersTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // The recording plug-in stands in for both layout plug-ins.
    std::filesystem::create_directories(temp_.File("v5lib"));
    for (const char* name : {"libNUpPlugin.so", "libBookletPlugin.so"})
      std::filesystem::create_symlink(TESSALY_RECORDING_PLUGIN, temp_.File("v5lib/") + name);
    host::SetImagingPluginDirectory(temp_.path());
    record_ = temp_.File("record.txt");
    setenv("TESSALY_TEST_PLUGIN_RECORD", record_.c_str(), 1);
    host::SetTransmitDestination(temp_.File("job.prn"));
    Arguments()["DriverMode"] = "GUIPrint";
    Arguments()["TargetPrintFile"] = SourcePath("examples/three-pages.ps");
    ASSERT_EQ(1, Initialize(0));
  }

  void Set(const char* feature, int value) {
    ASSERT_TRUE(SetFeatureIntValue(feature, "CurrentIntValue", value)) << feature;
  }

  // Prints in a child process and returns what the plug-in recorded.
  std::string PrintAndRecord() {
    EXPECT_EXIT(plugin::MainPrint(), ::testing::ExitedWithCode(0), "");
    return ReadFile(record_);
  }

  std::string record_;
};

TEST_F(ImagingParametersTest, NUpGetsThePaperAndTheLayoutChoices) {
  Set("NUpSetting", 2);
  Set("NUpOutlines", 1);
  Set("DestXMargPoints", 18);
  EXPECT_EQ(
      "layout NUpOutlines=1\n"
      "layout NUpSetting=2\n"
      "layout Orientation=0\n"
      "layout PageLayout=0\n"
      "layout PaperHeightInches=11.00\n"
      "layout PaperWidthInches= 8.50\n"
      "placement DestXMargPoints=18\n"
      "placement DestYMargPoints=12\n",
      PrintAndRecord());
}

TEST_F(ImagingParametersTest, TheBookletGetsOnlyThePlacementsThatDifferFromTheirDefaults) {
  Set("PageLayout", 1);
  Set("GutterValue", 5);
  ASSERT_TRUE(SetFeatureFloatValue("CreepValue", "CurrentFloatValue", 0.25f));
  Set("DestXMargPoints", 20);      // differs from 12: passed
  Set("FitToNewPaperSizeY", 792);  // differs from 0: passed
  Set("BookletPageOrder", 0);      // differs from 1: passed
  // DestYMargPoints 12, FitToNewPaperSizeX 0 and EdgeToEdgePrinting 1 stay at their defaults.
  EXPECT_EQ(
      "layout CreepValue= 0.25\n"
      "layout GutterValue=5\n"
      "layout NUpOutlines=0\n"
      "layout Orientation=0\n"
      "layout PageLayout=1\n"
      "placement BookletPageOrder=0\n"
      "placement DestXMargPoints=20\n"
      "placement FitToNewPaperSizeY=792\n",
      PrintAndRecord());
}

TEST_F(ImagingParametersTest, PrintingAgainAfterAFailedStepSendsOneEnvelope) {
  Set("NUpSetting", 2);
  // The N-up step fails after the ticket and trailer were placed; nothing is sent.
  setenv("TESSALY_TEST_PLUGIN_FAIL", "1", 1);
  EXPECT_FALSE(plugin::MainPrint());
  EXPECT_NE(0, access(temp_.File("job.prn").c_str(), F_OK));
  unsetenv("TESSALY_TEST_PLUGIN_FAIL");
  PrintAndRecord();
  const std::string job = ReadFile(temp_.File("job.prn"));
  for (const char* line :
       {"@PJL JOB\n", "@PJL ENTER LANGUAGE = POSTSCRIPT\n", "@PJL EOJ\n", "<?xml version="}) {
    std::size_t count = 0;
    for (std::size_t at = job.find(line); at != std::string::npos; at = job.find(line, at + 1))
      ++count;
    EXPECT_EQ(1u, count) << line;
  }
  EXPECT_NE(std::string::npos, job.find("%%Page: 3 3"));
}

// A print that fails returns its result: stage 4 reports 0, and the job writer names the step
// that stopped the job and why; the next attempt starts without that failure.
TEST_F(ImagingParametersTest, AFailedPrintIsReportedAsAResultWithTheStepThatStoppedIt) {
  Set("NUpSetting", 2);
  setenv("TESSALY_TEST_PLUGIN_FAIL", "1", 1);
  EXPECT_EQ(0, Initialize(4));
  unsetenv("TESSALY_TEST_PLUGIN_FAIL");
  const host::JobFailure& failure = host::LastJobFailure();
  EXPECT_EQ("RunPostTicketingPlugins", failure.operation);
  EXPECT_NE(std::string::npos, failure.reason.find("libNUpPlugin.so")) << failure.reason;
  EXPECT_NE(0, access(temp_.File("job.prn").c_str(), F_OK));

  FetchPDLOutputInstance()->PassInputThrough(0);
  EXPECT_EQ("", host::LastJobFailure().operation);
  EXPECT_EQ("", host::LastJobFailure().reason);
}

}  // namespace
