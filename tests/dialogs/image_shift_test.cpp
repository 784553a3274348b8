// The image shift dialogs of the job and of the exception pages: the conversions into the
// hundredths the ticket carries, the unit switch, side 2 derived from side 1, the summaries,
// OK and Cancel, and the failure texts.
#include "dialogs/image_shift.h"

#include <array>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "host/host.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::LoadEditedDescription;
using ticket_testing::SetInt;

// The four shift coordinates in a fixed order. Each has an Inches, an MM and a Dim (hundredths)
// feature, and the exception pages use the same names with the "Excep" prefix.
constexpr const char* kCoordinates[] = {"Side1X", "Side1Y", "Side2X", "Side2Y"};

// A failing ASSERT here returns only from this helper. The message names the feature that could
// not be set.
void SetFloat(const std::string& feature, float value) {
  ASSERT_TRUE(SetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
}

float FloatValue(const std::string& feature) {
  // A value the tests never use, so a failed read shows up in the comparison rather than as an
  // uninitialised float.
  float value = -12345.0f;
  EXPECT_TRUE(GetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
  return value;
}

// The job's dialog and its exception-page twin, with the exports the host calls.
struct Dialog {
  // "" for the job's dialog and "Excep" for the exception pages. It is prepended to every feature
  // name.
  const char* prefix;
  void (*invoke)();
  void (*ok)();
  void (*cancel)();
  // The export that converts both sides when the unit selection changes.
  void (*unitSwitch)();
  // The export that derives side 2 from side 1 according to ImageShiftOptions.
  void (*sideValues)();
  void (*summary)();
  void (*reference)();
  // The summary text shown for option 0, which differs between the two dialogs.
  const char* noShift;
};

// The two dialogs share every test below, so each rule is checked for the job and for the
// exception pages.
const Dialog kDialogs[] = {
    {"", InvokeImageShiftDialog, ImageShiftDialogOk, ImageShiftDialogCancel, UpdateImageShift,
     UpdateSideValues, UpdateImageShiftSummary, UpdateJobRefSummary, "Automatically Select"},
    {"Excep", InvokeExcepImageShiftDialog, ExcepImageShiftDialogOk, ExcepImageShiftDialogCancel,
     UpdateExcepImageShift, UpdateExcepSideValues, UpdateExcepImageShiftSummary,
     UpdateExcepJobRefiSummary, "Use Job Settings"},
};

class ImageShiftTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
    Log();
  }

  static std::string Name(const Dialog& dialog, const std::string& feature) {
    return dialog.prefix + feature;
  }
  // For example, the exception dialog with k = 2 and "MM" gives "ExcepSide2XMM".
  static std::string Value(const Dialog& dialog, std::size_t k, const char* unit) {
    return Name(dialog, std::string(kCoordinates[k]) + unit);
  }
  // Sets the four coordinates of one unit.
  static void SetAll(const Dialog& dialog, const char* unit, std::array<float, 4> values) {
    for (std::size_t k = 0; k < values.size(); ++k) SetFloat(Value(dialog, k, unit), values[k]);
  }
  static std::array<float, 4> All(const Dialog& dialog, const char* unit) {
    std::array<float, 4> values{};
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = FloatValue(Value(dialog, k, unit));
    return values;
  }
  // The hundredths the ticket carries, read from the coordinates' Dim features in kCoordinates
  // order.
  std::array<int, 4> Dims(const Dialog& dialog) {
    std::array<int, 4> values{};
    for (std::size_t k = 0; k < values.size(); ++k)
      values[k] = IntValue(Name(dialog, std::string(kCoordinates[k]) + "Dim"));
    return values;
  }

  // The level-2 lines logged since the last call.
  std::vector<std::string> Failures() {
    std::vector<std::string> failures;
    for (const std::string& line : Log())
      if (line.starts_with("2|")) failures.push_back(line);
    return failures;
  }
};

