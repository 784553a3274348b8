// The finishing summary: the lines for plain jobs, booklets and finishing profiles, when it
// collapses to "No Finishing", when the preview shows, and the summary that the finishing
// dialogs and the window's features give.
#include "dialogs/finishing_summary.h"

#include <string>

#include "core/entry_points.h"
#include "host/host.h"
#include "host/i18n/translator.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using plugin::ComposeFinishingSummary;
using plugin::FinishingChoices;
using testing_support::PluginTest;
using ticket_testing::SetInt;

// One row of the summary table: the choices passed in, the exact text expected, and whether the
// finishing preview is shown.
struct SummaryCase {
  const char* name;
  FinishingChoices choices;
  const char* text;
  bool preview;
};

// Sets finishingNone to 1 before `adjust`. Without it, as the table's first case shows, staple and
// punch positions still give "- No Finishing".
FinishingChoices Plain(void (*adjust)(FinishingChoices&)) {
  FinishingChoices choices;
  choices.finishingNone = 1;
  adjust(choices);
  return choices;
}

// clang-format off
const SummaryCase kSummaryCases[] = {
    {"nothing chosen whatever the positions hold",
     [] { FinishingChoices c; c.singleStaple = 1; c.twoHolePunch = 2; c.holePunchUnits = 1; return c; }(),
     "- No Finishing", true},
    {"a staple alone hides the preview",
     Plain([](FinishingChoices& c) { c.singleStaple = 3; }), "- 1 Staple", false},
    {"the first staple set gives the line",
     Plain([](FinishingChoices& c) { c.dualStaple = 1; c.fourStaple = 2; }), "- 2 Staples", false},
    {"four staples", Plain([](FinishingChoices& c) { c.fourStaple = 1; }), "- 4 Staples", false},
    {"a staple and a punch show the preview",
     Plain([](FinishingChoices& c) { c.singleStaple = 1; c.holePunchUnits = 2; c.twoHolePunch = 1; }),
     "- 1 Staple&#13;- 2 Hole Punch", true},
    {"punches in their order",
     Plain([](FinishingChoices& c) { c.fourStaple = 1; c.holePunchUnits = 1; c.threeHolePunch = 2; c.coilPunch = 1; }),
     "- 4 Staples&#13;- 3 Hole Punch", true},
    {"four holes", Plain([](FinishingChoices& c) { c.dualStaple = 2; c.holePunchUnits = 3; c.fourHolePunch = 1; }),
     "- 2 Staples&#13;- 4 Hole Punch", true},
    {"coil punch without staples",
     Plain([](FinishingChoices& c) { c.holePunchUnits = 1; c.coilPunch = 2; }),
     "- No Staples&#13;- Coil Punch", false},
    {"a punch unit with no punch chosen",
     Plain([](FinishingChoices& c) { c.singleStaple = 1; c.holePunchUnits = 1; }),
     "- 1 Staple&#13;- No Hole Punching", false},
    {"no punch unit: a punch position is not shown",
     Plain([](FinishingChoices& c) { c.singleStaple = 1; c.twoHolePunch = 1; }), "- 1 Staple", false},
    {"a fold shows its option's text",
     Plain([](FinishingChoices& c) { c.folding = 3; c.foldingText = "Z-Fold"; }),
     "- No Staples&#13;- Z-Fold", false},
    {"a fold option reading No Folding collapses the summary",
     Plain([](FinishingChoices& c) { c.folding = 5; c.foldingText = "No Folding"; }),
     "- No Finishing", true},
    {"No Folding beside a staple is still shown",
     Plain([](FinishingChoices& c) { c.singleStaple = 1; c.folding = 5; c.foldingText = "No Folding"; }),
     "- 1 Staple&#13;- No Folding", false},
    {"a finishing mode with nothing chosen",
     Plain([](FinishingChoices& c) { c.holePunchUnits = 1; }), "- No Finishing", true},
    {"booklet layout and its finishing",
     Plain([](FinishingChoices& c) { c.pageLayout = 1; c.pageLayoutText = "Booklet Layout"; c.bookletFinishing = 2;
                                     // The single staple set here does not appear in the expected
                                     // text. With a booklet layout the summary lists the layout
                                     // text and the booklet-finishing text instead. Lines are
                                     // joined with "&#13;", the character reference for a carriage
                                     // return.
                                     c.bookletFinishingText = "Bi-Fold and Staple"; c.singleStaple = 1; }),
     "- Booklet Layout&#13;- Bi-Fold and Staple", true},
    {"booklet layout without finishing",
     [] { FinishingChoices c; c.pageLayout = 1; c.pageLayoutText = "Booklet Layout"; return c; }(),
     "- Booklet Layout&#13;- No Booklet Finishing", true},
    {"booklet finishing without the layout starts with its own line",
     [] { FinishingChoices c; c.finishingNone = 2; c.bookletFinishing = 1; c.bookletFinishingText = "Bi-Fold"; return c; }(),
     "- Bi-Fold", true},
    {"a profile replaces lines that name no finishing",
     [] { FinishingChoices c; c.dfaFlag = 1; c.profileInFocus = 0; c.holePunchUnits = 1; return c; }(),
     "- DFA Finisher Profiles", true},
    {"a profile after a staple",
     Plain([](FinishingChoices& c) { c.singleStaple = 1; c.dfaFlag = 1; c.profileInFocus = 2; }),
     "- 1 Staple&#13;- DFA Finisher Profiles", true},
    {"a profile after a booklet",
     [] { FinishingChoices c; c.pageLayout = 1; c.pageLayoutText = "Booklet Layout"; c.dfaFlag = 1; c.profileInFocus = 0; return c; }(),
     "- Booklet Layout&#13;- No Booklet Finishing&#13;- DFA Finisher Profiles", true},
    {"a profile flag with no profile in focus",
     [] { FinishingChoices c; c.dfaFlag = 1; return c; }(), "- No Finishing", true},
    {"a profile in focus that is not applied",
     Plain([](FinishingChoices& c) { c.profileInFocus = 1; }), "- No Staples", false},
};
// clang-format on

