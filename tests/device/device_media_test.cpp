// The device's media, the media menu and taking a medium as the job's paper; toner and tray
// level pictures and texts; the consumables list.
#include "device/device_media.h"

#include <gtest/gtest.h>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "device/device_state.h"
#include "device/device_supplies.h"
#include "tests/device/device_test_support.h"

namespace {

using namespace testing_support;

// Size-option indices as stored in sizeIndex and AdvPaperSize; kCustom is the index taken for a
// custom size.
constexpr int kA4 = 13;
constexpr int kLetter = 0;
constexpr int kCustom = 35;

// Builds one tray member with an attribute for each non-null argument. A null argument leaves that
// attribute unreported. Status and level default to "ready" and "50".
BiDiMember Tray(const char* name, const char* size, const char* type, const char* color,
                const char* status = "ready", const char* level = "50") {
  BiDiMember tray;
  const std::pair<const char*, const char*> values[] = {
      {"tray-name", name},    {"media-size-name", size}, {"media-type", type},
      {"media-color", color}, {"tray-status", status},   {"tray-level", level}};
  for (const auto& [attribute, value] : values) {
    if (value) tray[attribute] = value;
  }
  return tray;
}

// Test fixture: DriverMode must be set before Initialize(1), which has to return 1. buffer_ is the
// fake device answer whose groups each test fills.
class DeviceMediaTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
  }
  // Tests fill this fake answer by group name, for example "InputTrays" or "ColorantHousing".
  FakeBiDiDataBuffer buffer_;
};

// Six trays yield three media. Tray 2 repeats tray 1's medium, tray 8 is the inserter, and tray 3
// reports no type, so all three are dropped. The nameless tray and the tray with unknown keywords
// are kept.
TEST_F(DeviceMediaTest, TheMenuListsEachLoadedMediumOnceWithoutTheInserter) {
  buffer_.groups["InputTrays"] = {
      Tray("tray-1", "iso-a4", "stationery", "white"),
      Tray("tray-2", "iso-a4", "stationery", "white"),          // the same medium again
      Tray("tray-8", "na-letter", "stationery", "blue"),        // the inserter
      Tray("tray-3", "na-legal", nullptr, "white"),             // no type
      Tray(nullptr, "na-letter", "stationery-coated", "blue"),  // no name is no reason to skip
      Tray("tray-4", "no-such-size", "labels", "no-such-colour"),
  };
  plugin::LoadDeviceMediaEntries(buffer_);
  const DeviceMediaList& media = plugin::State().deviceMedia;
  // Entries keep the order of their trays: A4 white plain, Letter blue coated, then the unknown
  // size with labels.
  ASSERT_EQ(3u, media.size());
  EXPECT_EQ(kA4, media[0]->sizeIndex);
  EXPECT_EQ("iso-a4", media[0]->sizeKeyword);
  // Dimensions are in hundredths of a millimetre, so A4's 210 x 297 mm becomes 21000 x 29700.
  EXPECT_EQ(21000, media[0]->width);
  EXPECT_EQ(29700, media[0]->height);
  EXPECT_EQ(3, media[1]->typeIndex);
  EXPECT_EQ(1, media[1]->colorIndex);
  // Keywords without an option leave index 0, no text and no keyword.
  EXPECT_EQ(0, media[2]->sizeIndex);
  EXPECT_EQ("", media[2]->sizeKeyword);
  EXPECT_EQ("", media[2]->colorDisplayText);
  EXPECT_EQ(8, media[2]->typeIndex);

  plugin::FillDeviceMediaMenu();
  // Each label is size text, then colour, then type. The third medium has neither size nor colour
  // text, and its expected label is just ", Labels".
  const std::pair<const char*, const char*> labels[] = {
      {"DeviceMedia1", "A4 (210 x 297 mm), White, Plain"},
      {"DeviceMedia2", "Letter (8.5 x 11 in), Blue, Coated"},
      {"DeviceMedia3", ", Labels"},
  };
  for (const auto& [option, label] : labels) {
    EXPECT_EQ(label, OptionProperty("PaperInDeviceMedia", option, "DisplayText"));
    EXPECT_EQ("1", OptionProperty("PaperInDeviceMedia", option, "Visibility")) << option;
    EXPECT_EQ("1", OptionProperty("PaperInDeviceMedia", option, "Sensitivity")) << option;
  }
  // Menu slots past the loaded media are both hidden and insensitive, so a stale slot cannot be
  // picked.
  for (const char* option : {"DeviceMedia4", "DeviceMedia5", "DeviceMedia6"}) {
    EXPECT_EQ("0", OptionProperty("PaperInDeviceMedia", option, "Visibility")) << option;
    EXPECT_EQ("0", OptionProperty("PaperInDeviceMedia", option, "Sensitivity")) << option;
  }
  // Loading media also shows the NotFromDevice choice, the menu itself and the 1stSeparator
  // feature.
  EXPECT_EQ("1", OptionProperty("PaperInDeviceMedia", "NotFromDevice", "Visibility"));
  EXPECT_TRUE(BoolValue("PaperInDeviceMedia", "Visibility"));
  EXPECT_TRUE(BoolValue("1stSeparator", "Visibility"));

  // A later refresh with fewer media hides what it no longer has.
  buffer_.groups["InputTrays"].resize(1);
  plugin::LoadDeviceMediaEntries(buffer_);
  plugin::FillDeviceMediaMenu();
  EXPECT_EQ(1u, media.size());
  EXPECT_EQ("0", OptionProperty("PaperInDeviceMedia", "DeviceMedia2", "Visibility"));
}