TEST_F(ImageShiftTest, ShiftsConvertExactlyAndTruncateToHundredths) {
  struct Case {
    float value;
    bool millimetres;
    float inches;
    float mm;
    // The coordinate in hundredths of a millimetre.
    int hundredths;
  };
  const Case cases[] = {
      // The single-precision millimetres times 100, truncated: never rounded up.
      {12.7f, true, 0.5f, 12.7f, 1269},
      {0.1f, false, 0.1f, 2.54f, 253},
      {2.54f, true, 0.1f, 2.54f, 253},
      {0.5f, false, 0.5f, 12.7f, 1269},
      {1.0f, false, 1.0f, 25.4f, 2539},
      {0.25f, false, 0.25f, 6.35f, 634},
      {10.0f, true, 0.39370078f, 10.0f, 1000},
      // toward zero for a shift the other way
      {-0.1f, false, -0.1f, -2.54f, -253},
      {-12.7f, true, -0.5f, -12.7f, -1269},
      {0.0f, false, 0.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    // ConvertShift returns the value in both units together with the hundredths. The label reports
    // the input and its unit on failure.
    const plugin::ShiftValue shift = plugin::ConvertShift(c.value, c.millimetres);
    const std::string label = std::to_string(c.value) + (c.millimetres ? " mm" : " in");
    EXPECT_FLOAT_EQ(c.inches, shift.inches) << label;
    EXPECT_FLOAT_EQ(c.mm, shift.millimetres) << label;
    EXPECT_EQ(c.hundredths, shift.hundredths) << label;
  }
}

TEST_F(ImageShiftTest, OkKeepsTheHundredthsAndTheOtherUnitOfBothSides) {
  for (const Dialog& dialog : kDialogs) {
    SCOPED_TRACE(dialog.prefix);
    // Inches entered: millimetres and hundredths follow.
    SetInt(Name(dialog, "ImageShiftUnits"), 0);
    SetInt(Name(dialog, "ImageShiftOptions"), 1);
    SetAll(dialog, "Inches", {0.1f, 0.5f, -0.1f, 1.0f});
    // The millimetres are filled with 9 so the check shows that OK overwrites the unit not
    // entered, using the unit that was.
    SetAll(dialog, "MM", {9.0f, 9.0f, 9.0f, 9.0f});
    // Visibility is forced on so the check below can see OK hide the dialog.
    ASSERT_TRUE(SetFeatureBoolValue(Name(dialog, "ImageShiftDialog"), "Visibility", true));
    dialog.ok();
    EXPECT_FALSE(BoolValue(Name(dialog, "ImageShiftDialog"), "Visibility"));
    // 0.1 in gives 253, 0.5 in gives 1269, -0.1 in gives -253 and 1 in gives 2539: the truncated
    // values from ConvertShift.
    EXPECT_EQ((std::array<int, 4>{253, 1269, -253, 2539}), Dims(dialog));
    const std::array<float, 4> mm = All(dialog, "MM");
    const float expectedMM[] = {2.54f, 12.7f, -2.54f, 25.4f};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(expectedMM[k], mm[k]) << kCoordinates[k];

    // Millimetres entered: inches and hundredths follow.
    SetInt(Name(dialog, "ImageShiftUnits"), 1);
    SetAll(dialog, "MM", {12.7f, 2.54f, 10.0f, -25.4f});
    dialog.ok();
    // 12.7 mm gives 1269, 2.54 mm gives 253, 10 mm gives 1000 and -25.4 mm gives -2539.
    EXPECT_EQ((std::array<int, 4>{1269, 253, 1000, -2539}), Dims(dialog));
    const std::array<float, 4> inches = All(dialog, "Inches");
    const float expectedInches[] = {0.5f, 0.1f, 0.39370078f, -1.0f};
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_FLOAT_EQ(expectedInches[k], inches[k]) << kCoordinates[k];
    EXPECT_TRUE(Failures().empty());
  }
  // The job's and the exception pages' shifts are separate.
  EXPECT_EQ(1269, IntValue("Side1XDim"));
  SetFloat("ExcepSide1XMM", 1.0f);
  ExcepImageShiftDialogOk();
  EXPECT_EQ(100, IntValue("ExcepSide1XDim"));
  EXPECT_EQ(1269, IntValue("Side1XDim"));
}

TEST_F(ImageShiftTest, TheUnitSwitchConvertsBothSidesOnlyWhenTheUnitChanges) {
  for (const Dialog& dialog : kDialogs) {
    SCOPED_TRACE(dialog.prefix);
    // The first switch converts even though the unit is still the default: into inches here.
    SetAll(dialog, "MM", {25.4f, 12.7f, -2.54f, 50.8f});
    // The placeholder 7s are overwritten, which shows the conversion ran: 25.4 mm becomes 1 in.
    SetAll(dialog, "Inches", {7.0f, 7.0f, 7.0f, 7.0f});
    dialog.unitSwitch();
    EXPECT_EQ((std::array<float, 4>{1.0f, 0.5f, -0.1f, 2.0f}), All(dialog, "Inches"));

    // The same unit again converts nothing.
    SetFloat(Value(dialog, 0, "MM"), 99.0f);
    // The millimetres were changed to 99, but the inches stay at 1, because the selected unit has
    // not changed since the last switch.
    dialog.unitSwitch();
    EXPECT_EQ(1.0f, FloatValue(Value(dialog, 0, "Inches")));

    // To millimetres, from the inches, and back.
    SetAll(dialog, "Inches", {0.1f, 0.5f, 1.0f, -0.25f});
    SetInt(Name(dialog, "ImageShiftUnits"), 1);
    dialog.unitSwitch();
    // The comparison is exact, so the switch has to produce these same single-precision products
    // of inches and 25.4.
    EXPECT_EQ((std::array<float, 4>{0.1f * 25.4f, 0.5f * 25.4f, 25.4f, -0.25f * 25.4f}),
              All(dialog, "MM"));
    SetAll(dialog, "MM", {127.0f, 2.54f, 0.0f, -12.7f});
    SetInt(Name(dialog, "ImageShiftUnits"), 0);
    dialog.unitSwitch();
    // Switching back divides the millimetres by 25.4, so 127 mm becomes 5 in.
    EXPECT_EQ((std::array<float, 4>{127.0f / 25.4f, 2.54f / 25.4f, 0.0f, -12.7f / 25.4f}),
              All(dialog, "Inches"));
  }
}

TEST_F(ImageShiftTest, EachDialogRemembersItsOwnUnit) {
  // The job switches to millimetres; the exception pages' first switch still converts.
  SetInt("ImageShiftUnits", 1);
  // The job's switch records millimetres for the job only. The exception pages' 1 in still becomes
  // 25.4 mm on their first switch.
  UpdateImageShift();
  SetInt("ExcepImageShiftUnits", 1);
  SetFloat("ExcepSide1XInches", 1.0f);
  UpdateExcepImageShift();
  EXPECT_FLOAT_EQ(25.4f, FloatValue("ExcepSide1XMM"));
}

TEST_F(ImageShiftTest, SideTwoFollowsSideOneAsTheOptionSays) {
  struct Case {
    int option;
    float x;  // side 2 after derivation, from side 1 (1.5, -2.25) and side 2 (7, 8)
    float y;
  };
  // Options 0 and 1 derive nothing. Options 2 to 9 set each side-2 coordinate to side 1's value,
  // to its negation, or keep side 2's own value. For example, option 4 negates both, giving (-1.5,
  // 2.25); option 9 copies both, giving (1.5, -2.25); option 7 copies X and keeps Y at 8.
  const Case cases[] = {
      {0, 7.0f, 8.0f},    {1, 7.0f, 8.0f},  {2, -1.5f, 8.0f}, {3, 7.0f, 2.25f},  {4, -1.5f, 2.25f},
      {5, -1.5f, -2.25f}, {6, 1.5f, 2.25f}, {7, 1.5f, 8.0f},  {8, 7.0f, -2.25f}, {9, 1.5f, -2.25f},
  };
  for (const Dialog& dialog : kDialogs) {
    for (int units : {0, 1}) {
      // Derivation works in the unit that ImageShiftUnits selects. The other unit is filled with
      // distinct values to show it is left untouched.
      const char* worked = units == 0 ? "Inches" : "MM";
      const char* other = units == 0 ? "MM" : "Inches";
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(dialog.prefix) + " option " + std::to_string(c.option) + " " +
                     worked);
        SetInt(Name(dialog, "ImageShiftUnits"), units);
        SetInt(Name(dialog, "ImageShiftOptions"), c.option);
        SetAll(dialog, worked, {1.5f, -2.25f, 7.0f, 8.0f});
        SetAll(dialog, other, {3.0f, 4.0f, 5.0f, 6.0f});
        dialog.sideValues();
        EXPECT_EQ((std::array<float, 4>{1.5f, -2.25f, c.x, c.y}), All(dialog, worked));
        // Only the unit the user works in is touched.
        EXPECT_EQ((std::array<float, 4>{3.0f, 4.0f, 5.0f, 6.0f}), All(dialog, other));

        // The pure function behind the export: an empty optional means side 2 is left as it is.
        const auto derived = plugin::DeriveSideTwo(c.option, {1.5f, -2.25f}, {7.0f, 8.0f});
        EXPECT_EQ(c.option >= 2, derived.has_value());
        if (derived) {
          EXPECT_EQ(c.x, derived->x);
          EXPECT_EQ(c.y, derived->y);
        }
      }
    }
  }
  // Options outside the list derive nothing.
  EXPECT_FALSE(plugin::DeriveSideTwo(10, {1.0f, 1.0f}, {0.0f, 0.0f}));
  EXPECT_FALSE(plugin::DeriveSideTwo(-1, {1.0f, 1.0f}, {0.0f, 0.0f}));
}

