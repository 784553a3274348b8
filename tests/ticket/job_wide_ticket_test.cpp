// Offset, image and tab shifts, separator sheets and colour in the ticket: the tab shift
// arithmetic and the attributes each callback writes for its settings.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"
#include "ticket/finishing_values.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::FailingBuilder;
using ticket_testing::Outline;
using ticket_testing::SetInt;

using Callback = void (*)(void*, JobTicketBuilder*, void*);

// Runs one callback on a fresh FailingBuilder that refuses the named attribute, then returns the
// outline of what the callback wrote, so each call starts from an empty ticket.
std::string Written(Callback callback, const std::string& refused = "") {
  FailingBuilder builder(refused);
  callback(nullptr, &builder, nullptr);
  return Outline(builder.writer().Text("", ""));
}

// Being a fatal assertion inside a void helper, a failed set returns only from this helper and the
// test goes on, with the feature's name in the failure message.
void SetFloat(const std::string& feature, float value) {
  ASSERT_TRUE(SetFeatureFloatValue(feature, "CurrentFloatValue", value)) << feature;
}

// Shift 0 gives 0, and shifts 1 and 2 give 1270 whatever the margin or units. Shift 3 uses the
// custom margin: inches are capped at 0.59 and multiplied by 2540 (0.1 gives 254), while
// millimetres are multiplied by 100 with no cap (12.34 gives 1234). A NaN margin or a shift
// outside 0 to 3 gives no value.
TEST(TabShiftTest, StandardAndCustomShiftsInHundredths) {
  struct Case {
    int shift;
    bool millimetres;
    float margin;
    std::optional<int> hundredths;
  };
  const Case cases[] = {
      {0, false, 0.3f, 0},
      {1, false, 0.3f, 1270},
      {2, true, 0.3f, 1270},
      {3, false, 0.5f, 1270},
      {3, false, 0.59f, 1498},  // 1498.6 truncated
      {3, false, 0.6f, 1498},   // capped at 0.59 inch
      {3, false, 3.0f, 1498},
      {3, false, 0.1f, 254},
      {3, true, 20.0f, 2000},  // no ceiling in millimetres
      {3, true, 12.34f, 1234},
      {3, false, std::numeric_limits<float>::quiet_NaN(), std::nullopt},
      {4, false, 0.5f, std::nullopt},
      {-1, false, 0.5f, std::nullopt},
  };
  // The message names shift, margin and units, because several cases share a shift.
  for (const Case& c : cases)
    EXPECT_EQ(c.hundredths, plugin::TabShiftHundredths(c.shift, c.millimetres, c.margin))
        << c.shift << " " << c.margin << (c.millimetres ? " mm" : " in");
}

// The keyword's index is the CMYKSourceColor value; values 5 and -1 have none.
TEST(CmykSourceKeywordTest, FiveStandardsAndNothingElse) {
  const char* const keywords[] = {"iso-coated", "iso-uncoated", "swop", "euroscale", "japan-color"};
  for (int value = 0; value < 5; ++value)
    EXPECT_STREQ(keywords[value], plugin::CmykSourceKeyword(value)) << value;
  EXPECT_EQ(nullptr, plugin::CmykSourceKeyword(5));
  EXPECT_EQ(nullptr, plugin::CmykSourceKeyword(-1));
}

using JobWideTicketTest = PluginTest;

// Value 3 writes both offset values in one job-offset, and every case writes pages-per-subset,
// even offset 0.
TEST_F(JobWideTicketTest, OffsetWritesItsKeywordsAndAlwaysThePagesPerSubset) {
  struct Case {
    int offset;
    int subset;
    const char* outline;
  };
  const Case cases[] = {
      {0, 1, "job-offset{ value=none } pages-per-subset{ value=1 }"},
      {1, 5, "job-offset{ value=offset-set } pages-per-subset{ value=5 }"},
      {2, 7, "job-offset{ value=offset-subset } pages-per-subset{ value=7 }"},
      {3, 10, "job-offset{ value=offset-set value=offset-subset } pages-per-subset{ value=10 }"},
  };
  for (const Case& c : cases) {
    SetInt("JobOffset", c.offset);
    SetInt("SubsetValue", c.subset);
    EXPECT_EQ(c.outline, Written(OffsetPTKTCallback)) << c.offset;
  }
  // No case with accepted attributes writes to the log.
  EXPECT_TRUE(Log().empty());
  // A refused offset value leaves job-offset empty and goes on.
  EXPECT_EQ("job-offset{ } pages-per-subset{ value=10 }", Written(OffsetPTKTCallback, "value"));
  // Offset 3 is still set, so both values are refused, yet only one entry is logged.
  EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                              "OffsetPTKTCallback() - Cannot create job-offset "
                                              "command")},
            Log());
}

