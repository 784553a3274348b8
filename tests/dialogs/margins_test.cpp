// The text margins' unit switch: the four margins converted into the unit chosen, only when it
// differs from the unit of the last switch, and the text dialog's Cancel switching back.
#include <array>
#include <string>

#include "core/entry_points.h"
#include "host/host.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::PluginTest;
using ticket_testing::SetInt;

constexpr const char* kSides[] = {"Top", "Bottom", "Left", "Right"};

class MarginsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
    Log();
  }

  static void SetAll(const char* unit, std::array<float, 4> values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      ASSERT_TRUE(SetFeatureFloatValue(std::string(kSides[k]) + "Margin" + unit,
                                       "CurrentFloatValue", values[k]))
          << kSides[k] << unit;
    }
  }
  static std::array<float, 4> All(const char* unit) {
    std::array<float, 4> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
      EXPECT_TRUE(GetFeatureFloatValue(std::string(kSides[k]) + "Margin" + unit,
                                       "CurrentFloatValue", values[k]));
    }
    return values;
  }
};

TEST_F(MarginsTest, TheMarginsFollowTheUnitBothWays) {
  // The first switch converts even with the default unit: inches from the centimetres.
  SetAll("CM", {2.54f, 1.27f, 5.08f, 0.0f});
  SetAll("Inches", {3.0f, 3.0f, 3.0f, 3.0f});
  UpdateMargins();
  EXPECT_EQ((std::array<float, 4>{2.54f / 2.54f, 1.27f / 2.54f, 5.08f / 2.54f, 0.0f}),
            All("Inches"));

  // The same unit again converts nothing.
  SetAll("CM", {1.0f, 1.0f, 1.0f, 1.0f});
  UpdateMargins();
  EXPECT_EQ(1.0f, All("Inches")[0]);

  // Centimetres from the inches, and back.
  SetAll("Inches", {0.5f, 1.0f, 0.25f, 5.0f});
  SetInt("MarginUnits", 1);
  UpdateMargins();
  EXPECT_EQ((std::array<float, 4>{0.5f * 2.54f, 2.54f, 0.25f * 2.54f, 5.0f * 2.54f}), All("CM"));
  EXPECT_EQ((std::array<float, 4>{0.5f, 1.0f, 0.25f, 5.0f}), All("Inches"));
  SetAll("CM", {12.7f, 0.0f, 3.81f, 2.54f});
  SetInt("MarginUnits", 0);
  UpdateMargins();
  EXPECT_EQ((std::array<float, 4>{12.7f / 2.54f, 0.0f, 3.81f / 2.54f, 1.0f}), All("Inches"));
  EXPECT_TRUE(Log().empty());
}

TEST_F(MarginsTest, ChangingTheUnitConvertsAndTheTextDialogsCancelConvertsBack) {
  std::string error;
  SetAll("Inches", {1.0f, 1.0f, 1.0f, 2.0f});
  ASSERT_TRUE(host::ChangeFeature("MarginUnits", "CurrentIntValue", "1", true, error)) << error;
  EXPECT_EQ((std::array<float, 4>{2.54f, 2.54f, 2.54f, 5.08f}), All("CM"));

  // Opened in centimetres, switched to inches and a margin typed; Cancel puts back the unit
  // and both margins and switches to the unit put back.
  InvokeTextOptionsDialog();
  ASSERT_TRUE(host::ChangeFeature("MarginUnits", "CurrentIntValue", "0", true, error)) << error;
  ASSERT_TRUE(host::ChangeFeature("TopMarginInches", "CurrentFloatValue", "4", true, error));
  TextOptionsDialogCancel();
  EXPECT_EQ(1, IntValue("MarginUnits"));
  EXPECT_EQ((std::array<float, 4>{2.54f, 2.54f, 2.54f, 5.08f}), All("CM"));
  EXPECT_EQ((std::array<float, 4>{1.0f, 1.0f, 1.0f, 2.0f}), All("Inches"));
  // The switch ran: a later change to inches converts again.
  SetAll("CM", {5.08f, 2.54f, 2.54f, 2.54f});
  ASSERT_TRUE(host::ChangeFeature("MarginUnits", "CurrentIntValue", "0", true, error)) << error;
  EXPECT_EQ(2.0f, All("Inches")[0]);
}

}  // namespace