TEST_F(ImageShiftTest, ChangingSideOneOrTheOptionDerivesSideTwoAtOnce) {
  std::string error;
  ASSERT_TRUE(host::ChangeFeature("ImageShiftOptions", "CurrentIntValue", "4", true, error))
      << error;
  // Changing the option or a side-1 value through the host derives side 2 straight away. Option 4
  // negates X, so 0.25 becomes -0.25.
  ASSERT_TRUE(host::ChangeFeature("Side1XInches", "CurrentFloatValue", "0.25", true, error))
      << error;
  EXPECT_EQ(-0.25f, FloatValue("Side2XInches"));
  ASSERT_TRUE(host::ChangeFeature("ExcepImageShiftOptions", "CurrentIntValue", "9", true, error))
      << error;
  ASSERT_TRUE(host::ChangeFeature("ExcepSide1YInches", "CurrentFloatValue", "0.5", true, error))
      << error;
  // The exception pages' option 9 copies their side-1 Y of 0.5, and the job's Side2YInches still
  // reads 0.
  EXPECT_EQ(0.5f, FloatValue("ExcepSide2YInches"));
  EXPECT_EQ(0.0f, FloatValue("Side2YInches"));
}

TEST_F(ImageShiftTest, TheSummaryShowsTheShiftOfEachPrintedSide) {
  struct Case {
    int option;
    int units;
    int duplex;
    const char* summary;  // null: the dialog's "no shift" text
  };
  // Duplex 0 lists side 1 only, while 1 and 2 add side 2. Units 0 print the Inches features, and
  // units 1 print the MM features as "mm". Values are shown with two decimals.
  const Case cases[] = {
      {0, 0, 1, nullptr},
      {1, 0, 0, "Side 1: X:0.10 Inches, Y:-0.50 Inches"},
      {1, 0, 1, "Side 1: X:0.10 Inches, Y:-0.50 Inches&#13;Side 2: X:1.25 Inches, Y:0.00 Inches"},
      {1, 1, 2, "Side 1: X:2.54 mm, Y:-12.70 mm&#13;Side 2: X:31.75 mm, Y:0.00 mm"},
      {1, 1, 0, "Side 1: X:2.54 mm, Y:-12.70 mm"},
  };
  for (const Dialog& dialog : kDialogs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dialog.prefix) + " option " + std::to_string(c.option) + " units " +
                   std::to_string(c.units) + " duplex " + std::to_string(c.duplex));
      SetAll(dialog, "Inches", {0.1f, -0.5f, 1.25f, 0.0f});
      SetAll(dialog, "MM", {2.54f, -12.7f, 31.75f, 0.0f});
      SetInt(Name(dialog, "ImageShiftOptions"), c.option);
      SetInt(Name(dialog, "ImageShiftUnits"), c.units);
      SetInt("Duplex", c.duplex);
      dialog.summary();
      EXPECT_EQ(c.summary ? c.summary : dialog.noShift,
                TextValue(Name(dialog, "ImageShiftSummary")));
    }
  }
  EXPECT_TRUE(Failures().empty());

  // The summary is written first and side 2 derived after it.
  SetInt("ImageShiftOptions", 9);
  SetInt("ImageShiftUnits", 0);
  SetInt("Duplex", 1);
  UpdateImageShiftSummary();
  EXPECT_EQ("Side 1: X:0.10 Inches, Y:-0.50 Inches&#13;Side 2: X:1.25 Inches, Y:0.00 Inches",
            TextValue("ImageShiftSummary"));
  EXPECT_EQ(0.1f, FloatValue("Side2XInches"));
  EXPECT_EQ(-0.5f, FloatValue("Side2YInches"));
  // Start-up writes it too.
  SetInt("ImageShiftOptions", 0);
  // Re-running Initialize writes the summary from option 0, so the job's "no shift" text appears.
  ASSERT_EQ(1, Initialize(3));
  EXPECT_EQ("Automatically Select", TextValue("ImageShiftSummary"));
}