// ImageShiftOptions 0 writes nothing even for a two-sided job. The "!=" form in the outline marks
// must-honour attributes, as opposed to "=" in ColourAttributes.
TEST_F(JobWideTicketTest, ImageShiftWritesSideTwoOnlyForTwoSidedJobs) {
  SetInt("Side1XDim", 150);
  SetInt("Side1YDim", -200);
  SetInt("Side2XDim", 300);
  SetInt("Side2YDim", 0);
  struct Case {
    int options;
    int duplex;
    const char* outline;
  };
  const Case cases[] = {
      {0, 1, ""},
      {1, 0, "x-side1-image-shift!=150 y-side1-image-shift!=-200"},
      {1, 2,
       "x-side1-image-shift!=150 y-side1-image-shift!=-200 x-side2-image-shift!=300 "
       "y-side2-image-shift!=0"},
  };
  for (const Case& c : cases) {
    SetInt("ImageShiftOptions", c.options);
    SetInt("Duplex", c.duplex);
    EXPECT_EQ(c.outline, Written(ImageShiftPTKTCallback)) << c.options << " " << c.duplex;
  }
  // With side two also due, refusing y-side1 ends the callback: nothing after it is written,
  // unlike the CMYK callback, which goes on.
  EXPECT_EQ("x-side1-image-shift!=150", Written(ImageShiftPTKTCallback, "y-side1-image-shift"));
  EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                              "ImageShiftPTKTCallback() - Cannot create "
                                              "y-side1-image-shift command")},
            Log());
}

// Both tab callbacks run, in the description's order, as they do for a ticket.
std::string TabShifts() {
  // One builder takes both callbacks, so the outline shows whether the pair writes the shift once
  // or twice.
  FailingBuilder builder("");
  TabShiftPTKTCallback(nullptr, &builder, nullptr);
  ExceptionsTabShiftPTKTCallback(nullptr, &builder, nullptr);
  return Outline(builder.writer().Text("", ""));
}

// The exceptions shift alone is written when the job's is 0. When both are on, only the job's
// value appears, here 254 from 0.1 inch rather than 2000 from 20 mm.
TEST_F(JobWideTicketTest, TabShiftIsWrittenOnceAndNotWhenOff) {
  struct Case {
    int job, jobUnits;
    float jobMargin;
    int exceptions, exceptionUnits;
    float exceptionMargin;
    const char* outline;
  };
  const Case cases[] = {
      {0, 0, 0.5f, 0, 0, 0.5f, ""},
      {1, 0, 0.5f, 0, 0, 0.5f, "pre-cut-tabs-image-shift!=1270"},
      {2, 0, 0.5f, 0, 0, 0.5f, "pre-cut-tabs-image-shift!=1270"},
      {3, 0, 0.6f, 0, 0, 0.5f, "pre-cut-tabs-image-shift!=1498"},
      {3, 1, 20.0f, 0, 0, 0.5f, "pre-cut-tabs-image-shift!=2000"},
      {0, 0, 0.5f, 3, 1, 20.0f, "pre-cut-tabs-image-shift!=2000"},
      // Both on: the job's shift, once.
      {3, 0, 0.1f, 3, 1, 20.0f, "pre-cut-tabs-image-shift!=254"},
  };
  for (const Case& c : cases) {
    SetInt("TabMarginShift", c.job);
    SetInt("TabMarginUnits", c.jobUnits);
    SetFloat("CustomTabMargin", c.jobMargin);
    SetInt("ExceptionsTabMarginShift", c.exceptions);
    SetInt("ExceptionsTabMarginUnits", c.exceptionUnits);
    SetFloat("ExceptionsCustomTabMargin", c.exceptionMargin);
    EXPECT_EQ(c.outline, TabShifts()) << c.job << " " << c.exceptions;
  }
  EXPECT_TRUE(Log().empty());
}

