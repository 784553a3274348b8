// The pre-cut tab set-up dialogs: the custom margin's ceiling in inches, the job dialog's
// transaction, and how each special-page tab dialog's OK and Cancel run the paper selection,
// put settings back and let the next tab stock choice open the dialog.
#include "dialogs/pre_cut_tabs.h"

#include <string>
#include <vector>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/host.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::LoadEditedDescription;
using ticket_testing::SetInt;

// The value starts at -12345 so that a failed read returns that number instead of an uninitialised
// float, and the failed expectation names the feature.
float FloatValue(const std::string& feature) {
  float value = -12345.0f;
  EXPECT_TRUE(GetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
  return value;
}

// Each test starts from a plugin initialised in GenerateSettings mode, with the start-up log
// already read off so later Log() calls hold only the test's own entries.
class PreCutTabsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
    Log();
  }

  // Change edits a feature through the host rather than writing it directly as SetInt does, so the
  // plugin's change handling runs; the margin test depends on that to see the ceiling applied at
  // once, and the host's error text is printed if the change fails.
  static void Change(const std::string& feature, const std::string& property,
                     const std::string& value) {
    std::string error;
    ASSERT_TRUE(host::ChangeFeature(feature, property, value, true, error)) << error;
  }
  // Press goes through the host so the button's callback runs, which is how the OK and Cancel
  // behaviour of each dialog is reached.
  static void Press(const std::string& button) {
    std::string error;
    ASSERT_TRUE(host::PressButton(button, error)) << error;
  }
};

// In inches (units 0) the margin is capped at 0.59, so 0.6 and 5.0 both come back as 0.59 while
// 0.5 and 0.59 stay; millimetres (units 1) keep 20 and 0.6 unchanged.
TEST_F(PreCutTabsTest, ACustomMarginInInchesStopsAtTheCeiling) {
  struct Case {
    int units;
    float entered;
    float kept;
  };
  const Case cases[] = {
      {0, 0.6f, 0.59f}, {0, 0.59f, 0.59f}, {0, 0.5f, 0.5f},
      {0, 5.0f, 0.59f}, {1, 20.0f, 20.0f}, {1, 0.6f, 0.6f},  // millimetres have no ceiling
  };
  for (const Case& c : cases) {
    // The second argument is true for millimetres, so only the inches cases are limited.
    EXPECT_EQ(c.kept, plugin::LimitedTabMargin(c.entered, c.units != 0))
        << c.entered << " units " << c.units;
    // Entering the margin, in either dialog, keeps it within the ceiling at once.
    for (const char* prefix : {"", "Exceptions"}) {
      SCOPED_TRACE(std::string(prefix) + " " + std::to_string(c.entered));
      // The units are written directly and only the margin goes through Change, so the limit has
      // to be applied when the margin itself changes, for both the job and the Exceptions
      // features.
      SetInt(std::string(prefix) + "TabMarginUnits", c.units);
      Change(std::string(prefix) + "CustomTabMargin", "CurrentFloatValue",
             std::to_string(c.entered));
      // Exact float equality holds because the kept value is expected to be exactly the 0.59
      // literal or the entered value.
      EXPECT_EQ(c.kept, FloatValue(std::string(prefix) + "CustomTabMargin"));
    }
  }
  // Choosing inches after a larger millimetre margin limits it too.
  SetInt("TabMarginUnits", 1);
  // 14 is accepted while the units are millimetres; switching the units to inches afterwards must
  // then pull it down to 0.59.
  Change("CustomTabMargin", "CurrentFloatValue", "14");
  Change("TabMarginUnits", "CurrentIntValue", "0");
  EXPECT_EQ(0.59f, FloatValue("CustomTabMargin"));
  // None of these edits may write a log entry.
  EXPECT_TRUE(Log().empty());
}

// Each case reloads the description with one margin feature edited out, then runs the display
// callback that reads it.
TEST_F(PreCutTabsTest, MissingMarginFeaturesAreLogged) {
  struct Case {
    const char* removed;
    void (*callback)();
    const char* line;
  };
  const Case cases[] = {
      {"CustomTabMargin", DisplayValues, "DisplayValues() - K88 - Cannot get CustomTabMargin"},
      {"TabMarginUnits", DisplayValues, "DisplayValues() - K88 - Cannot get TabMarginUnits"},
      {"ExceptionsCustomTabMargin", ExceptionsDisplayValues,
       "ExceptionsDisplayValues() - K88 - Cannot get ExceptionsCustomTabMargin"},
      {"ExceptionsTabMarginUnits", ExceptionsDisplayValues,
       "ExceptionsDisplayValues() - K88 - Cannot get ExceptionsTabMarginUnits"},
  };
  for (const Case& c : cases) {
    LoadEditedDescription({{c.removed, ""}});
    // Reading the log here drops anything the reload wrote, so only the callback's entries are
    // compared.
    Log();
    c.callback();
    // Exactly one entry is expected, at level 2 from ProductPlugin, naming the callback and the
    // missing feature.
    EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin", c.line)}, Log()) << c.removed;
  }
}

