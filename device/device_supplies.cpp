// Toner and trays: level pictures, the status texts of the main window and the consumables
// list, from the device's "InputTrays" and "ColorantHousing" groups. Missing data never fails:
// a missing tray or toner ends its list and a missing attribute leaves its part out.
#include "device/device_supplies.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <span>
#include <string_view>

#include "core/feature_values.h"
#include "core/plugin_state.h"
#include "device/device_media.h"
#include "host/api/bidi.h"

namespace plugin {
namespace {

constexpr const char* kTrays = "InputTrays";
constexpr const char* kToners = "ColorantHousing";
constexpr const char* kInserterTray = "tray-8";
// The device's text for an unknown level. The toner text compares it as a string, while the tray
// text goes by its parsed value -1.
constexpr const char* kUnknownLevel = "-1";

// Level pictures by percentage; anything outside the rows (0, negative, above 100) is 1.
struct LevelRow {
  long low;
  long high;
  int status;
};
// Bounds are inclusive: "80" falls in 75-99 and gives 5, "12" gives 2, and "100" gives 6.
constexpr LevelRow kLevelRows[] = {
    {100, 100, 6}, {75, 99, 5}, {50, 74, 4}, {25, 49, 3}, {1, 24, 2},
};
// 0 is for a missing or empty level text, kept apart from 1, which is for a text whose number lies
// outside every row.
constexpr int kNoLevel = 0;
constexpr int kOtherLevel = 1;

// Status words of a tray, by its "tray-status".
struct StatusWord {
  std::string_view status;
  const char* text;  // translation key
};
// ... when the tray reports no level.
constexpr StatusWord kWordsWithoutLevel[] = {
    {"not-ready", "Error"}, {"ready", "OK"},         {"not-low", "OK"},
    {"low", "OK"},          {"empty", "0% - Empty"},
};
// ... when its level is unknown ("-1").
constexpr StatusWord kWordsForUnknownLevel[] = {{"empty", "0% - Empty"}, {"ready", "OK"}};
// Statuses that make any level an error.
constexpr std::string_view kFaultStatuses[] = {"open", "missing", "disabled", "jammed",
                                               "stock-mismatch"};

// A level picture feature and the member it reads.
struct LevelFeature {
  const char* feature;
  int index;
};
// The index is the "ColorantHousing" member: black reads housing 0 and cyan housing 2. Housing 1
// has no level picture and shows only in the toner text and the consumables list.
constexpr LevelFeature kTonerLevels[] = {{"CyanTonerStatus", 2},
                                         {"MagentaTonerStatus", 3},
                                         {"YellowTonerStatus", 4},
                                         {"BlackTonerStatus", 0}};
// Housings in the order of the toner text: cyan, magenta, yellow, black, then the fifth.
constexpr int kTonerLineOrder[] = {2, 3, 4, 0, 1};
// Indexed by device tray: 0-4 are the standard trays and 5-6 the feeder's. "Tray8Status" is
// written by name, and only for the inserter.
constexpr const char* kTrayLevelFeatures[] = {"Tray1Status", "Tray2Status", "Tray3Status",
                                              "Tray4Status", "Tray5Status", "Tray6Status",
                                              "Tray7Status", "Tray8Status"};
constexpr int kStandardTrays = 5;

// "InstOptHighCapFeeder": how many feeder trays follow the standard ones.
int FeederTrays(int feeder) {
  // Values 1 and 2 both mean one tray and 3 means two; 0 and any other value add none.
  switch (feeder) {
    case 1:
    case 2: return 1;
    case 3: return 2;
    default: return 0;
  }
}

std::optional<std::string> Value(const BiDiDataBuffer& buffer, const char* group, int index,
                                 const char* attribute) {
  UnicodeString value;
  if (!buffer.GetIndexed(value, group, index, attribute)) return std::nullopt;
  return value.str();
}

// The first row with the status wins. An unlisted status gives nullptr, which AppendTranslation
// turns into adding nothing.
const char* WordFor(std::span<const StatusWord> words, std::string_view status) {
  for (const StatusWord& word : words) {
    if (word.status == status) return word.text;
  }
  return nullptr;
}

void AppendTranslation(std::string& text, const char* key) {
  if (key) text += Translate(key).str();
}

// The display text of a tray's paper part, when the device keyword has an option.
std::optional<std::string> PartText(const BiDiDataBuffer& buffer, int tray, const char* attribute,
                                    const char* feature) {
  // Empty when the tray lacks the attribute or when no option of the feature has the keyword as
  // its "OTIFCommand".
  const std::optional<std::string> keyword = Value(buffer, kTrays, tray, attribute);
  if (!keyword) return std::nullopt;
  const DeviceKeywordMatch match = MatchDeviceKeyword(feature, *keyword);
  if (!match.found) return std::nullopt;
  return match.displayText;
}

// The inserter's name is translated directly, before any lookup. Other trays have a name only when
// "AdvPaperTray" has an option for them.
std::optional<std::string> TrayDisplayName(const std::string& name) {
  if (name == kInserterTray) return Translate("Tray 8 (Inserter)").str();
  const DeviceKeywordMatch match = MatchDeviceKeyword("AdvPaperTray", name);
  if (!match.found) return std::nullopt;
  return match.displayText;
}

// A missing attribute reaches LevelStatus as an empty optional and so sets 0.
void SetLevelStatus(const char* feature, const BiDiDataBuffer& buffer, const char* group, int index,
                    const char* attribute) {
  SetFeatureIntValue(feature, "CurrentIntValue",
                     LevelStatus(Value(buffer, group, index, attribute)));
}

// Only the exact text "-1" counts as unknown; "42" becomes "42%".
std::string TonerLevelText(const std::string& level) {
  return level == kUnknownLevel ? Translate("Unknown").str() : level + "%";
}

}  // namespace

// Parses like a base-10 strtol that clamps at INT_MAX: it skips leading blanks, reads an optional
// sign, then reads digits up to the first other character. " -1" gives -1, "75%" gives 75, and
// text without digits gives 0.
long DeviceLevelNumber(const std::string& level) {
  std::size_t i = 0;
  while (i < level.size() && std::isspace(static_cast<unsigned char>(level[i]))) ++i;
  bool negative = false;
  if (i < level.size() && (level[i] == '+' || level[i] == '-')) negative = level[i++] == '-';
  long value = 0;
  for (; i < level.size() && std::isdigit(static_cast<unsigned char>(level[i])); ++i) {
    // Far beyond any level: held there rather than overflowing.
    value = std::min<long>(value * 10 + (level[i] - '0'), INT_MAX);
  }
  return negative ? -value : value;
}

// A non-empty text without digits parses to 0, which no row covers, so it gives 1, not 0.
int LevelStatus(const std::optional<std::string>& level) {
  if (!level || level->empty()) return kNoLevel;
  const long value = DeviceLevelNumber(*level);
  for (const LevelRow& row : kLevelRows) {
    if (value >= row.low && value <= row.high) return row.status;
  }
  return kOtherLevel;
}

// The checks run in order. With no level, only the status word counts. A fault status beats any
// level, so "jammed" at "50" gives "Error". Otherwise the parsed level picks the text, and a
// status that no table lists adds nothing.
void AppendTrayStatusText(const BiDiDataBuffer& buffer, int index, std::string& text) {
  const std::string status = Value(buffer, kTrays, index, "tray-status").value_or("");
  const std::string level = Value(buffer, kTrays, index, "tray-level").value_or("");
  if (level.empty()) {
    AppendTranslation(text, WordFor(kWordsWithoutLevel, status));
    return;
  }
  if (std::find(std::begin(kFaultStatuses), std::end(kFaultStatuses), status) !=
      std::end(kFaultStatuses)) {
    AppendTranslation(text, "Error");
    return;
  }
  switch (DeviceLevelNumber(level)) {
    case 0: AppendTranslation(text, "0% - Empty"); break;
    case 100: AppendTranslation(text, "100% - Full"); break;
    // An unknown level with a status other than "empty" or "ready" adds nothing.
    case -1: AppendTranslation(text, WordFor(kWordsForUnknownLevel, status)); break;
    // The level text itself is appended, not the parsed number, so " 37" keeps its blank.
    default: text += level + "%"; break;
  }
}

void AppendColorantLine(const BiDiDataBuffer& buffer, int index, std::string& text) {
  // The separator comes before every line but the first, even when both attributes are missing and
  // the line stays empty.
  if (!text.empty()) text += "\n";
  if (const auto colorant = Value(buffer, kToners, index, "colorant"))
    text += "-  " + Translate(*colorant).str();
  if (const auto level = Value(buffer, kToners, index, "colorant-level"))
    text += ":  " + TonerLevelText(*level);
}

// Each known paper part is followed by ",  " and then by the status text, so a tray whose status
// adds nothing ends its line with that separator.
void AppendTrayLine(const BiDiDataBuffer& buffer, int index, std::string& text) {
  if (!text.empty()) text += "\n";
  text += "-  ";
  if (const auto name = Value(buffer, kTrays, index, "tray-name")) {
    if (const auto display = TrayDisplayName(*name)) text += *display + ":  ";
  }
  for (const auto& [attribute, feature] :
       {std::pair{"media-size-name", "AdvPaperSize"}, std::pair{"media-type", "AdvPaperType"},
        std::pair{"media-color", "AdvPaperColor"}}) {
    if (const auto part = PartText(buffer, index, attribute, feature)) text += *part + ",  ";
  }
  AppendTrayStatusText(buffer, index, text);
}

void UpdateTonerAndTrayStatus(const BiDiDataBuffer& buffer) {
  for (const LevelFeature& toner : kTonerLevels)
    SetLevelStatus(toner.feature, buffer, kToners, toner.index, "colorant-level");
  std::string toners;
  // All five housings get a line, so a housing that is missing after the first line leaves an
  // empty line.
  for (int housing : kTonerLineOrder) AppendColorantLine(buffer, housing, toners);
  SetFeatureTextValue("TonerStatus", "CurrentTextValue", toners);

  // Trays 1-5, then the feeder's one or two trays, then the inserter when one is installed;
  // their device indices follow one another.
  const int feederTrays = FeederTrays(CurrentInt("InstOptHighCapFeeder", 0));
  const bool inserter = CurrentInt("InstOptPPI", 0) == 1;
  std::string trays;
  int next = 0;
  // Example: "InstOptHighCapFeeder" 3 gives two feeder trays, so indices 0-6 fill Tray1Status to
  // Tray7Status and the inserter is read at index 7. With 1, the inserter is read at index 6 but
  // still fills Tray8Status.
  for (; next < kStandardTrays + feederTrays; ++next) {
    SetLevelStatus(kTrayLevelFeatures[next], buffer, kTrays, next, "tray-level");
    AppendTrayLine(buffer, next, trays);
  }
  // Only the two feeder pictures are hidden or shown here; the five standard ones keep their
  // visibility.
  for (int feeder = 0; feeder < 2; ++feeder) {
    SetFeatureBoolValue(kTrayLevelFeatures[kStandardTrays + feeder], "Visibility",
                        feeder < feederTrays);
  }
  if (inserter) {
    SetLevelStatus("Tray8Status", buffer, kTrays, next, "tray-level");
    AppendTrayLine(buffer, next, trays);
  }
  SetFeatureBoolValue("Tray8Status", "Visibility", inserter);
  SetFeatureTextValue("TrayStatus", "CurrentTextValue", trays);
}

// Unlike the tray text, this walks every tray until one has no name, whatever options are
// installed. It then walks every housing until one has no "colorant-type".
void LoadConsumableList(const BiDiDataBuffer& buffer) {
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("BiDiConsumableDataGroup");
  if (!group) return;
  // Emptied first, so a refresh that finds fewer trays or housings leaves no old rows.
  group->RemoveAllRecords();
  for (int tray = 0;; ++tray) {
    const std::optional<std::string> name = Value(buffer, kTrays, tray, "tray-name");
    if (!name) break;
    std::string level;
    AppendTrayStatusText(buffer, tray, level);
    // Each part is followed by its separator, so a missing colour leaves the last one.
    std::string media;
    if (const auto size = PartText(buffer, tray, "media-size-name", "AdvPaperSize"))
      media += *size + ",  ";
    if (const auto type = PartText(buffer, tray, "media-type", "AdvPaperType"))
      media += *type + ",  ";
    if (const auto color = PartText(buffer, tray, "media-color", "AdvPaperColor")) media += *color;
    AttributeMap record;
    record["BiDiConsumableName"] = TrayDisplayName(*name).value_or("");
    record["BiDiConsumableImagePath"] = "";
    record["BiDiConsumableLevel"] = level;
    record["BiDiConsumableStatusText"] = media;
    group->AddRecord(record);
  }
  for (int housing = 0;; ++housing) {
    const std::optional<std::string> type = Value(buffer, kToners, housing, "colorant-type");
    if (!type) break;
    const auto level = Value(buffer, kToners, housing, "colorant-level");
    AttributeMap record;
    record["BiDiConsumableName"] = *type;
    record["BiDiConsumableImagePath"] = "";
    record["BiDiConsumableLevel"] = level ? TonerLevelText(*level) : "";
    // The colorant keyword goes in untranslated here, unlike in the toner text.
    record["BiDiConsumableStatusText"] = Value(buffer, kToners, housing, "colorant").value_or("");
    group->AddRecord(record);
  }
}

}  // namespace plugin