TEST_F(DeviceMediaTest, PickingAMediumTakesItsSizeTypeAndColour) {
  // Entries are built directly, without LoadDeviceMediaEntries, so the positions are fixed. They
  // are 0 A4, 1 a 254 x 508 mm custom size, 2 a custom size with zero dimensions, and 3 a null
  // entry.
  auto entry = [](int size, int type, int color, int width, int height) {
    auto medium = std::make_unique<BiDiMediaEntry>();
    medium->sizeIndex = size;
    medium->typeIndex = type;
    medium->colorIndex = color;
    medium->width = width;
    medium->height = height;
    return medium;
  };
  DeviceMediaList& media = plugin::State().deviceMedia;
  media.push_back(entry(kA4, 3, 1, 21000, 29700));
  media.push_back(entry(kCustom, 10, 2, 25400, 50800));
  media.push_back(entry(kCustom, 0, 0, 0, 0));  // a custom size of unknown dimensions
  media.push_back(nullptr);

  // Standard size: the indices, and the size features follow the size table.
  ASSERT_TRUE(SetFeatureIntValue("PaperInDeviceMedia", "CurrentIntValue", 0));
  // The callback reads the picked position from the menu's CurrentIntValue. It copies that entry's
  // size, type and colour indices into the paper features.
  BiDiMediaMenuSelectionCB();
  EXPECT_EQ(kA4, IntValue("AdvPaperSize"));
  EXPECT_EQ(3, IntValue("AdvPaperType"));
  EXPECT_EQ(1, IntValue("AdvPaperColor"));
  EXPECT_EQ(21000, IntValue("MediaSizeXDim"));
  EXPECT_TRUE(plugin::State().showCustomPaperFrame);

  // Custom size: current and original values both, and the custom part stays closed once.
  ASSERT_TRUE(SetFeatureIntValue("PaperInDeviceMedia", "CurrentIntValue", 1));
  BiDiMediaMenuSelectionCB();
  EXPECT_EQ(kCustom, IntValue("AdvPaperSize"));
  EXPECT_EQ(10, IntValue("AdvPaperType"));
  for (const char* property : {"CurrentIntValue", "OriginalIntValue"}) {
    EXPECT_EQ(25400, IntValue("MediaSizeXDim", property)) << property;
    EXPECT_EQ(50800, IntValue("MediaSizeYDim", property)) << property;
  }
  for (const char* property : {"CurrentFloatValue", "OriginalFloatValue"}) {
    const std::pair<const char*, float> sizes[] = {{"PaperWidthInches", 10.0f},
                                                   {"PaperHeightInches", 20.0f},
                                                   {"PaperWidthMM", 254.0f},
                                                   {"PaperHeightMM", 508.0f}};
    for (const auto& [feature, value] : sizes) {
      float stored = 0;
      EXPECT_TRUE(GetFeatureFloatValue(feature, property, stored));
      EXPECT_FLOAT_EQ(value, stored) << feature << "." << property;
    }
  }
  EXPECT_FALSE(plugin::State().showCustomPaperFrame);

  // A custom size without dimensions keeps the user's custom size.
  plugin::State().showCustomPaperFrame = true;
  ASSERT_TRUE(SetFeatureIntValue("PaperInDeviceMedia", "CurrentIntValue", 2));
  BiDiMediaMenuSelectionCB();
  // The type index is still applied, but MediaSizeXDim keeps 25400 from the previous pick.
  EXPECT_EQ(0, IntValue("AdvPaperType"));
  EXPECT_EQ(25400, IntValue("MediaSizeXDim"));
  EXPECT_TRUE(plugin::State().showCustomPaperFrame);

  // Nothing happens for a missing entry, a position outside the list, or while a selection runs.
  for (int position : {3, 4, 6, -1}) {
    ASSERT_TRUE(SetFeatureIntValue("AdvPaperSize", "CurrentIntValue", kLetter));
    // The result is not asserted, so the check below holds whether or not the menu accepts an
    // out-of-range position.
    SetFeatureIntValue("PaperInDeviceMedia", "CurrentIntValue", position);
    BiDiMediaMenuSelectionCB();
    EXPECT_EQ(kLetter, IntValue("AdvPaperSize")) << position;
  }
  ASSERT_TRUE(SetFeatureIntValue("PaperInDeviceMedia", "CurrentIntValue", 0));
  // While this flag is set, the callback changes nothing and leaves the flag set.
  plugin::Device().mediaSelectionRunning = true;
  BiDiMediaMenuSelectionCB();
  EXPECT_EQ(kLetter, IntValue("AdvPaperSize"));
  EXPECT_TRUE(plugin::Device().mediaSelectionRunning);
}

