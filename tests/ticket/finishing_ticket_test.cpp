// The finishing in the ticket: the values behind it (trim width, sheet length, booklet staple
// type), the derivation of the form and overlays from the user's choices, and the attribute
// trees of the finishings enums, the booklet maker and the finishing profile.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"
#include "ticket/finishing_overlays.h"
#include "ticket/finishing_values.h"

namespace {

using plugin::FinishingChoices;
using plugin::FinishingForm;
using plugin::FinishingOverlays;
using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::FailingBuilder;
using ticket_testing::Outline;
using ticket_testing::SetInt;
using ticket_testing::SetText;

using Callback = void (*)(void*, JobTicketBuilder*, void*);

// What `callback` adds to an empty ticket, as an outline; `refused` names an attribute the
// builder refuses.
std::string Written(Callback callback, const std::string& refused = "") {
  // The callback writes into this builder, which refuses the attribute named by refused; the
  // outline of the builder's writer then shows the tree only as far as the callback got before the
  // refusal.
  FailingBuilder builder(refused);
  // Both context pointers are null, so the callback has to work from the feature values alone,
  // with the builder as its only target.
  callback(nullptr, &builder, nullptr);
  return Outline(builder.writer().Text("", ""));
}

// ASSERT_TRUE inside a void helper returns from the helper only; the failure is still recorded
// against the test, and the feature name is streamed so the message says which setting could not
// be stored.
void SetFloat(const std::string& feature, float value) {
  ASSERT_TRUE(SetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
}

// Widths become hundredths of a millimetre by truncation, not rounding: 1.5 in is 38.1 mm, but in
// single precision the product is 38.099998, so 3809.9998 truncates to 3809, while 1.0 in gives
// exactly 2540. Zero is a valid width of 0; a negative width or NaN yields no value.
TEST(TrimWidthTest, TruncatesTheSinglePrecisionWidthInHundredths) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    bool inches;
    float width;
    // An empty optional marks an input for which no width may be handed to the trimmer.
    std::optional<int> hundredths;
  };
  const Case cases[] = {
      {true, 1.5f, 3809},  // 38.099998 mm: 3809.9998 truncated
      {true, 1.0f, 2540},          {false, 38.1f, 3809},       {false, 12.34f, 1234},
      {false, 131.7f, 13170},      {false, 0.0f, 0},           {false, -0.5f, std::nullopt},
      {true, -1.0f, std::nullopt}, {false, nan, std::nullopt},
  };
  for (const Case& c : cases) {
    // The width of the other unit is garbage: only the chosen unit is read.
    const std::optional<int> got = c.inches ? plugin::TrimWidthHundredths(true, 999.0f, c.width)
                                            : plugin::TrimWidthHundredths(false, c.width, 999.0f);
    EXPECT_EQ(c.hundredths, got) << c.width << (c.inches ? " in" : " mm");
  }
}

// The new sheet's height is used only when fitting is on and its height in points is above zero,
// so 842 points times 0.35277 gives about 297.03 mm. Otherwise the media length in hundredths is
// divided by 100, so 29700 gives 297.0 when fitting is off or the height is 0 or -10.
TEST(SheetLengthTest, ANewSheetOfNoHeightFallsBackToThePaper) {
  struct Case {
    int fit;
    int fitPoints;
    int mediaHundredths;
    float millimetres;
  };
  const Case cases[] = {
      {0, 0, 29700, 297.0f},    // A4
      {0, 842, 27940, 279.4f},  // the new sheet is not used unless fitting is on
      {1, 842, 27940, 842 * 0.35277f}, {1, 0, 29700, 297.0f},  // fitting on, no height given
      {1, -10, 21590, 215.9f},
  };
  for (const Case& c : cases) {
    const float length = plugin::SheetLengthMillimetres(c.fit, c.fitPoints, c.mediaHundredths);
    EXPECT_FLOAT_EQ(c.millimetres, length) << c.fit << " " << c.fitPoints;
    // Every result must leave half the length less 20 mm above zero, so a trim bound derived from
    // the sheet stays positive; 215.9 mm leaves 87.95.
    EXPECT_GT(length * 0.5f - 20.0f, 0.0f) << "a trim bound went negative";
  }
}