TEST_F(PreCutTabsTest, TheJobDialogKeepsOrPutsBackTheTabSettings) {
  // Opened by the first tab stock chosen after another type.
  Change("AdvPaperType", "CurrentIntValue", "0");
  Change("AdvPaperType", "CurrentIntValue", "32");
  EXPECT_TRUE(BoolValue("PreCutTabSetupDialog", "Visibility"));
  // Opening the dialog clears the armed flag.
  EXPECT_FALSE(plugin::State().preCutTabDialogArmed);

  SetInt("NumberInSequence", 8);
  SetInt("TabMarginShift", 3);
  Change("CustomTabMargin", "CurrentFloatValue", "0.4");
  SetInt("TabMarginUnits", 0);
  // Cancel has to put back the values from before the dialog opened: 5 in sequence, shift 0 and
  // margin 0.5, replacing the 8, 3 and 0.4 entered here.
  Press("PreCutTabSetupDialog Cancel PushButton");
  EXPECT_FALSE(BoolValue("PreCutTabSetupDialog", "Visibility"));
  EXPECT_EQ(5, IntValue("NumberInSequence"));
  EXPECT_EQ(0, IntValue("TabMarginShift"));
  EXPECT_EQ(0.5f, FloatValue("CustomTabMargin"));
  // Cancel arms the flag again, so the next tab stock choice reopens the dialog.
  EXPECT_TRUE(plugin::State().preCutTabDialogArmed);

  // OK keeps them and shows the tab count in the media summary, without arming.
  plugin::State().preCutTabDialogArmed = false;
  // The setup button opens the dialog directly, without a paper type change.
  Press("PreCutTab Setup PushButton");
  EXPECT_TRUE(BoolValue("PreCutTabSetupDialog", "Visibility"));
  SetInt("NumberInSequence", 8);
  // Millimetres are chosen first so the margin of 20 is not limited to 0.59.
  SetInt("TabMarginUnits", 1);
  Change("CustomTabMargin", "CurrentFloatValue", "20");
  Press("PreCutTabSetupDialog OK PushButton");
  EXPECT_FALSE(BoolValue("PreCutTabSetupDialog", "Visibility"));
  EXPECT_EQ(8, IntValue("NumberInSequence"));
  EXPECT_EQ(20.0f, FloatValue("CustomTabMargin"));
  // The summary lines are joined by &#13;, and the tab line carries the count of 8 kept by OK.
  EXPECT_EQ("- Letter (8.5 x 11 in)&#13;- Pre-cut Tabs (8)&#13;- White",
            TextValue("Media Summary Menu"));
  EXPECT_FALSE(plugin::State().preCutTabDialogArmed);
}