TEST_F(DeviceMediaTest, LevelsMapToPicturesTheWayAtoiReadsThem) {
  // Expected bands: missing or empty gives 0, and 100 gives 6. Then 75 to 99 gives 5, 50 to 74
  // gives 4, 25 to 49 gives 3, and 1 to 24 gives 2. Zero, negatives, values over 100, text and the
  // overlong number all give 1. Leading blanks and a plus sign are read, and trailing text is
  // ignored, as atoi does.
  const std::pair<std::optional<std::string>, int> cases[] = {
      {std::nullopt, 0}, {"", 0},   {"100", 6}, {"99", 5},  {"75", 5},  {" 75abc", 5},
      {"74", 4},         {"50", 4}, {"49", 3},  {"25", 3},  {"24", 2},  {"1", 2},
      {"0", 1},          {"-1", 1}, {"101", 1}, {"abc", 1}, {"+30", 3}, {"99999999999", 1},
  };
  for (const auto& [level, status] : cases)
    EXPECT_EQ(status, plugin::LevelStatus(level)) << level.value_or("(missing)");
}

TEST_F(DeviceMediaTest, TrayStatusWordsFollowLevelAndStatus) {
  struct Case {
    const char* status;  // null: not reported
    const char* level;
    const char* text;
  };
  // Without a usable level, ready and not-low read "OK", empty reads "0% - Empty", not-ready reads
  // "Error", and low with -1 or open alone read "". With a level, a fault status reads "Error".
  // Otherwise 0 and 100 get their words, and any other level is copied as text with "%" appended.
  const Case cases[] = {
      {"not-ready", nullptr, "Error"},
      {"ready", "", "OK"},
      {"not-low", nullptr, "OK"},
      {"low", nullptr, "OK"},
      {"empty", nullptr, "0% - Empty"},
      {"open", nullptr, ""},
      {nullptr, nullptr, ""},
      {"jammed", "-1", "Error"},
      {"open", "50", "Error"},
      {"missing", "0", "Error"},
      {"disabled", "100", "Error"},
      {"stock-mismatch", "7", "Error"},
      {"ready", "-1", "OK"},
      {"empty", "-1", "0% - Empty"},
      {"low", "-1", ""},
      {"ready", "0", "0% - Empty"},
      {"ready", "100", "100% - Full"},
      {"low", "15", "15%"},
      {"ready", " 40x", " 40x%"},
  };
  for (const Case& c : cases) {
    BiDiMember tray;
    if (c.status) tray["tray-status"] = c.status;
    if (c.level) tray["tray-level"] = c.level;
    // Each case replaces the whole tray group with one member, so index 0 always reads this case's
    // tray.
    buffer_.groups["InputTrays"] = {tray};
    std::string text;
    plugin::AppendTrayStatusText(buffer_, 0, text);
    EXPECT_EQ(c.text, text) << (c.status ? c.status : "-") << "/" << (c.level ? c.level : "-");
  }
}

