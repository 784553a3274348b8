// The paper size dialogs and the media summary: custom size limits and unit conversions, the
// size features of standard sizes, the summary text and picture, the pre-cut tab arming, the
// device media choice and the failure texts.
#include "dialogs/paper_size.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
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
using ticket_testing::Edit;
using ticket_testing::LoadEditedDescription;
using ticket_testing::SetInt;

// AdvPaperSize index the tests use for the custom size; with it chosen, the summary shows the
// typed width and height rather than a table entry.
constexpr int kCustomSize = 35;
// AdvPaperSize index whose summary reads A4 and whose table entry gives 21000 by 29700 hundredths
// of a millimetre.
constexpr int kA4 = 13;
// Until the pre-cut tab setup dialog is built, its opening shows as this log line.

void SetFloat(const std::string& feature, float value) {
  // A failed ASSERT inside this void helper returns only from the helper, so the test goes on and
  // reports the feature name given here.
  ASSERT_TRUE(SetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
}

float FloatValue(const std::string& feature) {
  // Starts at an impossible size so that a failed read shows up as a visibly wrong value rather
  // than an uninitialised one.
  float value = -12345.0f;
  EXPECT_TRUE(GetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
  return value;
}

// Needs an exact match of a whole log line; a line that merely contains the text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Puts the log lines one per line so a failed expectation prints the whole log.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Each test starts from a freshly initialised plugin in settings-generation mode. SetInt and
// SetFloat only store values, while Change and Press go through the host, so any callbacks the
// description binds also run.
class PaperSizeTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    // Initialize must report 1 or the test stops here.
    ASSERT_EQ(1, Initialize(1));
    // Takes the start-up log lines, so later Log() calls see only what the test caused and the
    // margins test can expect an empty log.
    Log();
  }

  // A custom size typed in the given unit (0 inches, 1 millimetres).
  void EnterCustomSize(int units, float width, float height) {
    // The size is chosen before the unit and the values are stored without callbacks, so nothing
    // is converted or validated until the test calls the entry point itself.
    SetInt("AdvPaperSize", kCustomSize);
    SetInt("PaperUnits", units);
    SetFloat(units == 0 ? "PaperWidthInches" : "PaperWidthMM", width);
    SetFloat(units == 0 ? "PaperHeightInches" : "PaperHeightMM", height);
  }

  // The user changing a control or pressing a button, with the callbacks the description binds.
  static void Change(const std::string& feature, const std::string& value) {
    std::string error;
    // The true flag makes the host run the feature's bound callbacks. The value is a string,
    // either an option keyword such as "iso-a4" or an index such as "1".
    ASSERT_TRUE(host::ChangeFeature(feature, "CurrentIntValue", value, true, error)) << error;
  }
  static void Press(const std::string& button) {
    std::string error;
    // Fails the helper with the host's error text if the button is unknown or its callback cannot
    // run.
    ASSERT_TRUE(host::PressButton(button, error)) << error;
  }
};

// A size is accepted when it fits either class. For example, 4 x 14 in fails class 1 because the
// height is over 13, and fails class 2 because the width is under 5.82.
TEST_F(PaperSizeTest, CustomSizesAreCheckedAgainstEitherClassInBothUnits) {
  struct Case {
    float width;
    float height;
    // Picks the limits: false checks the values as inches, true as millimetres.
    bool millimetres;
    bool accepted;
  };
  const Case cases[] = {
      // inches: class 1 is 3.93-13 by 5.82-13, class 2 is 5.82-13 by 5.82-26
      {3.93f, 5.82f, false, true},
      {3.92f, 5.82f, false, false},
      {3.93f, 5.81f, false, false},
      {13.0f, 13.0f, false, true},
      {13.01f, 14.0f, false, false},
      {4.0f, 14.0f, false, false},
      {6.0f, 26.0f, false, true},
      {5.82f, 26.0f, false, true},
      {5.81f, 14.0f, false, false},
      {6.0f, 26.01f, false, false},
      {5.82f, 3.93f, false, true},
      {14.0f, 4.0f, false, false},
      // millimetres: class 1 is 100-330.2 by 148-330.2, class 2 is 148-330.2 by 148-660.4
      {100.0f, 148.0f, true, true},
      {99.9f, 148.0f, true, false},
      {100.0f, 147.9f, true, false},
      {330.2f, 330.2f, true, true},
      {120.0f, 331.0f, true, false},
      {148.0f, 660.4f, true, true},
      {147.9f, 660.4f, true, false},
      {148.0f, 660.5f, true, false},
      {330.3f, 400.0f, true, false},
      {250.0f, 150.0f, true, true},
      // the same number means different sizes in the two units
      {5.0f, 7.0f, true, false},
      {120.0f, 200.0f, false, false},
  };
  // Rows like 5.82 x 3.93 in and 250 x 150 mm pass although the width exceeds the height, so the
  // check also tries the size turned round. 14 x 4 in still fails because 4 x 14 does.
  for (const Case& c : cases) {
    EXPECT_EQ(c.accepted, plugin::CustomSizeInRange(c.width, c.height, c.millimetres))
        << c.width << " x " << c.height << (c.millimetres ? " mm" : " in");
  }
}

