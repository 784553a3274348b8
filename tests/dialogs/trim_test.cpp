// Trim and square fold: the trim length's default and bounds from the sheet length, the ticket
// loader's kept trim, the unit switch, and the two dialogs' OK and Cancel.
#include "dialogs/trim.h"

#include <string>
#include <vector>

#include "core/entry_points.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::Edit;
using ticket_testing::LoadEditedDescription;
using ticket_testing::SetInt;

// Writes the value directly, so none of the plugin's change handling runs. The ASSERT returns only
// from this helper, not from the calling test.
void SetFloat(const std::string& feature, float value) {
  ASSERT_TRUE(SetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
}

// -12345 is what a failed read returns, and the failed expectation names the feature.
float FloatValue(const std::string& feature) {
  float value = -12345.0f;
  EXPECT_TRUE(GetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
  return value;
}

// A nonzero fitNewPaperSize with a nonzero point height takes the sheet length from that height;
// otherwise it comes from the media height in hundredths of a millimetre. The rows fit half the
// length less 8 mm as the standard, 12 mm below and 6 mm above it as the bounds, with none below
// zero. For example, A4's 297 mm gives 140.5, 128.5 and 146.5.
struct SheetCase {
  const char* name;
  int fitNewPaperSize;
  int fitHeightPoints;
  int mediaHeightHundredths;
  float standard;  // millimetres
  float lower;
  float upper;
};

// The 842 pt row gives 842 x 25.4 / 72 = 297.039 mm, so 140.516; a 20 mm sheet gives 2 with bounds
// 0 and 8; no length gives all zeros.
const SheetCase kSheets[] = {
    {"A4", 0, 0, 29700, 140.5f, 128.5f, 146.5f},
    {"Letter", 0, 0, 27940, 131.7f, 119.7f, 137.7f},
    {"842 pt new sheet", 1, 842, 27940, 140.516171f, 128.516171f, 146.516171f},
    {"new sheet height unused when not fitting", 0, 842, 29700, 140.5f, 128.5f, 146.5f},
    {"fitted without a new height takes the paper", 1, 0, 29700, 140.5f, 128.5f, 146.5f},
    {"a sheet too short for a trim", 0, 0, 2000, 2.0f, 0.0f, 8.0f},
    {"no sheet length at all", 1, 0, 0, 0.0f, 0.0f, 0.0f},
};

class TrimTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
    Log();
  }

  // Writes the three features the trim callbacks read the sheet length from.
  static void UseSheet(const SheetCase& sheet) {
    SetInt("FitNewPaperSize", sheet.fitNewPaperSize);
    SetInt("FitToNewPaperSizeY", sheet.fitHeightPoints);
    SetInt("MediaSizeYDim", sheet.mediaHeightHundredths);
  }
};

TEST_F(TrimTest, DefaultAndBoundsFollowTheSheetLength) {
  for (const SheetCase& sheet : kSheets) {
    // The pure functions are checked first, then the exported callbacks are checked on the same
    // sheet.
    const plugin::TrimLimits limits = plugin::TrimLimitsFor(plugin::SheetLengthMillimetres(
        sheet.fitNewPaperSize, sheet.fitHeightPoints, sheet.mediaHeightHundredths));
    EXPECT_FLOAT_EQ(sheet.standard, limits.standard) << sheet.name;
    EXPECT_FLOAT_EQ(sheet.lower, limits.lower) << sheet.name;
    EXPECT_FLOAT_EQ(sheet.upper, limits.upper) << sheet.name;

    // The exported callbacks on the same sheet.
    UseSheet(sheet);
    DefaultTrimLengthSetup();
    EXPECT_FLOAT_EQ(sheet.standard, FloatValue("TrimLength")) << sheet.name;
    // The inches field is the millimetre value divided by 25.4.
    EXPECT_FLOAT_EQ(sheet.standard / 25.4f, FloatValue("TrimLengthInches")) << sheet.name;

    // A length above the upper bound is pulled down to the bound.
    SetFloat("TrimLength", sheet.upper + 30.0f);
    TrimLengthAdjustmentSetup();
    EXPECT_FLOAT_EQ(sheet.upper, FloatValue("TrimLength")) << sheet.name;
    // The entered value never goes below zero; on rows whose lower bound is 0, entering 0 already
    // equals the bound.
    SetFloat("TrimLength", sheet.lower - 0.5f < 0.0f ? 0.0f : sheet.lower - 0.5f);
    TrimLengthAdjustmentSetup();
    EXPECT_FLOAT_EQ(sheet.lower, FloatValue("TrimLength")) << sheet.name;

    // The inches field is clamped to the same bounds, converted by 25.4.
    SetFloat("TrimLengthInches", 99.0f);
    TrimLengthInchesAdjustmentSetup();
    EXPECT_FLOAT_EQ(sheet.upper / 25.4f, FloatValue("TrimLengthInches")) << sheet.name;
    SetFloat("TrimLengthInches", 0.0f);
    TrimLengthInchesAdjustmentSetup();
    EXPECT_FLOAT_EQ(sheet.lower / 25.4f, FloatValue("TrimLengthInches")) << sheet.name;
  }
}

