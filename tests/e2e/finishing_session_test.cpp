// A scripted session that changes finishing settings through their dialogs and reads the
// finishing summary after each: staples and punches, a booklet, the trim that follows the paper
// and returns on Cancel, the square fold kept by OK, and a finishing profile added and chosen.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

// Only get and records lines print, so the exact comparison of the whole output checks each value
// and the order of the steps together.
TEST(FinishingSessionTest, SummaryFollowsTheFinishingDialogs) {
  // Each dialog is opened by its push button and closed by OK or Cancel, and a get after it shows
  // whether OK kept the settings and Cancel undid them.
  TempDir dir;
  // FinishingNone is assigned as the finishing derivation sets it on OK.
  WriteFile(dir.File("finishing.script"),
            "mode GenerateSettings\n"
            "init\n"
            "get Finishing Menu\n"
            "press Single Staple PushButton\n"
            "set SingleStaple=SingleStapleTopLeft\n"
            "assign FinishingNone=1\n"
            "press SingleStapleDialog OK PushButton\n"
            "get Finishing Menu\n"
            "get FinishingMimic.Visibility\n"
            "set HolePunchUnits=Punch2And4\n"
            "press Two Hole Punch PushButton\n"
            "set TwoHolePunch=TwoHolePunchLeft\n"
            "press TwoHolePunchDialog OK PushButton\n"
            "get Finishing Menu\n"
            "get FinishingMimic.Visibility\n"
            "press Booklet Options PushButton\n"
            "set PageLayout=LayoutBooklet\n"
            "set BookletFinishing=BookletFoldStaple\n"
            "assign FinishingNone=2\n"
            "press BookletOptionsDialog OK PushButton\n"
            "get Finishing Menu\n"
            "set AdvPaperSize=AdvSizeA4\n"
            "call UpdateMediaSummary\n"
            "get TrimLength\n"
            "press Trim PushButton\n"
            "set TrimOutsideEdge=1\n"
            "set TrimLength=200\n"
            "get TrimLength\n"
            "set TrimPaperUnits=TrimInches\n"
            "get TrimLengthInches\n"
            "press TrimSetup Dialog Cancel PushButton\n"
            "expect TrimSetup Dialog.Visibility=0\n"
            "get TrimOutsideEdge\n"
            "get TrimLength\n"
            "get TrimPaperUnits\n"
            "press Square Fold PushButton\n"
            "set SquareFold=1\n"
            "set SquareFoldOptions=SquareFoldHigh\n"
            "press SquareFoldSetup Dialog OK PushButton\n"
            "press Square Fold PushButton\n"
            "set SquareFold=0\n"
            "press SquareFoldSetup Dialog Cancel PushButton\n"
            "get SquareFold\n"
            "get SquareFoldOptions\n"
            "press InstOptDFAProfileSetup\n"
            "press DFAProfileAdd\n"
            "set ManualDFAProfileName=Gloss Booklet\n"
            "press DFAProfileManualDialog OK PushButton\n"
            "press DFAProfileAdd\n"
            "set ManualDFAProfileName=Matte\n"
            "press DFAProfileManualDialog OK PushButton\n"
            "press DFAProfileSetupDialog OK PushButton\n"
            "records InstOptDFAProfileGroup\n"
            "press DFAMenuItem\n"
            "set InstOptDFAProfileGroup=1\n"
            "press DFAProfileFinishingDialog OK PushButton\n"
            "get DFAFlag\n"
            "get Finishing Menu\n");
  std::string output;
  // No --log is passed, so the output must hold nothing but the lines the script asks for, or the
  // exact comparison fails.
  ASSERT_EQ(0, RunCommand(BuildPath("tessaly") + " run --queue " + dir.File("q") + " " +
                              dir.File("finishing.script"),
                          &output))
      << output;
  // Entries in the summary are joined with "&#13;". The 200 mm trim is held to 146.5, shown as
  // 5.7677164 in inches. The mimic shows only once a punch joins the staple. SquareFoldHigh reads
  // back as 1, and the cancelled second square fold dialog leaves SquareFold at 1.
  EXPECT_EQ(
      "Finishing Menu=- No Finishing\n"
      "Finishing Menu=- 1 Staple\n"
      "FinishingMimic.Visibility=0\n"
      "Finishing Menu=- 1 Staple&#13;- 2 Hole Punch\n"
      "FinishingMimic.Visibility=1\n"
      "Finishing Menu=- Booklet Layout&#13;- Bi-Fold and Staple\n"
      // A4: 297 mm / 2 - 8; at most 297 / 2 - 2.
      "TrimLength=140.5\n"
      "TrimLength=146.5\n"
      "TrimLengthInches=5.7677164\n"
      // Cancel puts the trim back as it was when the dialog opened.
      "TrimOutsideEdge=0\n"
      "TrimLength=140.5\n"
      "TrimPaperUnits=0\n"
      "SquareFold=1\n"
      "SquareFoldOptions=1\n"
      "InstOptDFAProfileName=Gloss Booklet\n"
      "InstOptDFAProfileName=Matte\n"
      "DFAFlag=1\n"
      "Finishing Menu=- Booklet Layout&#13;- Bi-Fold and Staple&#13;- DFA Finisher Profiles\n",
      output);
}

}  // namespace
