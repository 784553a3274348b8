// Image shift set in inches in a scripted session: OK keeps the millimetres and the hundredths
// the ticket carries, side 2 mirrored from side 1; and the command line refuses an option the
// list does not have.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

// The script works the dialog as a user would: it picks duplex first, then opens Image Shift. With
// mirror-x-y, setting side 1 to 0.1 and 0.5 inches should make side 2 read -0.1 before OK is
// pressed.
TEST(ImageShiftSessionTest, ShiftInInchesIsReadBackInMillimetres) {
  TempDir dir;
  WriteFile(dir.File("shift.script"),
            "mode GenerateSettings\n"
            "init\n"
            "set Duplex=DuplexLongEdge\n"
            "press Image Shift PushButton\n"
            "set ImageShiftUnits=inches\n"
            "set ImageShiftOptions=mirror-x-y\n"
            "set Side1XInches=0.1\n"
            "set Side1YInches=0.5\n"
            "expect Side2XInches=-0.1\n"
            "press ImageShiftDialog OK PushButton\n"
            "expect ImageShiftDialog.Visibility=0\n"
            "get Side1XMM\n"
            "get Side1YMM\n"
            "get Side2XMM\n"
            "get Side2YMM\n"
            "get Side1XDim\n"
            "get Side1YDim\n"
            "get Side2XDim\n"
            "get Side2YDim\n"
            "get ImageShiftSummary\n"
            // Switching the unit shows the same shift in millimetres.
            "set ImageShiftUnits=millimetres\n"
            "expect Side1YMM=12.7\n");
  std::string output;
  // Only the get lines add to the output, one Name=value line each in script order, so the whole
  // output can be compared as one string.
  ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " run --queue " + dir.File("q") + " " +
                              dir.File("shift.script"),
                          &output))
      << output;
  // 0.1 inch gives 2.54 mm and 0.5 inch gives 12.7 mm. The Dim values are in hundredths: 253 and
  // 1269, each one below 100 times the millimetres. Side 2 carries the same numbers negated, and
  // the summary joins the two sides with a carriage-return character reference.
  EXPECT_EQ(
      "Side1XMM=2.54\n"
      "Side1YMM=12.7\n"
      "Side2XMM=-2.54\n"
      "Side2YMM=-12.7\n"
      "Side1XDim=253\n"
      "Side1YDim=1269\n"
      "Side2XDim=-253\n"
      "Side2YDim=-1269\n"
      "ImageShiftSummary=Side 1: X:0.10 Inches, Y:0.50 Inches&#13;Side 2: X:-0.10 Inches, "
      "Y:-0.50 Inches\n",
      output);
}

TEST(ImageShiftSessionTest, TheCommandLineRefusesValuesTheDialogsCannotTake) {
  TempDir dir;
  // Each setting holds a name or value its option does not accept. Every run must exit with status
  // 2 and print something, and all of them share one queue folder.
  for (const char* setting : {"ImageShiftOptions=10", "TabMarginShift=4",
                              "ExceptionNumberInSequence=100", "ExcepImageShiftUnits=feet"}) {
    std::string output;
    EXPECT_EQ(2, RunCommand(
                     BuildPath("tessaly") + " settings --queue " + dir.File("q") + " -s " + setting,
                     &output))
        << setting << ": " << output;
    EXPECT_FALSE(output.empty()) << setting;
  }
  // A value in range is kept in the queue's settings.
  std::string output;
  ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " settings --queue " + dir.File("q") +
                              " -s ImageShiftOptions=same-x-y -s Side1XInches=0.25",
                          &output))
      << output;
  // The check only asks that the option's key and the chosen value appear somewhere in the queue's
  // settings file, not that they sit on the same line.
  const std::string settings = ReadFile(dir.File("q/.settings"));
  EXPECT_NE(std::string::npos, settings.find("tessaly-image-shift-options")) << settings;
  EXPECT_NE(std::string::npos, settings.find("same-x-y")) << settings;
}

}  // namespace