// Validation is expected to close the custom part and write the hundredths only for an accepted
// size. A refused size leaves one "Out of Range" warning and a log line naming the unit.
TEST_F(PaperSizeTest, ValidateRefusesOutOfRangeSizesAndKeepsTheDialogOpen) {
  struct Case {
    int units;
    float width;
    float height;
    // The exact log line expected for a refused size.
    const char* failure;  // null: accepted
  };
  const Case cases[] = {
      {0, 3.93f, 5.82f, nullptr},
      {0, 3.92f, 5.82f,
       "2|ProductPlugin|CustomPaperDialogValidate() - Invalid custom paper size (Inches)"},
      {0, 4.0f, 14.0f,
       "2|ProductPlugin|CustomPaperDialogValidate() - Invalid custom paper size (Inches)"},
      {0, 6.0f, 26.0f, nullptr},
      {1, 99.0f, 200.0f,
       "2|ProductPlugin|CustomPaperDialogValidate() - Invalid custom paper size (mm)"},
      {1, 148.0f, 660.4f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " units " +
                 std::to_string(c.units));
    EnterCustomSize(c.units, c.width, c.height);
    // A marker that no real size produces; whether it survives shows whether validation wrote the
    // hundredths.
    SetInt("MediaSizeXDim", 1);
    // Opened by hand so the test can tell whether validation closed the part.
    ASSERT_TRUE(SetFeatureBoolValue("Custom Paper Frame", "Visibility", true));
    CustomPaperDialogValidate();
    const auto log = Log();
    // Read once per case; each case then checks that it produced at most the single popup.
    const auto popups = Popups();
    if (c.failure) {
      EXPECT_TRUE(Contains(log, c.failure)) << Joined(log);
      ASSERT_EQ(1u, popups.size());
      EXPECT_EQ("Warning", popups[0].kind);
      EXPECT_EQ("Out of Range", popups[0].caption);
      EXPECT_EQ("The paper size value is out of the range supported by this device.",
                popups[0].message);
      EXPECT_TRUE(BoolValue("Custom Paper Frame", "Visibility"));
      EXPECT_EQ(1, IntValue("MediaSizeXDim"));
    } else {
      EXPECT_TRUE(popups.empty());
      EXPECT_FALSE(BoolValue("Custom Paper Frame", "Visibility"));
      EXPECT_NE(1, IntValue("MediaSizeXDim"));
    }
  }
}