// Booklet finishing decides first: 2 gives standard whatever the fold, and 1 gives none. With no
// booklet finishing, only folding 1 gives none, while folding 0 or 2 gives no staple type at all,
// a null pointer.
TEST(BookletStapleTypeTest, AStapledBookletIsStapledWhateverTheFold) {
  struct Case {
    int booklet;
    int folding;
    const char* type;
  };
  const Case cases[] = {{0, 0, nullptr}, {0, 2, nullptr},    {1, 0, "none"},    {0, 1, "none"},
                        {1, 1, "none"},  {2, 0, "standard"}, {2, 1, "standard"}};
  for (const Case& c : cases) {
    const char* type = plugin::BookletStapleType(c.booklet, c.folding);
    // Nulls are mapped to "-" before strings are built, since constructing std::string from a null
    // pointer is undefined; a mismatch between null and a real type still prints readably.
    EXPECT_EQ(std::string(c.type ? c.type : "-"), std::string(type ? type : "-"))
        << c.booklet << " " << c.folding;
  }
}

TEST(DeriveOverlaysTest, ChoosesTheFormAndCopiesThePositions) {
  // Builds each case's choices from a default FinishingChoices, so a case names only the fields it
  // sets and everything else keeps its default.
  auto choices = [](auto set) {
    FinishingChoices c;
    set(c);
    return c;
  };
  struct Case {
    const char* what;
    FinishingChoices choices;
    FinishingOverlays overlays;
  };
  using F = FinishingForm;
  // Staple positions are copied as chosen (single 3, dual 4, four 2), while a hole punch shows as
  // 1 whatever its option, so four-hole option 2 yields 1. A bi-fold goes to the booklet maker
  // only with square fold or trim; a c-fold with trim stays with the enums; square fold alone
  // keeps the default overlays. Any booklet finishing selects the booklet maker and still keeps a
  // corner staple.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"single staple",
       choices([](FinishingChoices& c) { c.singleStaple = 3; }),
       {F::kEnums, 3, 0, 0, 0, 0, 0}},
      {"dual staple and four holes",
       choices([](FinishingChoices& c) {
         c.dualStaple = 4;
         c.fourHolePunch = 2;
       }),
       {F::kEnums, 0, 4, 0, 0, 0, 1}},
      {"four staples, two and three holes",
       choices([](FinishingChoices& c) {
         c.fourStaple = 2;
         c.twoHolePunch = 4;
         c.threeHolePunch = 1;
       }),
       {F::kEnums, 0, 0, 2, 1, 1, 0}},
      {"coil punch", choices([](FinishingChoices& c) { c.coilPunch = 1; }), {F::kEnums}},
      {"z-fold", choices([](FinishingChoices& c) { c.folding = 3; }), {F::kEnums}},
      {"bi-fold", choices([](FinishingChoices& c) { c.folding = 1; }), {F::kEnums}},
      {"bi-fold with square fold",
       choices([](FinishingChoices& c) {
         c.folding = 1;
         c.squareFold = 1;
       }),
       {F::kBookletMaker}},
      {"bi-fold with trim",
       choices([](FinishingChoices& c) {
         c.folding = 1;
         c.trimOutsideEdge = 1;
       }),
       {F::kBookletMaker}},
      {"c-fold with trim: the trimmer takes booklets only",
       choices([](FinishingChoices& c) {
         c.folding = 2;
         c.trimOutsideEdge = 1;
       }),
       {F::kEnums}},
      {"square fold alone", choices([](FinishingChoices& c) { c.squareFold = 1; }), {}},
      {"stapled booklet with a corner staple",
       choices([](FinishingChoices& c) {
         c.bookletFinishing = 2;
         c.singleStaple = 1;
       }),
       {F::kBookletMaker, 1, 0, 0, 0, 0, 0}},
      {"folded booklet",
       choices([](FinishingChoices& c) { c.bookletFinishing = 1; }),
       {F::kBookletMaker}},
  };
  for (const Case& c : cases) {
    const FinishingOverlays got = plugin::DeriveOverlays(c.choices);
    // The form is compared on its own first, cast to int so gtest can print it, because the
    // whole-struct comparison below can report only true or false.
    EXPECT_EQ(static_cast<int>(c.overlays.form), static_cast<int>(got.form)) << c.what;
    EXPECT_TRUE(c.overlays == got) << c.what;
  }
}