// Option 1 selects the front cover, 2 the back, 3 and 4 both; 0, 5 and -1 select neither.
TEST_F(PreCutTabsTest, CoverOptionsChooseTheCoverSelections) {
  struct Case {
    int coverOptions;
    bool front;
    bool back;
  };
  const Case cases[] = {{0, false, false}, {1, true, false},  {2, false, true},  {3, true, true},
                        {4, true, true},   {5, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    const plugin::CoverSelections selections = plugin::CoverSelectionsFor(c.coverOptions);
    EXPECT_EQ(c.front, selections.front) << c.coverOptions;
    EXPECT_EQ(c.back, selections.back) << c.coverOptions;
  }
}

// OK runs the paper selection for its own page type and Cancel runs none. Both arm the flag,
// except a cover OK with cover options 0, which runs no selection. Only the exceptions Cancel puts
// the exception tab settings back.
TEST_F(PreCutTabsTest, SpecialPageTabDialogsCloseAsTheirPaperNeeds) {
  struct Case {
    const char* button;
    const char* dialog;
    int coverOptions;
    std::vector<std::string> selections;  // the paper summaries the selections run rewrite
    bool arms;  // a selection run on paper that is no tab stock arms the flag too
    bool restoresExceptions;
  };
  const Case cases[] = {
      {"InsertsPreCutTabSetupDialog OK PushButton",
       "InsertsPreCutTabSetupDialog",
       0,
       {"Add Inserts Paper Summary"},
       true,
       false},
      {"InsertsPreCutTabSetupDialog Cancel PushButton",
       "InsertsPreCutTabSetupDialog",
       0,
       {},
       true,
       false},
      {"ExceptionsPreCutTabSetupDialog OK PushButton",
       "ExceptionsPreCutTabSetupDialog",
       0,
       {"Add Exceptions Paper Summary"},
       true,
       false},
      {"ExceptionsPreCutTabSetupDialog Cancel PushButton",
       "ExceptionsPreCutTabSetupDialog",
       0,
       {},
       true,
       true},
      {"CoverPreCutTabSetupDialog OK PushButton",
       "CoverPreCutTabSetupDialog",
       1,
       {"CFMediaSummary"},
       true,
       false},
      {"CoverPreCutTabSetupDialog OK PushButton",
       "CoverPreCutTabSetupDialog",
       2,
       {"CBMediaSummary"},
       true,
       false},
      {"CoverPreCutTabSetupDialog OK PushButton",
       "CoverPreCutTabSetupDialog",
       3,
       {"CFMediaSummary", "CBMediaSummary"},
       true,
       false},
      {"CoverPreCutTabSetupDialog OK PushButton",
       "CoverPreCutTabSetupDialog",
       4,
       {"CFMediaSummary", "CBMediaSummary"},
       true,
       false},
      {"CoverPreCutTabSetupDialog OK PushButton", "CoverPreCutTabSetupDialog", 0, {}, false, false},
      {"CoverPreCutTabSetupDialog Cancel PushButton",
       "CoverPreCutTabSetupDialog",
       3,
       {},
       true,
       false},
  };
  // The exception pages' tab settings as they were last remembered.
  AttributeMap remembered;
  // operator[] adds each of the four exception members with an empty value, and the map is then
  // passed to SaveCurrentFeatureValues, which the restore cases expect to bring back as 3 and 0.
  for (const char* member : {"ExceptionNumberInSequence", "ExceptionsTabMarginShift",
                             "ExceptionsCustomTabMargin", "ExceptionsTabMarginUnits"})
    remembered[member];
  SaveCurrentFeatureValues(remembered);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " covers " + std::to_string(c.coverOptions));
    // Cover options decide which cover summaries a cover OK rewrites.
    SetInt("CoverOptions", c.coverOptions);
    // The dialog is made visible directly, so the case tests only the button and not the opening
    // callback.
    ASSERT_TRUE(SetFeatureBoolValue(c.dialog, "Visibility", true));
    // Clearing the flag first lets each case show whether its button arms it.
    plugin::State().preCutTabDialogArmed = false;
    // 9 and 3 differ from the saved 3 and 0, so a restore is visible in the last two checks.
    SetInt("ExceptionNumberInSequence", 9);
    SetInt("ExceptionsTabMarginShift", 3);
    const char* const summaries[] = {"Add Inserts Paper Summary", "Add Exceptions Paper Summary",
                                     "CFMediaSummary", "CBMediaSummary"};
    // All four summaries are blanked, so any text found afterwards was written by a selection run
    // this button started.
    for (const char* summary : summaries)
      ASSERT_TRUE(SetFeatureTextValue(summary, "CurrentTextValue", ""));
    Press(c.button);
    EXPECT_FALSE(BoolValue(c.dialog, "Visibility"));
    std::vector<std::string> rewritten;
    // Summaries are collected in the fixed order of the array, which the expected lists follow.
    for (const char* summary : summaries)
      if (!TextValue(summary).empty()) rewritten.push_back(summary);
    EXPECT_EQ(c.selections, rewritten);
    EXPECT_EQ(c.arms, plugin::State().preCutTabDialogArmed);
    EXPECT_EQ(c.restoresExceptions ? 3 : 9, IntValue("ExceptionNumberInSequence"));
    EXPECT_EQ(c.restoresExceptions ? 0 : 3, IntValue("ExceptionsTabMarginShift"));
  }
}

// A callback whose dialog is missing logs one line naming the dialog and still does the rest of
// its work: opening the job dialog leaves the flag cleared, and each Cancel still arms it.
TEST_F(PreCutTabsTest, AMissingDialogIsLoggedAndTheCallbackGoesOn) {
  struct Case {
    const char* removed;
    void (*callback)();
    const char* line;
    bool arms;
  };
  const Case cases[] = {
      {"PreCutTabSetupDialog", InvokePreCutTabSetupDialog,
       "InvokePreCutTabSetupDialog() - Cannot find feature PreCutTabSetupDialog", false},
      {"PreCutTabSetupDialog", PreCutTabSetupDialogCancel,
       "PreCutTabSetupDialogCancel() - Cannot find feature PreCutTabSetupDialog", true},
      {"InsertsPreCutTabSetupDialog", InsertsPreCutTabSetupDialogCancel,
       "InsertsPreCutTabSetupDialogCancel() - Cannot find feature InsertsPreCutTabSetupDialog",
       true},
      {"ExceptionsPreCutTabSetupDialog", ExceptionsPreCutTabSetupDialogCancel,
       "ExceptionsPreCutTabSetupDialogCancel() - Cannot find feature "
       "ExceptionsPreCutTabSetupDialog",
       true},
      {"CoverPreCutTabSetupDialog", CoverPreCutTabSetupDialogCancel,
       "CoverPreCutTabSetupDialogCancel() - Cannot find feature CoverPreCutTabSetupDialog", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case reloads the description with the dialog edited out, then resets the flag and reads
    // off the log before the callback runs.
    LoadEditedDescription({{c.removed, ""}});
    plugin::State().preCutTabDialogArmed = false;
    Log();
    c.callback();
    EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin", c.line)}, Log());
    EXPECT_EQ(c.arms, plugin::State().preCutTabDialogArmed);
  }
  // The job dialog's OK still brings the media summary up to date.
  LoadEditedDescription({{"PreCutTabSetupDialog", ""}});
  SetInt("AdvPaperType", 31);
  PreCutTabSetupDialogOk();
  EXPECT_EQ("- Letter (8.5 x 11 in)&#13;- Tab Stock (5)&#13;- White",
            TextValue("Media Summary Menu"));
}

}  // namespace