TEST_F(ImageShiftTest, TheReferenceSummaryNamesThePaperAndTheSides) {
  struct Case {
    int size;
    int paperUnits;
    int duplex;
    const char* summary;
  };
  // The expected texts show 13 as A4, 0 as Letter and 35 as a custom size. A custom size is
  // printed from the MM or the Inches features according to PaperUnits. Duplex 0, 1 and 2 read as
  // 1-sided, long-edge flip and short-edge flip.
  const Case cases[] = {
      {13, 0, 1, "Paper Size: A4 (210 x 297 mm)&#13;2-Sided Printing: 2-Sided, Flip on Long Edge"},
      {0, 1, 0, "Paper Size: Letter (8.5 x 11 in)&#13;2-Sided Printing: 1-Sided"},
      {35, 1, 2,
       "Paper Size: Custom Size [150.00 x 250.00 mm]&#13;2-Sided Printing: 2-Sided, Flip on Short "
       "Edge"},
      {35, 0, 0, "Paper Size: Custom Size [6.00 x 9.50 Inches]&#13;2-Sided Printing: 1-Sided"},
  };
  for (const Dialog& dialog : kDialogs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dialog.prefix) + " " + c.summary);
      SetInt("AdvPaperSize", c.size);
      SetInt("PaperUnits", c.paperUnits);
      SetInt("Duplex", c.duplex);
      SetFloat("PaperWidthMM", 150.0f);
      SetFloat("PaperHeightMM", 250.0f);
      SetFloat("PaperWidthInches", 6.0f);
      SetFloat("PaperHeightInches", 9.5f);
      // A marker value: a standard size rewrites MediaSizeXDim, while a custom size leaves it at
      // 1.
      SetInt("MediaSizeXDim", 1);
      dialog.reference();
      EXPECT_EQ(c.summary, TextValue(Name(dialog, "Image Shift Job Reference Summary")));
      // A standard size brings the size features up to date; a custom size keeps them and does
      // not open the custom size part.
      if (c.size == 35) {
        EXPECT_EQ(1, IntValue("MediaSizeXDim"));
        EXPECT_FALSE(BoolValue("Custom Paper Frame", "Visibility"));
      } else {
        EXPECT_NE(1, IntValue("MediaSizeXDim"));
      }
    }
  }
}