class FinishingTicketTest : public PluginTest {
 protected:
  // The finishing written after the choices are derived, as the print does.
  std::string Derived() {
    // Deriving first stores the chosen form in FinishingNone, which the callback reads; without it
    // the callback would write whatever form was stored before.
    DeriveFinishingOverlays();
    return Written(FinishingDefaultPTKTCallback);
  }
};

TEST_F(FinishingTicketTest, EveryFinishingChoiceWritesItsEnums) {
  struct Case {
    const char* feature;
    int option;
    const char* values;
  };
  const Case cases[] = {
      {"SingleStaple", 1, "20"},      {"SingleStaple", 2, "21"},
      {"SingleStaple", 3, "22"},      {"SingleStaple", 4, "23"},
      {"DualStaple", 1, "28"},        {"DualStaple", 2, "29"},
      {"DualStaple", 3, "31"},        {"DualStaple", 4, "30"},
      {"FourStaple", 1, "40"},        {"FourStaple", 2, "42"},
      {"TwoHolePunch", 1, "90 93"},   {"TwoHolePunch", 2, "90 94"},
      {"TwoHolePunch", 3, "90 95"},   {"TwoHolePunch", 4, "90 96"},
      {"ThreeHolePunch", 1, "91 93"}, {"ThreeHolePunch", 2, "91 94"},
      {"ThreeHolePunch", 3, "91 95"}, {"ThreeHolePunch", 4, "91 96"},
      {"FourHolePunch", 1, "92 93"},  {"FourHolePunch", 2, "92 94"},
      {"FourHolePunch", 3, "92 95"},  {"FourHolePunch", 4, "92 96"},
      {"CoilPunch", 1, "254"},        {"CoilPunch", 2, "256"},
      {"Folding", 1, "111"},          {"Folding", 2, "1000"},
      {"Folding", 3, "1005"},         {"Folding", 4, "1001"},
      {"Folding", 5, "1012"},         {"Folding", 6, "1011"},
      {"Folding", 7, "1008"},
  };
  // One choice at a time: the loop sets the option, expects its enum values, then sets it back to
  // 0, so the next case sees only its own choice.
  for (const Case& c : cases) {
    SetInt(c.feature, c.option);
    std::string expected = "finishings{";
    // Splits the space-separated values into one value= member each, so "90 93" becomes " value=90
    // value=93"; for the hole punches the first value follows the punch kind and the second
    // follows the option.
    for (std::string values = c.values; !values.empty();) {
      const std::size_t blank = values.find(' ');
      expected += " value=" + values.substr(0, blank);
      values = blank == std::string::npos ? "" : values.substr(blank + 1);
    }
    EXPECT_EQ(expected + " }", Derived()) << c.feature << " " << c.option;
    // Every plain finishing choice derives the enum form, stored as 1.
    EXPECT_EQ(1, IntValue("FinishingNone")) << c.feature << " " << c.option;
    SetInt(c.feature, 0);
  }
  // The booklet finishing's own enums, when the enum form is asked for.
  SetInt("FinishingNone", 1);
  SetInt("BookletFinishing", 1);
  EXPECT_EQ("finishings{ value=111 }", Written(FinishingDefaultPTKTCallback));
  SetInt("BookletFinishing", 2);
  EXPECT_EQ("finishings{ value=110 }", Written(FinishingDefaultPTKTCallback));
  EXPECT_TRUE(Log().empty());
}

TEST_F(FinishingTicketTest, EnumsFollowTheFeatureOrderAndSkipEmptyKeywords) {
  // Added in the reverse of the ticket's order: the staple still comes first.
  SetInt("Folding", 2);
  SetInt("FourHolePunch", 1);
  SetInt("TwoHolePunch", 3);
  SetInt("SingleStaple", 1);
  // The ticket order is staple, two-hole punch, four-hole punch, then folding, whatever order the
  // features were set in.
  EXPECT_EQ("finishings{ value=20 value=90 value=95 value=92 value=93 value=1000 }", Derived());
  // Enum form with nothing chosen: an empty finishings.
  SetInt("Folding", 0);
  SetInt("FourHolePunch", 0);
  SetInt("TwoHolePunch", 0);
  SetInt("SingleStaple", 0);
  // With nothing chosen the derived form is 0, which writes value=3 as the next test shows;
  // forcing form 1 afterwards shows that the enum form then writes an empty finishings.
  DeriveFinishingOverlays();
  SetInt("FinishingNone", 1);
  EXPECT_EQ("finishings{ }", Written(FinishingDefaultPTKTCallback));
}