// One installed-tray setting: the feeder and inserter feature values, the lines expected after the
// five standard trays, the visibility of Tray6Status and Tray7Status, and the expected Tray8Status
// picture.
struct TrayTextCase {
  int feeder;    // "InstOptHighCapFeeder"
  int inserter;  // "InstOptPPI"
  std::vector<const char*> lines;
  bool tray6Shown;
  bool tray7Shown;
  int tray8Level;
};

TEST_F(DeviceMediaTest, TonerAndTrayTextsFollowTheInstalledTrays) {
  // Colorants arrive as black, waste, cyan, magenta, unnamed, but the expected text lists cyan,
  // magenta, unnamed, black, waste. A level of -1 reads "Unknown", and the unnamed colorant's line
  // has no leading "-  ".
  buffer_.groups["ColorantHousing"] = {
      {{"colorant", "black"}, {"colorant-type", "toner"}, {"colorant-level", "100"}},
      {{"colorant", "waste"}, {"colorant-type", "waste-toner"}, {"colorant-level", "-1"}},
      {{"colorant", "cyan"}, {"colorant-type", "toner"}, {"colorant-level", "30"}},
      {{"colorant", "magenta"}, {"colorant-type", "toner"}, {"colorant-level", "-1"}},
      {{"colorant-type", "toner"}, {"colorant-level", "0"}},  // no colorant name
  };
  buffer_.groups["InputTrays"] = {
      Tray("tray-1", "iso-a4", "stationery", "white", "ready", "-1"),
      Tray("tray-2", "na-letter", "stationery", nullptr, "jammed", "-1"),
      Tray("tray-3", "iso-a3", "labels", "blue", "ready", "100"),
      Tray("tray-4", "iso-a5", "stationery", "white", "empty", "0"),
      Tray("bypass-tray", "no-such-size", "stationery", "white", "ready", "60"),
      Tray("tray-6", "iso-a4", "stationery", "white", "ready", "80"),
      Tray("tray-7", "iso-a4", "stationery", "white", "ready", "20"),
      Tray("tray-8", "iso-a4", "stationery", "white", "ready", "10"),
  };
  plugin::UpdateTonerAndTrayStatus(buffer_);
  EXPECT_EQ("-  Cyan:  30%\n-  Magenta:  Unknown\n:  0%\n-  Black:  100%\n-  waste:  Unknown",
            TextValue("TonerStatus"));
  // The pictures follow LevelStatus: 30 gives 3, -1 gives 1 and 100 gives 6. Yellow, never
  // reported, also gives 1.
  const std::pair<const char*, int> toners[] = {{"CyanTonerStatus", 3},
                                                {"MagentaTonerStatus", 1},
                                                {"YellowTonerStatus", 1},
                                                {"BlackTonerStatus", 6}};
  for (const auto& [feature, value] : toners) EXPECT_EQ(value, IntValue(feature)) << feature;

  // Lines for trays 1 to 5 appear whatever is installed. A part without text is dropped with its
  // separator, as with tray 2's colour and the bypass tray's unknown size.
  const std::string standard =
      "-  Tray 1:  A4 (210 x 297 mm),  Plain,  White,  OK\n"
      "-  Tray 2:  Letter (8.5 x 11 in),  Plain,  Error\n"
      "-  Tray 3:  A3 (297 x 420 mm),  Labels,  Blue,  100% - Full\n"
      "-  Tray 4:  A5 (148 x 210 mm),  Plain,  White,  0% - Empty\n"
      "-  Tray 5 (Bypass):  Plain,  White,  60%";
  // Feeder 0 adds no lines. Feeder 1 adds tray 6. With the inserter installed, tray 7's line loses
  // its name, and Tray8Status takes tray 8's level of 10 as picture 2. Feeder 3 also shows tray 7
  // and adds the named inserter line.
  const TrayTextCase cases[] = {
      {0, 0, {}, false, false, 0},
      {1,
       0,
       {"-  Tray 6 (High Capacity Feeder):  A4 (210 x 297 mm),  Plain,  White,  80%"},
       true,
       false,
       0},
      {2,
       1,
       {"-  Tray 6 (High Capacity Feeder):  A4 (210 x 297 mm),  Plain,  White,  80%",
        "-  A4 (210 x 297 mm),  Plain,  White,  20%"},  // the inserter takes the next tray
       true,
       false,
       2},
      {3,
       1,
       {"-  Tray 6 (High Capacity Feeder):  A4 (210 x 297 mm),  Plain,  White,  80%",
        "-  A4 (210 x 297 mm),  Plain,  White,  20%",
        "-  Tray 8 (Inserter):  A4 (210 x 297 mm),  Plain,  White,  10%"},
       true,
       true,
       2},
  };
  for (const TrayTextCase& c : cases) {
    ASSERT_TRUE(SetFeatureIntValue("InstOptHighCapFeeder", "CurrentIntValue", c.feeder));
    ASSERT_TRUE(SetFeatureIntValue("InstOptPPI", "CurrentIntValue", c.inserter));
    // Reset before each update, so the expected Tray8Status shows what this update wrote, not a
    // value from the case before.
    ASSERT_TRUE(SetFeatureIntValue("Tray8Status", "CurrentIntValue", 0));
    plugin::UpdateTonerAndTrayStatus(buffer_);
    std::string expected = standard;
    for (const char* line : c.lines) expected += std::string("\n") + line;
    EXPECT_EQ(expected, TextValue("TrayStatus")) << "feeder " << c.feeder;
    EXPECT_EQ(c.tray6Shown, BoolValue("Tray6Status", "Visibility")) << c.feeder;
    EXPECT_EQ(c.tray7Shown, BoolValue("Tray7Status", "Visibility")) << c.feeder;
    EXPECT_EQ(c.inserter == 1, BoolValue("Tray8Status", "Visibility")) << c.feeder;
    EXPECT_EQ(c.tray8Level, IntValue("Tray8Status")) << c.feeder;
  }
  // Checked after the last case. Levels -1, -1, 100, 0, 60, 80 and 20 give pictures 1, 1, 6, 1, 4,
  // 5 and 2.
  const std::pair<const char*, int> trays[] = {
      {"Tray1Status", 1}, {"Tray2Status", 1}, {"Tray3Status", 6}, {"Tray4Status", 1},
      {"Tray5Status", 4}, {"Tray6Status", 5}, {"Tray7Status", 2}};
  for (const auto& [feature, value] : trays) EXPECT_EQ(value, IntValue(feature)) << feature;
}