TEST_F(ImageShiftTest, OpeningShowsTheReferenceAndCancelPutsEverythingBack) {
  for (const Dialog& dialog : kDialogs) {
    SCOPED_TRACE(dialog.prefix);
    SetInt("Duplex", 1);
    SetInt(Name(dialog, "ImageShiftOptions"), 1);
    SetInt(Name(dialog, "ImageShiftUnits"), 0);
    dialog.unitSwitch();  // the dialog works in inches from here
    SetAll(dialog, "Inches", {0.1f, 0.2f, 0.3f, 0.4f});
    SetAll(dialog, "MM", {2.54f, 5.08f, 7.62f, 10.16f});
    // OK stores the hundredths and the summary that Cancel must later leave standing.
    dialog.ok();
    const std::array<int, 4> dims = Dims(dialog);
    const std::string summary = TextValue(Name(dialog, "ImageShiftSummary"));

    // Opening derives side 2 for a deriving option and writes the reference summary.
    SetInt(Name(dialog, "ImageShiftOptions"), 9);
    // The values are read before opening, so the check after Cancel expects even the side 2 that
    // opening derives to be put back.
    const std::array<float, 4> openedInches = All(dialog, "Inches");
    const std::array<float, 4> openedMM = All(dialog, "MM");
    dialog.invoke();
    EXPECT_TRUE(BoolValue(Name(dialog, "ImageShiftDialog"), "Visibility"));
    EXPECT_EQ("Paper Size: Letter (8.5 x 11 in)&#13;2-Sided Printing: 2-Sided, Flip on Long Edge",
              TextValue(Name(dialog, "Image Shift Job Reference Summary")));
    // With option 9, opening copies side 1 onto side 2 in inches: (0.1, 0.2) becomes (0.1, 0.2,
    // 0.1, 0.2).
    EXPECT_EQ((std::array<float, 4>{0.1f, 0.2f, 0.1f, 0.2f}), All(dialog, "Inches"));

    // The user changes the option, the unit and both sides, then cancels: all of it goes back
    // to what it was before opening, and the hundredths and summary kept by the last OK stand.
    SetInt(Name(dialog, "ImageShiftOptions"), 1);
    SetInt(Name(dialog, "ImageShiftUnits"), 1);
    dialog.unitSwitch();
    SetAll(dialog, "MM", {20.0f, 21.0f, 22.0f, 23.0f});
    dialog.cancel();
    EXPECT_FALSE(BoolValue(Name(dialog, "ImageShiftDialog"), "Visibility"));
    EXPECT_EQ(9, IntValue(Name(dialog, "ImageShiftOptions")));
    EXPECT_EQ(0, IntValue(Name(dialog, "ImageShiftUnits")));
    EXPECT_EQ(openedInches, All(dialog, "Inches"));
    EXPECT_EQ(openedMM, All(dialog, "MM"));
    EXPECT_EQ(dims, Dims(dialog));
    EXPECT_EQ(summary, TextValue(Name(dialog, "ImageShiftSummary")));

    // The next switch converts from the unit put back, inches.
    SetFloat(Value(dialog, 0, "Inches"), 1.0f);
    SetInt(Name(dialog, "ImageShiftUnits"), 1);
    dialog.unitSwitch();
    EXPECT_FLOAT_EQ(25.4f, FloatValue(Value(dialog, 0, "MM")));
    EXPECT_TRUE(Failures().empty());
  }
}