// OK keeps the typed unit exactly, converts at 25.4 mm per inch, and truncates the millimetres
// times 100. For example, 4 in is 101.599998 mm, which gives 10159 hundredths, not 10160.
TEST_F(PaperSizeTest, OkDerivesTheOtherUnitAndTheHundredths) {
  struct Case {
    int units;
    float width;
    float height;
    int x;
    int y;
    float otherWidth;
    float otherHeight;
  };
  const Case cases[] = {
      // 8.5 in is 215.899994 mm in single precision, so the truncated hundredths are 21589.
      {0, 8.5f, 11.0f, 21589, 27939, 215.9f, 279.4f},
      {0, 4.0f, 6.0f, 10159, 15239, 101.6f, 152.4f},  // 101.599998 and 152.399994 mm
      {1, 150.0f, 250.0f, 15000, 25000, 5.905512f, 9.842520f},
      {1, 210.5f, 297.25f, 21050, 29725, 8.287402f, 11.702755f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EnterCustomSize(c.units, c.width, c.height);
    CustomPaperDialogOK();
    EXPECT_EQ(c.x, IntValue("MediaSizeXDim"));
    EXPECT_EQ(c.y, IntValue("MediaSizeYDim"));
    const bool inches = c.units == 0;
    // The derived unit is compared within 1e-5, since single-precision division need not land on
    // the rounded table value.
    EXPECT_NEAR(c.otherWidth, FloatValue(inches ? "PaperWidthMM" : "PaperWidthInches"), 1e-5);
    EXPECT_NEAR(c.otherHeight, FloatValue(inches ? "PaperHeightMM" : "PaperHeightInches"), 1e-5);
    // The typed unit must come back bit for bit: OK converts from it and never rewrites it.
    EXPECT_EQ(c.width, FloatValue(inches ? "PaperWidthInches" : "PaperWidthMM"));
    EXPECT_TRUE(Popups().empty());
  }
  EXPECT_EQ(21589, plugin::HundredthsFromMillimetres(plugin::MillimetresFromInches(8.5f)));
  // The float literal 215.9f is the same single-precision value as 215.899994, so exact equality
  // holds here.
  EXPECT_EQ(215.9f, plugin::MillimetresFromInches(8.5f));
}

// Conversion saturates instead of overflowing. Values beyond int go to INT_MAX or INT_MIN,
// infinities likewise, and NaN gives 0.
TEST_F(PaperSizeTest, HundredthsOfSizesNoIntegerHoldsAreBoundedNotUndefined) {
  struct Case {
    float millimetres;
    int hundredths;
  };
  const Case cases[] = {
      {1e30f, std::numeric_limits<int>::max()},
      {-1e30f, std::numeric_limits<int>::min()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
      {-std::numeric_limits<float>::infinity(), std::numeric_limits<int>::min()},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {21474836.0f, 2147483600},
      {-0.009f, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.hundredths, plugin::HundredthsFromMillimetres(c.millimetres)) << c.millimetres;
}

// Validation with width 250 over height 150 mm swaps the two values. It then writes the hundredths
// and the inch values from the swapped size and raises a "Switch Sizes" warning.
TEST_F(PaperSizeTest, AWidthGreaterThanTheHeightIsSwitchedWithAWarning) {
  EnterCustomSize(1, 250.0f, 150.0f);
  CustomPaperDialogValidate();
  EXPECT_EQ(150.0f, FloatValue("PaperWidthMM"));
  EXPECT_EQ(250.0f, FloatValue("PaperHeightMM"));
  EXPECT_EQ(15000, IntValue("MediaSizeXDim"));
  EXPECT_EQ(25000, IntValue("MediaSizeYDim"));
  // 150 mm / 25.4 = 5.905512 in: the other unit is derived after the swap.
  EXPECT_NEAR(5.905512f, FloatValue("PaperWidthInches"), 1e-5);
  const auto popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Warning", popups[0].kind);
  EXPECT_EQ("Switch Sizes", popups[0].caption);
  EXPECT_EQ(
      "The paper size must always be defined such that the Width is less than or equal to "
      "the Height.  The values you have entered will be switched.",
      popups[0].message);
  // The summary joins its lines with the "&#13;" entity and shows a custom size with two decimals
  // and the unit name.
  EXPECT_EQ("- Custom Size [150.00 x 250.00 mm]&#13;- Plain&#13;- White",
            TextValue("Media Summary Menu"));
}

TEST_F(PaperSizeTest, UnitsAreConvertedOnlyWhenTheyChangeAndOnlyForTheCustomSize) {
  // A marker showing that unit conversion never writes the hundredths.
  SetInt("MediaSizeXDim", 777);
  SetFloat("PaperWidthInches", 10.0f);
  SetFloat("PaperHeightInches", 12.0f);
  SetFloat("PaperWidthMM", 1.0f);

  // A standard size converts nothing, and the new unit is the one the size is in from now on.
  SetInt("PaperUnits", 1);
  // With a standard size chosen nothing converts, but millimetres is still recorded as the last
  // unit. That is why the custom size at the next call, also in millimetres, keeps 1.0 instead of
  // getting 254.
  ConvertMediaUnits();
  EXPECT_EQ(1.0f, FloatValue("PaperWidthMM"));
  SetInt("AdvPaperSize", kCustomSize);
  ConvertMediaUnits();
  EXPECT_EQ(1.0f, FloatValue("PaperWidthMM"));

  // To inches: from the millimetres.
  SetFloat("PaperWidthMM", 127.0f);
  SetFloat("PaperHeightMM", 304.8f);
  SetInt("PaperUnits", 0);
  // The unit changed to inches, so both dimensions are derived from the millimetres: 127 / 25.4 =
  // 5 and 304.8 / 25.4 ≈ 12.
  ConvertMediaUnits();
  EXPECT_EQ(5.0f, FloatValue("PaperWidthInches"));
  EXPECT_NEAR(12.0f, FloatValue("PaperHeightInches"), 1e-5);

  // The same unit a second time converts nothing.
  SetFloat("PaperWidthMM", 2.0f);
  // Inches were already the last unit, so the new 2 mm width is not converted and the 5 in stays.
  ConvertMediaUnits();
  EXPECT_EQ(5.0f, FloatValue("PaperWidthInches"));

  // Back to millimetres: from the inches; the hundredths are never touched.
  SetFloat("PaperWidthInches", 10.0f);
  SetInt("PaperUnits", 1);
  // 10 in × 25.4 = 254 mm, while the untouched height goes 12 → 304.8 within 1e-4.
  ConvertMediaUnits();
  EXPECT_EQ(254.0f, FloatValue("PaperWidthMM"));
  EXPECT_NEAR(304.8f, FloatValue("PaperHeightMM"), 1e-4);
  EXPECT_EQ(777, IntValue("MediaSizeXDim"));
}

// A standard size takes its hundredths from the size table. It derives millimetres as hundredths /
// 100 and inches as millimetres / 25.4, for example 21000 → 210 mm → 8.267717 in.
TEST_F(PaperSizeTest, AStandardSizeSetsAllSizeFeaturesFromTheSizeTable) {
  struct Case {
    int size;
    int x;
    int y;
    float widthInches;
    float heightInches;
  };
  const Case cases[] = {
      {kA4, 21000, 29700, 8.267717f, 11.692913f},
      {2, 27940, 43180, 11.0f, 17.0f},  // tabloid
      {0, 21590, 27940, 8.5f, 11.0f},   // letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    SetInt("AdvPaperSize", c.size);
    // Called directly, with no callback chain, so only the size features are checked here.
    plugin::UpdateAdvancedSizePaperSettings();
    EXPECT_EQ(c.x, IntValue("MediaSizeXDim"));
    EXPECT_EQ(c.y, IntValue("MediaSizeYDim"));
    EXPECT_EQ(static_cast<float>(c.x) / 100.0f, FloatValue("PaperWidthMM"));
    EXPECT_EQ(static_cast<float>(c.y) / 100.0f, FloatValue("PaperHeightMM"));
    EXPECT_NEAR(c.widthInches, FloatValue("PaperWidthInches"), 1e-5);
    EXPECT_NEAR(c.heightInches, FloatValue("PaperHeightInches"), 1e-5);
  }
}

TEST_F(PaperSizeTest, AKeywordMissingFromTheSizeTableLeavesTheSizeUnchanged) {
  ASSERT_TRUE(
      host::ChangeOptionProperty("AdvPaperSize", "AdvSizeA4", "OTIFCommand", "no-such-size"));
  SetInt("MediaSizeXDim", 12345);
  SetInt("MediaSizeYDim", 23456);
  SetFloat("PaperWidthMM", 1.5f);
  SetFloat("PaperWidthInches", 2.5f);
  SetInt("AdvPaperSize", kA4);
  // The failed lookup writes none of the four size features. The summary still names the size from
  // the chosen option's own text.
  UpdateMediaSummary();
  EXPECT_EQ(12345, IntValue("MediaSizeXDim"));
  EXPECT_EQ(23456, IntValue("MediaSizeYDim"));
  EXPECT_EQ(1.5f, FloatValue("PaperWidthMM"));
  EXPECT_EQ(2.5f, FloatValue("PaperWidthInches"));
  EXPECT_EQ("- A4 (210 x 297 mm)&#13;- Plain&#13;- White", TextValue("Media Summary Menu"));
}

// The summary line for the type is replaced by the tray when a tray other than 0 is chosen, and
// the colour line is then dropped. Tab stock types add the sequence number in parentheses.
TEST_F(PaperSizeTest, TheSummaryNamesSizeTypeColourOrTray) {
  struct Case {
    int size;
    int type;
    int color;
    int tray;
    int units;
    const char* summary;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, "- Letter (8.5 x 11 in)&#13;- Plain&#13;- White"},
      {kA4, 31, 1, 0, 0, "- A4 (210 x 297 mm)&#13;- Tab Stock (7)&#13;- Blue"},
      {kA4, 34, 1, 0, 0, "- A4 (210 x 297 mm)&#13;- Heavyweight Tab Stock (7)&#13;- Blue"},
      {kA4, 30, 1, 0, 0, "- A4 (210 x 297 mm)&#13;- Matte Coated&#13;- Blue"},
      {kA4, 35, 2, 0, 0, "- A4 (210 x 297 mm)&#13;- Other&#13;- Buff"},
      {0, 31, 0, 5, 0, "- Letter (8.5 x 11 in)&#13;- Tray 5 (Bypass)"},
      {kCustomSize, 0, 0, 0, 0, "- Custom Size [8.27 x 11.69 Inches]&#13;- Plain&#13;- White"},
      {kCustomSize, 0, 0, 1, 1, "- Custom Size [210.00 x 297.00 mm]&#13;- Tray 1"},
  };
  // Stored once; the two tab stock rows show it as "(7)".
  SetInt("NumberInSequence", 7);
  for (const Case& c : cases) {
    // A standard size rewrites these, so a custom size is entered anew each time.
    SetFloat("PaperWidthInches", 8.267717f);
    SetFloat("PaperHeightInches", 11.692913f);
    SetFloat("PaperWidthMM", 210.0f);
    SetFloat("PaperHeightMM", 297.0f);
    SetInt("AdvPaperSize", c.size);
    SetInt("AdvPaperType", c.type);
    SetInt("AdvPaperColor", c.color);
    SetInt("AdvPaperTray", c.tray);
    // For a custom size, the chosen unit decides which pair of values the summary shows and with
    // what unit name.
    SetInt("PaperUnits", c.units);
    UpdateMediaSummary();
    // All four summary features must get the same text.
    for (const char* feature :
         {"Media Summary Menu", "Add Covers Job Reference Summary",
          "Add Inserts Job Reference Summary", "Add Exceptions Job Reference Summary"})
      EXPECT_EQ(c.summary, TextValue(feature)) << feature;
  }
}

// The base picture depends on the type's group and the colour, and some groups add an overlay. Per
// the row comments, the transparency, envelope and other rows expect an overlay of 0.
TEST_F(PaperSizeTest, TheSummaryPictureFollowsTypeAndColour) {
  struct Case {
    int type;
    int color;
    int base;
    int overlay;
  };
  const Case cases[] = {
      {3, 2, 63, 4},   {12, 0, 61, 13}, {30, 1, 62, 31},  {26, 0, 61, 27},  // coated: overlay
      {10, 3, 24, 0},                                                       // transparency
      {24, 5, 6, 0},                                                        // envelope
      {31, 0, 81, 32}, {34, 2, 83, 35},                                     // tab stocks
      {35, 4, 45, 0},                                                       // other
      {0, 0, 41, 1},   {11, 1, 42, 12}, {25, 13, 54, 26},                   // any other type
  };
  for (const Case& c : cases) {
    // The mapping is a pure function of the two indices, so it is checked before any feature is
    // involved.
    const plugin::MediaPicture picture = plugin::SummaryPictureFor(c.type, c.color);
    EXPECT_EQ(c.base, picture.base) << "type " << c.type << " colour " << c.color;
    EXPECT_EQ(c.overlay, picture.overlay) << "type " << c.type << " colour " << c.color;
  }
  // The summary writes the picture of the chosen paper.
  SetInt("AdvPaperType", 10);
  SetInt("AdvPaperColor", 3);
  // Type 10 with colour 3 should store base 24 and overlay 0 in the two picture features.
  UpdateMediaSummary();
  EXPECT_EQ(24, IntValue("SummaryMediaBase"));
  EXPECT_EQ(0, IntValue("SummaryMediaOverlay"));
}

// Each step stores the device flag and the type without callbacks, then runs the summary, which
// does the arming.
TEST_F(PaperSizeTest, TheTabSetupIsArmedByAnotherTypeAndSpentByATabStock) {
  // The pre-cut tab set-up opens when a tab stock is chosen while armed; choosing another type
  // arms it again, and device communication disarms it.
  struct Step {
    int bidi;
    int type;
    bool armedAfter;
  };
  const Step steps[] = {
      {0, 31, false},                                                  // nothing was armed at load
      {0, 0, true},   {0, 31, false}, {0, 31, false}, {0, 32, false},  // spent once per change
      {0, 5, true},   {0, 34, false}, {0, 3, true},   {1, 33, false},  // disarmed by the device
      {1, 3, true},   {1, 31, false}, {0, 3, true},   {0, 33, false},
  };
  // The steps run in order on one plugin, since each step's arming depends on the steps before it.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SetInt("BiDiActivation", steps[i].bidi);
    SetInt("AdvPaperType", steps[i].type);
    UpdateMediaSummary();
    // For example, after type 3 arms it, type 33 with the device flag on leaves it unarmed. A
    // later type 3 arms it again whatever the flag.
    EXPECT_EQ(steps[i].armedAfter, plugin::State().preCutTabDialogArmed) << "step " << i;
  }
}

TEST_F(PaperSizeTest, TheDeviceMediumIsTheFirstThatMatchesSizeTypeAndColour) {
  // Builds a device media entry holding only the three indices the match compares.
  auto entry = [](int size, int type, int color) {
    auto medium = std::make_unique<BiDiMediaEntry>();
    medium->sizeIndex = size;
    medium->typeIndex = type;
    medium->colorIndex = color;
    return medium;
  };
  // The list lives in the shared plugin state, which the entries are moved into and which the
  // selection and the summary both read.
  DeviceMediaList& media = plugin::State().deviceMedia;
  media.push_back(entry(0, 0, 0));
  media.push_back(entry(kA4, 3, 1));
  media.push_back(entry(kA4, 3, 2));
  // A duplicate of the entry at position 1; the expected result 1 shows that the first match wins.
  media.push_back(entry(kA4, 3, 1));

  struct Case {
    int size;
    int type;
    int color;
    int position;
  };
  const Case cases[] = {
      {kA4, 3, 1, 1}, {kA4, 3, 2, 2}, {0, 0, 0, 0},
      {kA4, 3, 0, 6}, {kA4, 0, 1, 6}, {2, 3, 1, 6},  // one index differs: not from the device
  };
  for (const Case& c : cases) {
    SetInt("AdvPaperSize", c.size);
    SetInt("AdvPaperType", c.type);
    SetInt("AdvPaperColor", c.color);
    // Reset before each case so every expected value is one the selection wrote. When no entry
    // matches on all three indices, the case table expects 6.
    SetInt("PaperInDeviceMedia", 3);
    plugin::SelectDeviceMediaEntry();
    EXPECT_EQ(c.position, IntValue("PaperInDeviceMedia"))
        << c.size << "/" << c.type << "/" << c.color;
  }

  // The summary makes the choice only while device communication is on.
  SetInt("AdvPaperSize", kA4);
  SetInt("AdvPaperType", 3);
  SetInt("AdvPaperColor", 2);
  SetInt("PaperInDeviceMedia", 5);
  UpdateMediaSummary();
  // With device communication off, the summary leaves the stored 5 alone.
  EXPECT_EQ(5, IntValue("PaperInDeviceMedia"));
  SetInt("BiDiActivation", 1);
  UpdateMediaSummary();
  // With it on, A4 / 3 / 2 matches the entry at position 2.
  EXPECT_EQ(2, IntValue("PaperInDeviceMedia"));
}

// Opening the custom part shows it, writes both classes' limits in each unit, and saves the values
// then in force for a later Cancel.
TEST_F(PaperSizeTest, OpeningTheCustomPartShowsTheRangesAndCancelRestoresTheSize) {
  EnterCustomSize(0, 5.0f, 7.0f);
  SetFloat("PaperWidthMM", 127.0f);
  SetInt("MediaSizeXDim", 12700);
  InvokeCustomPaperDialog();
  EXPECT_TRUE(BoolValue("Custom Paper Frame", "Visibility"));
  EXPECT_EQ(
      "Width: (3.93\" - 13.00\"), Height: (5.82\" - 13.00\")\n"
      "Width: (5.82\" - 13.00\"), Height: (5.82\" - 26.00\")",
      TextValue("Custom Paper Inches Range"));
  EXPECT_EQ(
      "Width: (100.00 - 330.20 mm), Height: (148.00 - 330.20 mm)\n"
      "Width: (148.00 - 330.20 mm), Height: (148.00 - 660.40 mm)",
      TextValue("Custom Paper MM Range"));

  SetFloat("PaperWidthInches", 6.0f);
  SetFloat("PaperHeightInches", 9.0f);
  CustomPaperDialogOK();
  // 6 in is 152.399994 mm, so the truncated hundredths are 15239.
  ASSERT_EQ(15239, IntValue("MediaSizeXDim"));
  // OK closed the part; the values saved at opening still stand for a cancel.
  CustomPaperDialogCancel();
  EXPECT_FALSE(BoolValue("Custom Paper Frame", "Visibility"));
  EXPECT_EQ(5.0f, FloatValue("PaperWidthInches"));
  EXPECT_EQ(7.0f, FloatValue("PaperHeightInches"));
  EXPECT_EQ(127.0f, FloatValue("PaperWidthMM"));
  EXPECT_EQ(12700, IntValue("MediaSizeXDim"));
  EXPECT_EQ("- Custom Size [5.00 x 7.00 Inches]&#13;- Plain&#13;- White",
            TextValue("Media Summary Menu"));
}

TEST_F(PaperSizeTest, ACustomSizeFromADeviceTrayLeavesThePartClosedOnce) {
  // With this flag cleared, one opening leaves the part hidden and sets the flag, so only the next
  // opening shows it.
  plugin::State().showCustomPaperFrame = false;
  InvokeCustomPaperDialog();
  EXPECT_FALSE(BoolValue("Custom Paper Frame", "Visibility"));
  EXPECT_TRUE(plugin::State().showCustomPaperFrame);
  InvokeCustomPaperDialog();
  EXPECT_TRUE(BoolValue("Custom Paper Frame", "Visibility"));

  // The size update opens the custom part for the custom size instead of a table lookup.
  ASSERT_TRUE(SetFeatureBoolValue("Custom Paper Frame", "Visibility", false));
  SetInt("AdvPaperSize", kCustomSize);
  SetInt("MediaSizeXDim", 4242);
  // For the custom size the update shows the custom part and leaves the hundredths as stored, here
  // 4242.
  plugin::UpdateAdvancedSizePaperSettings();
  EXPECT_TRUE(BoolValue("Custom Paper Frame", "Visibility"));
  EXPECT_EQ(4242, IntValue("MediaSizeXDim"));
}

// Cancel restores the size and tray chosen when the dialog opened and rewrites their size
// features, 21590 for the restored choice. OK keeps what was chosen in the dialog.
TEST_F(PaperSizeTest, TheAdvancedDialogKeepsOrRestoresTheChoice) {
  InvokeAdvancedPaperDialog();
  EXPECT_TRUE(BoolValue("Advanced Paper Selection Dialog", "Visibility"));
  // Through the callback, so the size features are rewritten at once, as the 21000 below checks.
  Change("AdvPaperSize", "iso-a4");
  Change("AdvPaperTray", "2");
  EXPECT_EQ(21000, IntValue("MediaSizeXDim"));
  AdvancedPaperDialogCancel();
  EXPECT_FALSE(BoolValue("Advanced Paper Selection Dialog", "Visibility"));
  EXPECT_EQ(0, IntValue("AdvPaperSize"));
  EXPECT_EQ(0, IntValue("AdvPaperTray"));
  EXPECT_EQ(21590, IntValue("MediaSizeXDim"));
  EXPECT_EQ("- Letter (8.5 x 11 in)&#13;- Plain&#13;- White", TextValue("Media Summary Menu"));

  // The buttons reach the same entry points through the description's bindings.
  Press("Advanced Paper PushButton");
  SetInt("AdvPaperSize", kA4);
  SetInt("AdvPaperColor", 4);
  Press("Advanced Paper Selection Dialog OK PushButton");
  EXPECT_FALSE(BoolValue("Advanced Paper Selection Dialog", "Visibility"));
  EXPECT_EQ(kA4, IntValue("AdvPaperSize"));
  EXPECT_EQ(29700, IntValue("MediaSizeYDim"));
  EXPECT_EQ("- A4 (210 x 297 mm)&#13;- Plain&#13;- Gray", TextValue("Media Summary Menu"));
}

// The advanced dialog's Cancel puts the custom size back in every unit, so the summary and the
// unit features describe the size the job prints, not the standard size chosen meanwhile.
TEST_F(PaperSizeTest, CancellingTheAdvancedDialogPutsBackACustomSizeInEveryUnit) {
  struct Case {
    int units;
    float width;
    float height;
    const char* summary;
  };
  const Case cases[] = {
      {1, 150.0f, 250.0f, "- Custom Size [150.00 x 250.00 mm]&#13;- Plain&#13;- White"},
      {0, 5.0f, 7.0f, "- Custom Size [5.00 x 7.00 Inches]&#13;- Plain&#13;- White"},
  };
  const char* const sizeFeatures[] = {"PaperWidthMM", "PaperHeightMM", "PaperWidthInches",
                                      "PaperHeightInches"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    EnterCustomSize(c.units, c.width, c.height);
    // OK brings all size features into agreement with the typed size before they are recorded as
    // the values to put back.
    CustomPaperDialogOK();
    const int x = IntValue("MediaSizeXDim");
    const int y = IntValue("MediaSizeYDim");
    std::vector<float> inForce;
    for (const char* feature : sizeFeatures) inForce.push_back(FloatValue(feature));

    InvokeAdvancedPaperDialog();
    // Choosing A4 through its callback overwrites every size feature, so the Cancel below has real
    // work to do.
    Change("AdvPaperSize", "iso-a4");
    ASSERT_EQ(21000, IntValue("MediaSizeXDim"));
    AdvancedPaperDialogCancel();

    EXPECT_EQ(kCustomSize, IntValue("AdvPaperSize"));
    EXPECT_EQ(x, IntValue("MediaSizeXDim"));
    EXPECT_EQ(y, IntValue("MediaSizeYDim"));
    for (std::size_t i = 0; i < std::size(sizeFeatures); ++i)
      EXPECT_EQ(inForce[i], FloatValue(sizeFeatures[i])) << sizeFeatures[i];
    // The restored millimetres still give the restored hundredths, so the features agree with one
    // another, not merely with the recorded values.
    EXPECT_EQ(x, plugin::HundredthsFromMillimetres(FloatValue("PaperWidthMM")));
    EXPECT_EQ(c.summary, TextValue("Media Summary Menu"));
  }
}

// A change of units converts from the unit the user typed in last, whatever size was chosen
// when the units changed before, and however the units were set.
TEST_F(PaperSizeTest, SwitchingUnitsNeverConvertsStaleValuesOverTypedOnes) {
  struct Case {
    const char* how;
    bool unitsChangedBeforeCustomSize;  // by the control while a standard size was chosen
  };
  const Case cases[] = {
      {"units switched while a standard size was chosen", true},
      {"units stored without their callback, as a loaded ticket does", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Letter in inches, with inches taken as the unit converted to last.
    SetInt("AdvPaperSize", kCustomSize);
    SetInt("PaperUnits", 0);
    ConvertMediaUnits();
    // Letter through its callback writes the letter size into both units, leaving values the user
    // never typed.
    Change("AdvPaperSize", "AdvSizeLetter");
    if (c.unitsChangedBeforeCustomSize) {
      Change("PaperUnits", "1");
      Change("AdvPaperSize", "AdvSizeCustom");
    } else {
      // Stored without callbacks, so no conversion runs and the last unit recorded stays inches.
      SetInt("PaperUnits", 1);
      SetInt("AdvPaperSize", kCustomSize);
    }
    Press("Custom Paper PushButton");
    SetFloat("PaperWidthMM", 150.0f);
    SetFloat("PaperHeightMM", 250.0f);

    // The switch must convert from the 150 x 250 mm just typed, giving 5.905512 x 9.842520 in, and
    // not from the letter values left from before.
    Change("PaperUnits", "0");
    EXPECT_NEAR(5.905512f, FloatValue("PaperWidthInches"), 1e-5);
    EXPECT_NEAR(9.842520f, FloatValue("PaperHeightInches"), 1e-5);
    Change("PaperUnits", "1");
    // The round trip through inches may differ in the last bits, hence the 1e-4 tolerance.
    EXPECT_NEAR(150.0f, FloatValue("PaperWidthMM"), 1e-4);
    EXPECT_NEAR(250.0f, FloatValue("PaperHeightMM"), 1e-4);
    Press("Custom Paper OK PushButton");
    // Within one hundredth, since truncating a round-tripped value such as 149.99999 gives 14999.
    EXPECT_NEAR(15000, IntValue("MediaSizeXDim"), 1);
    EXPECT_NEAR(25000, IntValue("MediaSizeYDim"), 1);
  }
}

// OK reached without the range check of its button refuses what the device cannot take, and
// sizes that are no numbers at all, as that check does: nothing is converted or kept.
TEST_F(PaperSizeTest, OkRefusesSizesOutsideTheDeviceLimits) {
  const float huge = 1e30f;
  const float infinity = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int units;
    float width;
    float height;
  };
  const Case cases[] = {
      {1, huge, huge},  {1, 150.0f, huge},  {1, -huge, 200.0f}, {1, infinity, 200.0f},
      {1, nan, 200.0f}, {1, 150.0f, nan},   {0, huge, huge},    {0, 4.0f, -infinity},
      {0, nan, nan},    {1, 50.0f, 200.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " units " +
                 std::to_string(c.units));
    SetInt("MediaSizeXDim", 12345);
    SetInt("MediaSizeYDim", 23456);
    // Sets the other unit's width as a marker; a refused OK must not derive it from the bad value.
    SetFloat(c.units == 0 ? "PaperWidthMM" : "PaperWidthInches", 3.0f);
    EnterCustomSize(c.units, c.width, c.height);
    ASSERT_TRUE(SetFeatureBoolValue("Custom Paper Frame", "Visibility", true));
    CustomPaperDialogOK();
    EXPECT_EQ(12345, IntValue("MediaSizeXDim"));
    EXPECT_EQ(23456, IntValue("MediaSizeYDim"));
    EXPECT_EQ(3.0f, FloatValue(c.units == 0 ? "PaperWidthMM" : "PaperWidthInches"));
    // Stays open so the user can correct the size.
    EXPECT_TRUE(BoolValue("Custom Paper Frame", "Visibility"));
    const auto log = Log();
    // The log names the unit the refused size was typed in.
    EXPECT_TRUE(Contains(log, c.units == 0 ? "2|ProductPlugin|CustomPaperDialogOK() - Invalid "
                                             "custom paper size (Inches)"
                                           : "2|ProductPlugin|CustomPaperDialogOK() - Invalid "
                                             "custom paper size (mm)"))
        << Joined(log);
    const auto popups = Popups();
    ASSERT_EQ(1u, popups.size());
    EXPECT_EQ("Out of Range", popups[0].caption);
  }
}

TEST_F(PaperSizeTest, TheDescriptionBindsTheControlsToTheirCallbacks) {
  // Each paper control refreshes the summary when it changes.
  struct Case {
    const char* feature;
    const char* value;
    const char* summary;
  };
  // Stored without a callback; the first Change below brings it into the summary as "Tab Stock
  // (5)".
  SetInt("AdvPaperType", 31);
  const Case cases[] = {
      {"AdvPaperSize", "AdvSizeA5", "- A5 (148 x 210 mm)&#13;- Tab Stock (5)&#13;- White"},
      {"NumberInSequence", "9", "- A5 (148 x 210 mm)&#13;- Tab Stock (9)&#13;- White"},
      {"AdvPaperType", "AdvTypeLabels", "- A5 (148 x 210 mm)&#13;- Labels&#13;- White"},
      {"AdvPaperColor", "pink", "- A5 (148 x 210 mm)&#13;- Labels&#13;- Pink"},
      {"AdvPaperTray", "tray-3", "- A5 (148 x 210 mm)&#13;- Tray 3"},
  };
  for (const Case& c : cases) {
    Change(c.feature, c.value);
    EXPECT_EQ(c.summary, TextValue("Media Summary Menu")) << c.feature;
  }
  // The size change through its callback also rewrote the hundredths, 14800 for A5.
  EXPECT_EQ(14800, IntValue("MediaSizeXDim"));

  // The unit switch converts; the custom part's OK validates; its cancel restores.
  EnterCustomSize(0, 5.0f, 8.0f);
  // The unit switch through its callback converts 5 in to 127 mm.
  Change("PaperUnits", "1");
  EXPECT_EQ(127.0f, FloatValue("PaperWidthMM"));
  Press("Custom Paper PushButton");
  EXPECT_TRUE(BoolValue("Custom Paper Frame", "Visibility"));
  SetFloat("PaperWidthMM", 50.0f);
  // 50 mm is under every class's minimum width, so OK refuses it with one popup and keeps the part
  // open.
  Press("Custom Paper OK PushButton");
  const auto popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Out of Range", popups[0].caption);
  EXPECT_TRUE(BoolValue("Custom Paper Frame", "Visibility"));
  Press("Custom Paper Cancel PushButton");
  EXPECT_FALSE(BoolValue("Custom Paper Frame", "Visibility"));
  // Cancel puts back the 127 mm saved when the part was opened, not the refused 50.
  EXPECT_EQ(127.0f, FloatValue("PaperWidthMM"));
}

TEST_F(PaperSizeTest, StartUpBringsTheSizeAndTheSummaryUpToDate) {
  SetInt("AdvPaperSize", kA4);
  // A later initialisation stage brings the size features and summary up to date from the stored
  // choice, without any callback having run.
  ASSERT_EQ(1, Initialize(3));
  EXPECT_EQ(21000, IntValue("MediaSizeXDim"));
  EXPECT_EQ(29700, IntValue("MediaSizeYDim"));
  EXPECT_EQ("- A4 (210 x 297 mm)&#13;- Plain&#13;- White", TextValue("Media Summary Menu"));
}

// Each case reloads a description with one feature removed or replaced and runs a single entry
// point. It expects the failure line, and where given, a feature the entry point still writes
// after failing.
TEST_F(PaperSizeTest, MissingFeaturesAreLoggedWithTheirTexts) {
  struct Case {
    std::vector<Edit> edits;
    // Several failures depend on the path the size selects, such as a custom size reaching the
    // unit and paper values.
    int size;  // "AdvPaperSize" before the run
    // An entry point taking no arguments, run once per case.
    void (*run)();
    std::string failure;
    const char* written;  // a feature the run still writes after the failure, or null
  };
  const Case cases[] = {
      {{{"Advanced Paper Selection Dialog", ""}},
       0,
       InvokeAdvancedPaperDialog,
       "InvokeAdvancedPaperDialog() - Cannot find feature Advanced Paper Selection Dialog",
       nullptr},
      {{{"Advanced Paper Selection Dialog", ""}},
       0,
       AdvancedPaperDialogOK,
       "AdvancedPaperDialogOK() - Cannot find feature Advanced Paper Selection Dialog",
       "Media Summary Menu"},
      {{{"Advanced Paper Selection Dialog", ""}},
       0,
       AdvancedPaperDialogCancel,
       "AdvancedPaperDialogCancel() - Cannot find feature Advanced Paper Selection Dialog",
       "Media Summary Menu"},
      {{{"Custom Paper Frame", ""}},
       kCustomSize,
       CustomPaperDialogOK,
       "CustomPaperDialogOK() - Cannot find feature Custom Paper Frame",
       "Media Summary Menu"},
      {{{"Custom Paper Frame", ""}},
       kCustomSize,
       CustomPaperDialogCancel,
       "CustomPaperDialogCancel() - Cannot find feature Custom Paper Frame",
       "Media Summary Menu"},
      {{{"Custom Paper Frame", ""}},
       kCustomSize,
       InvokeCustomPaperDialog,
       "InvokeCustomPaperDialog() - Cannot find feature Custom Paper Frame",
       "Custom Paper MM Range"},
      {{{"PaperUnits", ""}},
       kCustomSize,
       CustomPaperDialogValidate,
       "CustomPaperDialogValidate() - Cannot find feature PaperUnits",
       nullptr},
      {{{"PaperUnits", ""}},
       kCustomSize,
       CustomPaperDialogOK,
       "CustomPaperDialogOK() - Cannot find feature PaperUnits",
       nullptr},
      {{{"PaperHeightInches", ""}},
       kCustomSize,
       CustomPaperDialogValidate,
       "CustomPaperDialogValidate() - Cannot get Paper values",
       nullptr},
      {{{"PaperWidthInches", ""}},
       kCustomSize,
       CustomPaperDialogOK,
       "CustomPaperDialogOK() - Cannot get Paper values",
       nullptr},
      {{{"MediaSizeYDim", ""}},
       kCustomSize,
       CustomPaperDialogOK,
       "CustomPaperDialogOK() - Cannot set media values",
       nullptr},
      {{{"PaperHeightMM", ""}},
       kA4,
       plugin::UpdateAdvancedSizePaperSettings,
       "UpdateAdvancedSizePaperSettings() - Cannot set media values",
       nullptr},
      {{{"AdvPaperSize", ""}},
       0,
       plugin::UpdateAdvancedSizePaperSettings,
       "UpdateAdvancedSizePaperSettings() - Cannot find feature AdvPaperSize",
       nullptr},
      {{{"AdvPaperSize", R"(<feature name="AdvPaperSize" type="int" default="0"/>)"}},
       0,
       plugin::UpdateAdvancedSizePaperSettings,
       "UpdateAdvancedSizePaperSettings() - Cannot find option for feature AdvPaperSize",
       nullptr},
      {{{"Add Inserts Job Reference Summary", ""}},
       0,
       UpdateMediaSummary,
       "UpdateMediaSummary() - Cannot update Summary Menu features",
       "Add Covers Job Reference Summary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    // Each case starts from its own edited description, so an edit from an earlier case does not
    // carry over.
    LoadEditedDescription(c.edits);
    // Not every edited description holds both features; the edit is what the case is about.
    SetFeatureIntValue("AdvPaperSize", "CurrentIntValue", c.size);
    SetFeatureIntValue("PaperUnits", "CurrentIntValue", 0);
    c.run();
    const auto log = Log();
    // LogEntry builds the expected line from the level, the source and the text.
    EXPECT_TRUE(Contains(log, LogEntry(2, "ProductPlugin", c.failure))) << Joined(log);
    if (c.written) {
      // A non-empty text shows that the run went on past the failure to write this feature.
      EXPECT_NE("", TextValue(c.written)) << c.written;
    }
  }
}

TEST_F(PaperSizeTest, AFailedSummaryWriteStopsBeforeTheLaterFeaturesAndThePicture) {
  // Removes the third of the four summary features.
  LoadEditedDescription({{"Add Inserts Job Reference Summary", ""}});
  SetInt("AdvPaperType", 10);
  UpdateMediaSummary();
  // The first feature is written before the failing one.
  EXPECT_EQ("- Letter (8.5 x 11 in)&#13;- Transparency&#13;- White",
            TextValue("Media Summary Menu"));
  // The feature after the failing write stays empty.
  EXPECT_EQ("", TextValue("Add Exceptions Job Reference Summary"));
  // Type 10 would give base 24, so the stored 41 shows that the picture was not written.
  EXPECT_EQ(41, IntValue("SummaryMediaBase"));  // the default: the picture step did not run
}

}  // namespace