TEST_F(FinishingTicketTest, BookletMakerCarriesStapleSquareFoldAndTrim) {
  SetInt("PageLayout", 1);
  struct Case {
    const char* what;
    int booklet, folding, squareFold, squareFoldOption, trim, units;
    float millimetres, inches;
    const char* members;
  };
  const Case cases[] = {
      {"folded", 1, 0, 0, 0, 0, 0, 0, 0, "booklet-staple-type=none"},
      {"stapled", 2, 0, 0, 0, 0, 0, 0, 0, "booklet-staple-type=standard"},
      {"stapled and bi-folded: one staple type", 2, 1, 0, 0, 0, 0, 0, 0,
       "booklet-staple-type=standard"},
      {"square fold", 2, 0, 1, 4, 0, 0, 0, 0,
       "booklet-staple-type=standard booklet-square-fold-type=lower"},
      {"trim 1.5 in", 2, 0, 0, 0, 1, 1, 500.0f, 1.5f,
       "booklet-staple-type=standard booklet-trim-width=3809"},
      {"trim 1 in", 1, 0, 0, 0, 1, 1, 500.0f, 1.0f,
       "booklet-staple-type=none booklet-trim-width=2540"},
      {"trim 131.7 mm", 2, 0, 1, 0, 1, 0, 131.7f, 9.0f,
       "booklet-staple-type=standard booklet-square-fold-type=higher booklet-trim-width=13170"},
      {"trim 38.1 mm", 2, 0, 0, 0, 1, 0, 38.1f, 9.0f,
       "booklet-staple-type=standard booklet-trim-width=3809"},
      {"bi-fold with trim, no booklet finishing", 0, 1, 0, 0, 1, 0, 12.34f, 9.0f,
       "booklet-staple-type=none booklet-trim-width=1234"},
  };
  // Every feature is set in each case, so no value from the case before leaks into the next.
  for (const Case& c : cases) {
    SetInt("BookletFinishing", c.booklet);
    SetInt("Folding", c.folding);
    SetInt("SquareFold", c.squareFold);
    // With square fold on, option 4 writes lower and option 0 writes higher, as the cases show.
    SetInt("SquareFoldOptions", c.squareFoldOption);
    SetInt("TrimOutsideEdge", c.trim);
    SetInt("TrimPaperUnits", c.units);
    // Both widths are set, and the unit not chosen holds a value that would give a different width
    // (500 mm or 9 in), so reading the wrong unit would show in the result.
    SetFloat("TrimLength", c.millimetres);
    SetFloat("TrimLengthInches", c.inches);
    EXPECT_EQ(std::string("finishings-col{ booklet-making{ "
                          "booklet-fold-type=short-edge-n-sheet-convex ") +
                  c.members + " } }",
              Derived())
        << c.what;
    // Deriving stores the booklet maker as form 2, even for the bi-fold with trim and no booklet
    // finishing.
    EXPECT_EQ(2, IntValue("FinishingNone")) << c.what;
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(FinishingTicketTest, ANegativeTrimWidthIsNotWritten) {
  // Only a host that skips the range check stores this; the trimmer is not asked to cut it.
  ticket_testing::LoadEditedDescription(
      {{"TrimLength", "<feature name=\"TrimLength\" type=\"float\" default=\"-3\"/>"}});
  SetInt("BookletFinishing", 2);
  SetInt("TrimOutsideEdge", 1);
  // The width is left out but the rest of booklet-making is still written, and exactly one level-2
  // line is logged.
  EXPECT_EQ(
      "finishings-col{ booklet-making{ booklet-fold-type=short-edge-n-sheet-convex "
      "booklet-staple-type=standard } }",
      Derived());
  EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                              "FinishingDefaultPTKTCallback() - Trim length is "
                                              "not a width the trimmer can cut")},
            Log());
}