TEST_F(ImageShiftTest, OkAndCancelGoThroughTheDialogsButtons) {
  std::string error;
  // Pressing the buttons goes through the host, the same way a user would, instead of calling the
  // exports directly.
  ASSERT_TRUE(host::PressButton("Image Shift PushButton", error)) << error;
  EXPECT_TRUE(BoolValue("ImageShiftDialog", "Visibility"));
  ASSERT_TRUE(host::ChangeFeature("ImageShiftOptions", "CurrentIntValue", "2", true, error));
  ASSERT_TRUE(host::ChangeFeature("Side1XInches", "CurrentFloatValue", "0.1", true, error));
  ASSERT_TRUE(host::PressButton("ImageShiftDialog OK PushButton", error)) << error;
  // Option 2 negates X, so side 1's 0.1 in is 253 hundredths and side 2's is -253.
  EXPECT_EQ(253, IntValue("Side1XDim"));
  EXPECT_EQ(-253, IntValue("Side2XDim"));
  EXPECT_EQ("Side 1: X:0.10 Inches, Y:0.00 Inches", TextValue("ImageShiftSummary"));

  ASSERT_TRUE(host::PressButton("ExcepImage Shift PushButton", error)) << error;
  EXPECT_TRUE(BoolValue("ExcepImageShiftDialog", "Visibility"));
  ASSERT_TRUE(host::ChangeFeature("ExcepImageShiftOptions", "CurrentIntValue", "1", true, error));
  ASSERT_TRUE(host::PressButton("ExcepImageShiftDialog Cancel PushButton", error)) << error;
  EXPECT_FALSE(BoolValue("ExcepImageShiftDialog", "Visibility"));
  // Cancel puts the exception pages' option back to 0, the value it had when the dialog opened.
  EXPECT_EQ(0, IntValue("ExcepImageShiftOptions"));
}