// The edited feature has only a default of 4 and no options, so the callback meets a value outside
// 0 to 3 and writes nothing.
TEST_F(JobWideTicketTest, ATabShiftOutsideItsOptionsWritesNothingAndLogs) {
  ticket_testing::LoadEditedDescription(
      {{"TabMarginShift", "<feature name=\"TabMarginShift\" type=\"int\" default=\"4\"/>"}});
  EXPECT_EQ("", Written(TabShiftPTKTCallback));
  EXPECT_EQ(
      std::vector<std::string>{LogEntry(
          2, "ProductPlugin", "TabShiftPTKTCallback() - K88 - Invalid TabMarginShift value 4")},
      Log());
}

// Type 1 names the inserter as its media and ignores the tray (7 here). Types 2 and 4 name the
// tray in a media-col, where tray 0 is written as automatic.
TEST_F(JobWideTicketTest, SeparatorsNameTheirTypeAndTray) {
  struct Case {
    int separators;
    int tray;
    const char* outline;
  };
  const Case cases[] = {
      {0, 7, "separator-sheets{ separator-sheets-type=none }"},
      {1, 7, "separator-sheets{ separator-sheets-type=slip-sheets media=post-fuser-inserter }"},
      {2, 2,
       "separator-sheets{ separator-sheets-type=start-sheet media-col{ input-tray=tray-2 "
       "tray-feed=stack } }"},
      {4, 0,
       "separator-sheets{ separator-sheets-type=both-sheets media-col{ input-tray=automatic "
       "tray-feed=stack } }"},
  };
  for (const Case& c : cases) {
    SetInt("SeparatorOptions", c.separators);
    SetInt("SeparatorTray", c.tray);
    EXPECT_EQ(c.outline, Written(SepPTKTCallback)) << c.separators << " " << c.tray;
  }
  EXPECT_TRUE(Log().empty());
  // A refused input-tray leaves media-col empty and still closes both groups; the last case's
  // settings (4, tray 0) are still in force.
  EXPECT_EQ("separator-sheets{ separator-sheets-type=both-sheets media-col{ } }",
            Written(SepPTKTCallback, "input-tray"));
  EXPECT_EQ(std::vector<std::string>{LogEntry(
                2, "ProductPlugin", "SepPTKTCallback() - OrmelCannot create input-tray command")},
            Log());
}

// With sRGBNeutralGrays at its default, the callback writes nothing.
TEST_F(JobWideTicketTest, ColourAttributes) {
  EXPECT_EQ("", Written(sRGBNeutralGraysPTKTCallback));
  SetInt("sRGBNeutralGrays", 1);
  // Not a must-honour attribute.
  EXPECT_EQ("rgb-monochrome-grayline-mapping=black-only", Written(sRGBNeutralGraysPTKTCallback));

  // Value 2 writes swop, the same keyword CmykSourceKeyword(2) gives, to all three
  // undefined-source attributes.
  SetInt("CMYKSourceColor", 2);
  EXPECT_EQ(
      "undefined-source-cmyk-images!=swop undefined-source-cmyk-graphics!=swop "
      "undefined-source-cmyk-text!=swop",
      Written(CMYKPTKTCallback));
  // A refused attribute is logged and the next ones still come.
  EXPECT_EQ("undefined-source-cmyk-graphics!=swop undefined-source-cmyk-text!=swop",
            Written(CMYKPTKTCallback, "undefined-source-cmyk-images"));
  // The refused images attribute is the only logged one, and graphics and text still follow.
  EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                              "CMYKPTKTCallback() - Castra5500 - Cannot create "
                                              "undefined-source-cmyk-images command")},
            Log());

  // Value 5 has no CMYK keyword, so the callback writes nothing and, unlike an invalid tab shift,
  // logs nothing.
  ticket_testing::LoadEditedDescription(
      {{"CMYKSourceColor", "<feature name=\"CMYKSourceColor\" type=\"int\" default=\"5\"/>"}});
  EXPECT_EQ("", Written(CMYKPTKTCallback));
  EXPECT_TRUE(Log().empty());
}

}  // namespace
