// Media selection of covers, inserts and exception pages: the summaries and pictures, the
// post-fuser inserter, the pre-cut tab set-up, and the cover options.
#include "specialpages/special_media.h"

#include "core/plugin_state.h"
#include "tests/specialpages/special_pages_fixture.h"
#include "tests/support/description_edits.h"

namespace {

using plugin::special::PaperSummary;
using special_testing::SpecialPagesTest;
using testing_support::LogEntry;

// Lines are "- X" joined by "&#13;". Covers list size, colour, type and end every line with the
// separator; inserts list size, type, colour and leave the last line open. Types 32 and 34 append
// the number in sequence (" (7)"), 35 does not. With all three zero both forms give "- S".
TEST(PaperSummaryTest, CoversEndEveryLineAndInsertsListTypeBeforeColour) {
  struct Case {
    bool cover;
    int size, type, color;
    const char* summary;
  };
  const Case cases[] = {
      {true, 0, 0, 0, "- S"},
      {false, 0, 0, 0, "- S"},
      {true, 1, 3, 2, "- S&#13;- K&#13;- T&#13;"},
      {false, 1, 3, 2, "- S&#13;- T&#13;- K"},
      {false, 0, 3, 0, "- T&#13;"},
      {false, 0, 0, 2, "- K"},
      {true, 0, 0, 2, "- K&#13;"},
      {true, 0, 32, 0, "- T (7)&#13;"},
      {false, 0, 34, 1, "- T (7)&#13;- K"},
      {false, 0, 35, 0, "- T&#13;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.summary, PaperSummary(c.cover, c.size, c.type, c.color, "S", "T", "K", 7))
        << c.cover << " " << c.size << " " << c.type << " " << c.color;
}

// The expected media values are written as sums of the codes noted beside each choice.
TEST_F(SpecialPagesTest, SummariesAndPicturesFollowTheChosenPaper) {
  Set("InsertSize", "iso-a4");
  Set("InsertType", "envelope");  // 24: no overlay
  Set("InsertColor", "blue");     // 2
  EXPECT_EQ("- A4 (210 x 297 mm)&#13;- Envelope&#13;- Blue",
            TextValue("Add Inserts Paper Summary"));
  EXPECT_EQ(2 + 1, IntValue("InsertSummaryMediaBase"));
  EXPECT_EQ(0, IntValue("InsertSummaryMediaOverlay"));

  Set("ExceptionType", "stationery-coated");  // 3
  EXPECT_EQ("- Coated&#13;", TextValue("Add Exceptions Paper Summary"));
  EXPECT_EQ(61, IntValue("ExceptionSummaryMediaBase"));
  EXPECT_EQ(4, IntValue("ExceptionSummaryMediaOverlay"));

  Set("CFNumberInSequence", "5");
  Set("CFType", "pre-cut-tab-cardstock");  // 32
  Set("CFColor", "yellow");                // 11
  EXPECT_EQ("- Yellow&#13;- Pre-Cut Tab Cardstock (5)&#13;", TextValue("CFMediaSummary"));
  EXPECT_EQ(11 + 81, IntValue("CFSummaryMediaBase"));
  EXPECT_EQ(33, IntValue("CFSummaryMediaOverlay"));
}

TEST_F(SpecialPagesTest, ACoverFromTheInserterShowsOnlyTheInserter) {
  Set("CFSize", "iso-a3");
  Set("CFType", "cardstock");
  Set("CFPPI", "PostFuserInserter");
  // A cover from the inserter drops its paper choices to zero, and its summary names only the
  // inserter.
  EXPECT_EQ("- Post-Fuser Inserter", TextValue("CFMediaSummary"));
  for (const char* feature : {"CFSize", "CFType", "CFColor"})
    EXPECT_EQ(0, IntValue(feature)) << feature;
  // An insert from the inserter keeps its paper choice; only its summary changes.
  Set("InsertSize", "iso-a3");
  Set("InsertPPI", "PostFuserInserter");
  EXPECT_EQ("- Post-Fuser Inserter", TextValue("Add Inserts Paper Summary"));
  // The insert's size stays non-zero, unlike the cover's.
  EXPECT_NE(0, IntValue("InsertSize"));
}

TEST_F(SpecialPagesTest, AlikeCoversCopyTheFrontToTheBackOnce) {
  Set("CoverOptions", "CoversBothAlike");
  Set("CFSize", "iso-a4");
  Set("CFColor", "green");
  Set("CFPrinting", "CoverPrintBoth");
  EXPECT_EQ(IntValue("CFSize"), IntValue("CBSize"));
  EXPECT_EQ(IntValue("CFColor"), IntValue("CBColor"));
  EXPECT_EQ(IntValue("CFPrinting"), IntValue("CBPrinting"));
  EXPECT_EQ(TextValue("CFMediaSummary"), TextValue("CBMediaSummary"));
  // An empty log shows copying front to back raised no error.
  EXPECT_TRUE(Log().empty());
  // The back copies to the front likewise.
  Set("CBType", "labels");
  EXPECT_EQ(IntValue("CBType"), IntValue("CFType"));
  // With covers each of their own paper, the back keeps its own.
  Set("CoverOptions", "CoversBothOwn");
  Set("CFSize", "iso-a3");
  // With own covers, changing the front size no longer reaches the back.
  EXPECT_NE(IntValue("CFSize"), IntValue("CBSize"));
}

TEST_F(SpecialPagesTest, TheCoverOptionClearsTheCoversItLeavesOut) {
  Set("CFSize", "iso-a4");
  Set("CBSize", "iso-a3");
  Set("CFNumberInSequence", "9");
  Set("CBNumberInSequence", "8");
  // Leaving out the back resets its paper to 0 and its number in sequence to 3; the front keeps
  // its 9 until CoversNone clears it too.
  Set("CoverOptions", "CoversFront");
  EXPECT_NE(0, IntValue("CFSize"));
  EXPECT_EQ(0, IntValue("CBSize"));
  EXPECT_EQ(3, IntValue("CBNumberInSequence"));
  EXPECT_EQ(9, IntValue("CFNumberInSequence"));
  Set("CoverOptions", "CoversNone");
  EXPECT_EQ(0, IntValue("CFSize"));
  EXPECT_EQ(3, IntValue("CFNumberInSequence"));
}

// Choosing a tab stock opens the set's tab set-up once another type was chosen before, and never
// while the device is queried.
TEST_F(SpecialPagesTest, ATabStockOpensThePreCutTabSetupOnceArmed) {
  // The flag starts unarmed, so the first type chosen after loading (31) only arms it without
  // opening the set-up.
  ASSERT_FALSE(plugin::State().preCutTabDialogArmed);
  ASSERT_TRUE(SetFeatureIntValue("InsertType", "CurrentIntValue", 31));
  InsertMediaSelectionCB();
  EXPECT_FALSE(Visible("InsertsPreCutTabSetupDialog"));  // the first choice after loading

  ASSERT_TRUE(SetFeatureIntValue("InsertType", "CurrentIntValue", 5));
  InsertMediaSelectionCB();
  ASSERT_TRUE(SetFeatureIntValue("InsertType", "CurrentIntValue", 33));
  InsertMediaSelectionCB();
  // Opening the set-up uses up the armed flag.
  EXPECT_TRUE(Visible("InsertsPreCutTabSetupDialog"));
  EXPECT_FALSE(plugin::State().preCutTabDialogArmed);

  ASSERT_TRUE(SetFeatureBoolValue("InsertsPreCutTabSetupDialog", "Visibility", false));
  // With BiDiActivation set, the same sequence of 5 then 31 must not open the set-up.
  ASSERT_TRUE(SetFeatureIntValue("BiDiActivation", "CurrentIntValue", 1));
  ASSERT_TRUE(SetFeatureIntValue("InsertType", "CurrentIntValue", 5));
  InsertMediaSelectionCB();
  ASSERT_TRUE(SetFeatureIntValue("InsertType", "CurrentIntValue", 31));
  InsertMediaSelectionCB();
  EXPECT_FALSE(Visible("InsertsPreCutTabSetupDialog"));
}

TEST_F(SpecialPagesTest, MissingMediaFeaturesAreLoggedAndReadAsZero) {
  // The description is edited so the ExceptionColor feature is missing; the following Log() call
  // drops earlier entries.
  ticket_testing::LoadEditedDescription({{"ExceptionColor", ""}});
  Log();
  ASSERT_TRUE(SetFeatureIntValue("ExceptionSize", "CurrentIntValue", 0));
  ExceptionMediaSelectionCB();
  // The callback logs the missing feature once at level 2 and reads the colour as zero, so the
  // summary falls back to "- Use Job Setting".
  EXPECT_EQ(
      (std::vector<std::string>{LogEntry(
          2, "ProductPlugin", "ExceptionMediaSelectionCB() - Cannot find feature ExceptionColor")}),
      Log());
  EXPECT_EQ("- Use Job Setting", TextValue("Add Exceptions Paper Summary"));
}

}  // namespace