TEST_F(DeviceMediaTest, ConsumablesListTraysThenToners) {
  // Tray 8 gets the inserter name, and tray 9 reports only a status, so its row has an empty name
  // and description.
  buffer_.groups["InputTrays"] = {
      Tray("tray-1", "iso-a4", "stationery", "white", "ready", "-1"),
      Tray("tray-8", "na-letter", "stationery", nullptr, "low", nullptr),
      Tray("tray-9", nullptr, nullptr, nullptr, "jammed", "20"),
  };
  buffer_.groups["ColorantHousing"] = {
      {{"colorant", "cyan"}, {"colorant-type", "toner"}, {"colorant-level", "-1"}},
      {{"colorant", "black"}, {"colorant-type", "toner"}, {"colorant-level", "45"}},
      {{"colorant", "not listed"}, {"colorant-level", "45"}},  // no type ends the list
      {{"colorant", "yellow"}, {"colorant-type", "toner"}, {"colorant-level", "45"}},
  };
  plugin::LoadConsumableList(buffer_);
  // Each row holds a name, an empty second column, a status text and a description. Toner rows use
  // the colorant type as name and the colorant as description. Yellow comes after the untyped
  // member and never appears.
  const std::vector<std::vector<std::string>> expected = {
      {"Tray 1", "", "OK", "A4 (210 x 297 mm),  Plain,  White"},
      {"Tray 8 (Inserter)", "", "OK", "Letter (8.5 x 11 in),  Plain,  "},
      {"", "", "Error", ""},
      {"toner", "", "Unknown", "cyan"},
      {"toner", "", "45%", "black"},
  };
  EXPECT_EQ(expected, Records("BiDiConsumableDataGroup"));
  // A second load replaces the rows.
  plugin::LoadConsumableList(buffer_);
  // The row count stays at five after a second load.
  EXPECT_EQ(expected.size(), Records("BiDiConsumableDataGroup").size());
}

}  // namespace