TEST_F(TrimTest, LengthWithinBoundsIsKept) {
  SetInt("MediaSizeYDim", 29700);
  // Both bounds are inclusive: 128.5 and 146.5 stay exactly as entered.
  for (float length : {128.5f, 135.25f, 146.5f}) {
    SetFloat("TrimLength", length);
    TrimLengthAdjustmentSetup();
    EXPECT_EQ(length, FloatValue("TrimLength"));
  }
}

TEST_F(TrimTest, TheMediaSummaryGivesTheDefaultForTheChosenPaper) {
  SetInt("AdvPaperSize", 13);  // A4
  // Updating the media summary also sets the trim default for the chosen paper, half of 297 mm
  // less 8.
  UpdateMediaSummary();
  EXPECT_FLOAT_EQ(140.5f, FloatValue("TrimLength"));
}

// The ticket loader keeps a loaded trim through the next default computation only.
TEST_F(TrimTest, LoadedTrimSurvivesOneDefaultComputation) {
  SetInt("MediaSizeYDim", 29700);
  SetFloat("TrimLength", 12.34f);
  // Keeping a loaded trim lasts for one default computation only; the second call replaces 12.34
  // with the A4 default.
  plugin::KeepNextTrimLength();
  DefaultTrimLengthSetup();
  EXPECT_EQ(12.34f, FloatValue("TrimLength"));
  DefaultTrimLengthSetup();
  EXPECT_FLOAT_EQ(140.5f, FloatValue("TrimLength"));
}

TEST_F(TrimTest, UnitSwitchConvertsTheLength) {
  SetFloat("TrimLength", 127.0f);
  SetInt("TrimPaperUnits", 1);
  // With units 1, the millimetre length becomes inches: 127 / 25.4 = 5.
  TrimUnitsConversion();
  EXPECT_FLOAT_EQ(5.0f, FloatValue("TrimLengthInches"));
  SetFloat("TrimLengthInches", 5.5f);
  SetInt("TrimPaperUnits", 0);
  // With units 0, inches become millimetres: 5.5 x 25.4 = 139.7.
  TrimUnitsConversion();
  EXPECT_FLOAT_EQ(139.7f, FloatValue("TrimLength"));
}

TEST_F(TrimTest, TrimDialogCancelRestoresAndOkKeeps) {
  const std::vector<std::string> members = {"TrimMimics", "TrimOutsideEdge", "TrimPaperUnits"};
  InvokeTrimSetupDialog();
  EXPECT_TRUE(BoolValue("TrimSetup Dialog", "Visibility"));
  for (const std::string& member : members) SetInt(member, 1);
  SetFloat("TrimLength", 120.0f);
  SetFloat("TrimLengthInches", 4.5f);
  // Cancel puts back the values from before opening: the three members are 0 and the length is the
  // Letter default of 131.7 mm, which is 5.185039 in.
  TrimSetupCancel();
  EXPECT_FALSE(BoolValue("TrimSetup Dialog", "Visibility"));
  for (const std::string& member : members) EXPECT_EQ(0, IntValue(member)) << member;
  EXPECT_FLOAT_EQ(131.7f, FloatValue("TrimLength"));
  EXPECT_FLOAT_EQ(5.185039f, FloatValue("TrimLengthInches"));

  InvokeTrimSetupDialog();
  SetInt("TrimOutsideEdge", 1);
  SetFloat("TrimLength", 120.0f);
  // OK keeps the edited edge and length and closes the dialog.
  TrimSetupOk();
  EXPECT_FALSE(BoolValue("TrimSetup Dialog", "Visibility"));
  EXPECT_EQ(1, IntValue("TrimOutsideEdge"));
  EXPECT_FLOAT_EQ(120.0f, FloatValue("TrimLength"));
}