TEST_F(FinishingTicketTest, NoFinishingOrTheProfileInFocus) {
  // With nothing chosen and no profile, the callback writes value=3 and the stored form is 0.
  EXPECT_EQ("finishings{ value=3 }", Derived());
  EXPECT_EQ(0, IntValue("FinishingNone"));

  DynamicFeatureGroup* profiles = FetchDynamicFeatureGroup("InstOptDFAProfileGroup");
  ASSERT_NE(nullptr, profiles);
  // Two profile records are added; record 1, the second, is put in focus below, so its name is the
  // one written as the finishing template.
  for (const char* name : {"Perfect Bind", "Ring Bind"}) {
    AttributeMap record;
    record["InstOptDFAProfileName"] = name;
    ASSERT_TRUE(profiles->AddRecord(record));
  }
  ASSERT_TRUE(SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", 1));
  // With form 0 and a named profile in focus, a finishings-col carrying only finishing-template
  // takes the place of value=3.
  EXPECT_EQ("finishings-col{ finishing-template=Ring Bind }", Derived());
  EXPECT_TRUE(Log().empty());

  // The device's list was refreshed under the choice and the record in focus names no profile:
  // no finishing, rather than the name the profile field held last.
  profiles->RemoveAllRecords();
  AttributeMap unnamed;
  unnamed["InstOptDFAProfileName"] = "";
  ASSERT_TRUE(profiles->AddRecord(unnamed));
  ASSERT_TRUE(SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", 0));
  // The unnamed profile falls back to value=3 and logs one level-2 line.
  EXPECT_EQ("finishings{ value=3 }", Derived());
  EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                              "FinishingDefaultPTKTCallback() - OrmelK210 - "
                                              "Cannot get feature value for custom finishing")},
            Log());

  // A chosen finishing goes before the profile.
  ASSERT_TRUE(SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", 0));
  SetInt("CoilPunch", 2);
  // CoilPunch option 2 writes enum 256 even though a profile record is in focus.
  EXPECT_EQ("finishings{ value=256 }", Derived());
}

TEST_F(FinishingTicketTest, AFailedStepIsLoggedAndEndsTheCallback) {
  struct Case {
    int mode;
    const char* refused;
    const char* outline;
    const char* message;
  };
  const Case cases[] = {
      {1, "finishings", "", "Cannot create command for no finishing"},
      {1, "value", "finishings{ }", "Cannot create staple command"},
      {2, "finishings-col", "", "Cannot create command for finishings-col"},
      {2, "booklet-making", "finishings-col{ }", "Cannot create command for booklet-making"},
      {2, "booklet-staple-type",
       "finishings-col{ booklet-making{ booklet-fold-type=short-edge-n-sheet-convex } }",
       "Cannot create BookletFinishing command"},
      {0, "finishings", "", "OrmelK210 - Cannot create command for no finishing print"},
      {0, "value", "finishings{ }", "OrmelK210 - Cannot create  child command for finishing"},
  };
  SetInt("SingleStaple", 1);
  SetInt("BookletFinishing", 2);
  // Deriving once with both a staple and a booklet lets form 1 reach the staple's enums and form 2
  // the booklet's staple type; the loop then overrides the form for each case.
  DeriveFinishingOverlays();
  for (const Case& c : cases) {
    SetInt("FinishingNone", c.mode);
    // Each refusal ends the callback: the outline keeps only what was written before the refused
    // attribute, and exactly one level-2 line names the step.
    EXPECT_EQ(c.outline, Written(FinishingDefaultPTKTCallback, c.refused)) << c.refused;
    EXPECT_EQ(
        std::vector<std::string>{LogEntry(
            2, "ProductPlugin", std::string("FinishingDefaultPTKTCallback() - ") + c.message)},
        Log())
        << c.refused;
  }
  // A form that is not one of the three writes nothing.
  ticket_testing::LoadEditedDescription(
      {{"FinishingNone", "<feature name=\"FinishingNone\" type=\"int\" default=\"5\"/>"}});
  // Form 5 writes nothing and logs nothing.
  EXPECT_EQ("", Written(FinishingDefaultPTKTCallback));
  EXPECT_TRUE(Log().empty());
}

}  // namespace