class FinishingSummaryTest : public PluginTest {
 protected:
  // Same start-up as the other dialog fixtures. The log is drained so later reads start empty.
  void SetUp() override {
    PluginTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
    Log();
  }
};

// ComposeFinishingSummary takes plain values and no features, so the whole table runs without
// touching the window. In this table the preview is hidden for a staple alone, a coil punch, "No
// Hole Punching" and a fold. It is shown for "- No Finishing", numbered hole punches, booklets and
// profiles.
TEST_F(FinishingSummaryTest, TextAndPreviewForEachCombination) {
  for (const SummaryCase& c : kSummaryCases) {
    const plugin::FinishingSummary summary = ComposeFinishingSummary(c.choices);
    EXPECT_EQ(c.text, summary.text) << c.name;
    EXPECT_EQ(c.preview, summary.showPreview) << c.name;
  }
}

TEST_F(FinishingSummaryTest, ExportedSummaryReadsTheFeatures) {
  // These are window features, read by UpdateFinishingSummary. Any non-zero staple position
  // counts, so SingleStaple 2 still reads as "- 1 Staple". FourHolePunch counts only because
  // HolePunchUnits is non-zero.
  SetInt("FinishingNone", 1);
  SetInt("SingleStaple", 2);
  SetInt("HolePunchUnits", 2);
  SetInt("FourHolePunch", 1);
  UpdateFinishingSummary();
  EXPECT_EQ("- 1 Staple&#13;- 4 Hole Punch", TextValue("Finishing Menu"));
  EXPECT_TRUE(BoolValue("FinishingMimic", "Visibility"));

  // Clearing the punch while a punch unit remains gives "- No Hole Punching". The fold line is the
  // text the window holds for Folding 2. With a fold in the summary, the preview goes hidden.
  SetInt("FourHolePunch", 0);
  SetInt("Folding", 2);
  UpdateFinishingSummary();
  EXPECT_EQ("- 1 Staple&#13;- No Hole Punching&#13;- C-Fold", TextValue("Finishing Menu"));
  EXPECT_FALSE(BoolValue("FinishingMimic", "Visibility"));

  // A profile chosen in the window's list.
  ASSERT_TRUE(FetchDynamicFeatureGroup("InstOptDFAProfileGroup")->AddRecord([] {
    AttributeMap record;
    record["InstOptDFAProfileName"] = "Gloss";
    return record;
  }()));
  SetInt("DFAFlag", 1);
  ASSERT_TRUE(SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", 0));
  UpdateFinishingSummary();
  EXPECT_EQ("- 1 Staple&#13;- No Hole Punching&#13;- C-Fold&#13;- DFA Finisher Profiles",
            TextValue("Finishing Menu"));
  EXPECT_TRUE(BoolValue("FinishingMimic", "Visibility"));
}

TEST_F(FinishingSummaryTest, LabelsAreTranslated) {
  std::string error;
  // The German translations come from the test data's locale folder. Initialize is run again
  // afterwards so the summary labels are looked up in that language.
  ASSERT_TRUE(host::LoadTranslations(testing_support::DataPath("locale"), "de", error)) << error;
  ASSERT_EQ(1, Initialize(1));
  SetInt("FinishingNone", 1);
  SetInt("DualStaple", 1);
  SetInt("HolePunchUnits", 1);
  UpdateFinishingSummary();
  EXPECT_EQ("- 2 Heftklammern&#13;- Keine Lochung", TextValue("Finishing Menu"));
  // With FinishingNone at 0, the staple and punch features still set are ignored, and the summary
  // collapses to the translated "No Finishing" line.
  SetInt("FinishingNone", 0);
  UpdateFinishingSummary();
  EXPECT_EQ("- Keine Endverarbeitung", TextValue("Finishing Menu"));
}

// The staple, punch, fold and booklet dialogs bring the summary up to date when they close,
// both when the choice is kept and when it is put back.
TEST_F(FinishingSummaryTest, FinishingDialogsRefreshTheSummary) {
  SetInt("FinishingNone", 1);
  // Each dialog is opened before its feature is changed, so OK and Cancel work from the value the
  // dialog saw when it opened.
  InvokeSingleStapleDialog();
  SetInt("SingleStaple", 1);
  SingleStapleDialogOK();
  EXPECT_EQ("- 1 Staple", TextValue("Finishing Menu"));

  // The punch unit is set before the punch dialog opens, because without one a punch position is
  // not shown.
  SetInt("HolePunchUnits", 1);
  InvokeThreeHolePunchDialog();
  SetInt("ThreeHolePunch", 2);
  ThreeHolePunchDialogOK();
  EXPECT_EQ("- 1 Staple&#13;- 3 Hole Punch", TextValue("Finishing Menu"));

  InvokeFoldingDialog();
  SetInt("Folding", 1);
  // Cancel puts Folding back and refreshes the summary, so no fold line appears.
  FoldingDialogCancel();
  EXPECT_EQ("- 1 Staple&#13;- 3 Hole Punch", TextValue("Finishing Menu"));

  InvokeBookletOptionsDialog();
  SetInt("PageLayout", 1);
  SetInt("BookletFinishing", 2);
  BookletOptionsDialogOK();
  EXPECT_EQ("- Booklet Layout&#13;- Bi-Fold and Staple", TextValue("Finishing Menu"));
  InvokeBookletOptionsDialog();
  SetInt("PageLayout", 0);
  // Cancel restores PageLayout to 1, so the booklet lines stay.
  BookletOptionsDialogCancel();
  EXPECT_EQ("- Booklet Layout&#13;- Bi-Fold and Staple", TextValue("Finishing Menu"));
}

}  // namespace