TEST_F(TrimTest, SquareFoldCancelRestoresAndOkKeeps) {
  InvokeSquareFoldDialog();
  EXPECT_TRUE(BoolValue("SquareFoldSetup Dialog", "Visibility"));
  SetInt("SquareFold", 1);
  SetInt("SquareFoldOptions", 4);
  SetInt("SquareFoldMimics", 3);
  // Cancel returns to the values at opening: fold 0, options 2 and mimics 0.
  SquareFoldSetupCancel();
  EXPECT_FALSE(BoolValue("SquareFoldSetup Dialog", "Visibility"));
  EXPECT_EQ(0, IntValue("SquareFold"));
  EXPECT_EQ(2, IntValue("SquareFoldOptions"));
  EXPECT_EQ(0, IntValue("SquareFoldMimics"));

  InvokeSquareFoldDialog();
  SetInt("SquareFold", 1);
  SetInt("SquareFoldOptions", 0);
  SquareFoldSetupOk();
  EXPECT_FALSE(BoolValue("SquareFoldSetup Dialog", "Visibility"));
  // After an OK, a later Cancel returns to what that OK kept, fold 1 and options 0.
  InvokeSquareFoldDialog();
  SetInt("SquareFold", 0);
  SquareFoldSetupCancel();
  EXPECT_EQ(1, IntValue("SquareFold"));
  EXPECT_EQ(0, IntValue("SquareFoldOptions"));
}

// Values that change between two openings (a loaded ticket) are what a later Cancel returns to,
// not the values of the earlier OK.
TEST_F(TrimTest, SquareFoldCancelAfterLoadReturnsToTheLoadedValues) {
  InvokeSquareFoldDialog();
  SetInt("SquareFold", 1);
  SetInt("SquareFoldOptions", 1);
  SquareFoldSetupOk();

  // These direct writes stand in for a ticket load between the two openings, so the second opening
  // records 0 and 4.
  SetInt("SquareFold", 0);  // as a ticket load sets them
  SetInt("SquareFoldOptions", 4);
  InvokeSquareFoldDialog();
  SetInt("SquareFold", 1);
  SetInt("SquareFoldOptions", 3);
  SquareFoldSetupCancel();
  EXPECT_EQ(0, IntValue("SquareFold"));
  EXPECT_EQ(4, IntValue("SquareFoldOptions"));
}

TEST_F(TrimTest, MissingDialogsAreLoggedAndTheValuesStillRestored) {
  // Both dialogs are edited out of the description; the log is then read off so only the
  // callbacks' entries remain.
  LoadEditedDescription({{"SquareFoldSetup Dialog", ""}, {"TrimSetup Dialog", ""}});
  Log();
  InvokeSquareFoldDialog();
  SetInt("SquareFold", 1);
  SquareFoldSetupCancel();
  // Cancel still restores the values even though it cannot find the dialog to close.
  EXPECT_EQ(0, IntValue("SquareFold"));
  SquareFoldSetupOk();
  InvokeTrimSetupDialog();
  SetInt("TrimOutsideEdge", 1);
  TrimSetupCancel();
  EXPECT_EQ(0, IntValue("TrimOutsideEdge"));
  TrimSetupOk();

  std::vector<std::string> failures;
  for (const std::string& line : Log())
    if (line.starts_with("2|")) failures.push_back(line);
  // The opening callbacks name SquareFoldDialog and TrimDialog, while OK and Cancel name the two
  // Setup Dialog features.
  const std::vector<std::string> expected = {
      LogEntry(2, "ProductPlugin",
               "InvokeSquareFoldDialog() - Cannot find feature SquareFoldDialog"),
      LogEntry(2, "ProductPlugin",
               "SquareFoldSetupCancel() - Cannot find feature SquareFoldSetup Dialog"),
      LogEntry(2, "ProductPlugin",
               "SquareFoldSetupOk() - Cannot find feature SquareFoldSetup Dialog"),
      LogEntry(2, "ProductPlugin", "InvokeTrimSetupDialog() - Cannot find feature TrimDialog"),
      LogEntry(2, "ProductPlugin", "TrimSetupCancel() - Cannot find feature TrimSetup Dialog"),
      LogEntry(2, "ProductPlugin", "TrimSetupOk() - Cannot find feature TrimSetup Dialog"),
  };
  EXPECT_EQ(expected, failures);
}

}  // namespace