TEST_F(ImageShiftTest, FailuresAreLoggedWithTheirTexts) {
  struct Case {
    const char* removed;
    void (*callback)();
    // The exact level-2 lines expected, in order. Each case expects one line.
    std::vector<std::string> lines;
  };
  // LogEntry builds a full level-2 line under "ProductPlugin" from its text.
  auto line = [](const std::string& text) { return LogEntry(2, "ProductPlugin", text); };
  // The texts are compared exactly as logged. They can name another feature than the one removed:
  // removing ExcepImageShiftDialog logs "Cannot find feature ImageShiftDialog".
  const Case cases[] = {
      {"ImageShiftDialog",
       InvokeImageShiftDialog,
       {line("InvokeImageShiftDialog() - Cannot find feature ImageShiftDialog")}},
      {"ExcepImageShiftDialog",
       InvokeExcepImageShiftDialog,
       {line("InvokeExcepImageShiftDialog() - Cannot find feature ImageShiftDialog")}},
      {"ImageShiftDialog",
       ImageShiftDialogCancel,
       {line("ImageShiftDialogCancel() - Cannot find feature ImageShiftDialog")}},
      {"ExcepImageShiftDialog",
       ExcepImageShiftDialogCancel,
       {line("ExcepImageShiftDialogCancel() - Cannot find feature ImageShiftDialog")}},
      // OK goes on without its dialog feature.
      {"ExcepImageShiftDialog",
       ExcepImageShiftDialogOk,
       {line("ExcepImageShiftDialogOk() - Cannot find feature ImageShiftDialog")}},
      {"ImageShiftUnits",
       ImageShiftDialogOk,
       {line("ImageShiftDialogOk() - Cannot find feature ImageShiftUnits")}},
      {"ExcepImageShiftUnits",
       ExcepImageShiftDialogOk,
       {line("ExcepImageShiftDialogOk() - Cannot find feature ImageShiftUnits")}},
      {"Side2YInches",
       ImageShiftDialogOk,
       {line("ImageShiftDialogOk() - Cannot get Image Shift values")}},
      {"ExcepSide2YDim",
       ExcepImageShiftDialogOk,
       {line("ExcepImageShiftDialogOk() - Cannot set Image Shift values")}},
      {"Side1YMM",
       ImageShiftDialogOk,
       {line("ImageShiftDialogOk() - Cannot set Image Shift values")}},
      {"ImageShiftOptions",
       UpdateImageShiftSummary,
       {line("UpdateImageShiftSummary() - Cannot find feature ImageShiftOptions PositionUnits")}},
      {"ImageShiftUnits",
       UpdateImageShiftSummary,
       {line("UpdateImageShiftSummary() - Cannot find feature ImageShiftUnits")}},
      {"ExcepImageShiftOptions",
       UpdateExcepImageShiftSummary,
       {line("UpdateExcepImageShiftSummary() - Cannot find feature PositionUnits")}},
      {"ExcepImageShiftUnits",
       UpdateExcepImageShiftSummary,
       {line("UpdateExcepImageShiftSummary() - Cannot find feature PositionUnits")}},
      {"Duplex",
       UpdateImageShiftSummary,
       {line("UpdateImageShiftSummary() - Cannot find feature Duplex")}},
      {"Duplex",
       UpdateExcepImageShiftSummary,
       {line("UpdateExcepImageShiftSummary() - Cannot find feature Duplex")}},
      {"ImageShiftOptions",
       UpdateSideValues,
       {line("UpdateSideValues() - Cannot find feature ImageShiftOptions")}},
      {"ExcepImageShiftOptions",
       UpdateExcepSideValues,
       {line("UpdateExcepSideValues() - Cannot find feature ExcepImageShiftOptions")}},
      {"ExcepImageShiftUnits",
       UpdateExcepSideValues,
       {line("UpdateExcepSideValues() - Cannot find feature ExcepImageShiftUnits")}},
      {"ExcepSide2XInches",
       UpdateExcepSideValues,
       {line("UpdateExcepSideValues() - Cannot set Image Shift values")}},
      {"Image Shift Job Reference Summary",
       UpdateJobRefSummary,
       {line("UpdateJobRefSummary() - Cannot update Summary Menu features")}},
      {"ExcepImage Shift Job Reference Summary",
       UpdateExcepJobRefiSummary,
       {line("UpdateExcepJobRefiSummary() - Cannot update Summary Menu features")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    // The description is loaded with this case's feature edited to an empty entry.
    LoadEditedDescription({{c.removed, ""}});
    // Options that reach every step: a shift of both sides with side 2 derived.
    SetFeatureIntValue("ImageShiftOptions", "CurrentIntValue", 4);
    SetFeatureIntValue("ExcepImageShiftOptions", "CurrentIntValue", 4);
    SetFeatureIntValue("Duplex", "CurrentIntValue", 1);
    // Drains the lines logged by loading and setting, so only the callback's lines are compared.
    Log();
    c.callback();
    EXPECT_EQ(c.lines, Failures());
  }
}

}  // namespace
