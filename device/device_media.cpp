// The media loaded in the device: one entry per distinct size, colour and type of its trays,
// the menu that offers them, and taking a chosen one as the job's paper.
#include "device/device_media.h"

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_state.h"
#include "device/device_state.h"
#include "host/api/bidi.h"

namespace plugin {
namespace {

constexpr const char* kTrays = "InputTrays";
constexpr const char* kInserterTray = "tray-8";  // never offered as the job's paper
constexpr int kDeviceMediaSlots = 6;             // options 0-5 of "PaperInDeviceMedia"
constexpr int kCustomSize = 35;                  // "AdvPaperSize" index of the custom size
constexpr const char* kMediaFamily = "Morrow-Media";

std::optional<std::string> TrayValue(const BiDiDataBuffer& buffer, int tray,
                                     const char* attribute) {
  UnicodeString value;
  if (!buffer.GetIndexed(value, kTrays, tray, attribute)) return std::nullopt;
  return value.str();
}

// One part (size, type or colour) of an entry: the device keyword is kept only when the
// feature has an option for it.
void FillPart(const char* feature, const std::string& keyword, std::string& keptKeyword,
              std::string& displayText, int32_t& index) {
  const DeviceKeywordMatch match = MatchDeviceKeyword(feature, keyword);
  if (!match.found) return;
  keptKeyword = keyword;
  displayText = match.displayText;
  index = match.index;
}

// The size in hundredths of a millimetre, when the size table knows the keyword; a custom size
// has no dimensions in the tray data and stays 0 by 0.
void FillDimensions(BiDiMediaEntry& entry) {
  AbstractMediaLookup* lookup = State().mediaLookup.get();
  int width = 0;
  int height = 0;
  if (lookup && !entry.sizeKeyword.empty() &&
      lookup->DimensionsForSizeName(kMediaFamily, entry.sizeKeyword, width, height)) {
    entry.width = width;
    entry.height = height;
  }
}

bool Listed(const DeviceMediaList& media, const std::string& size, const std::string& color,
            const std::string& type) {
  for (const auto& entry : media) {
    if (entry && entry->sizeKeyword == size && entry->colorKeyword == color &&
        entry->typeKeyword == type)
      return true;
  }
  return false;
}

std::string MenuLabel(const BiDiMediaEntry& entry) {
  std::string label = entry.sizeDisplayText;
  if (!entry.colorDisplayText.empty()) label += ", " + entry.colorDisplayText;
  if (!entry.typeDisplayText.empty()) label += ", " + entry.typeDisplayText;
  return label;
}

// The custom size of a device medium, in every unit, as both the current and the original
// value, so that cancelling the paper dialog keeps it.
void ApplyCustomSize(const BiDiMediaEntry& entry) {
  const float widthInches = static_cast<float>(entry.width) / 2540.0f;
  const float heightInches = static_cast<float>(entry.height) / 2540.0f;
  const float widthMillimetres = static_cast<float>(entry.width) / 100.0f;
  const float heightMillimetres = static_cast<float>(entry.height) / 100.0f;
  for (const char* property : {"CurrentIntValue", "OriginalIntValue"}) {
    SetFeatureIntValue("MediaSizeXDim", property, entry.width);
    SetFeatureIntValue("MediaSizeYDim", property, entry.height);
  }
  for (const char* property : {"CurrentFloatValue", "OriginalFloatValue"}) {
    SetFeatureFloatValue("PaperWidthInches", property, widthInches);
    SetFeatureFloatValue("PaperHeightInches", property, heightInches);
    SetFeatureFloatValue("PaperWidthMM", property, widthMillimetres);
    SetFeatureFloatValue("PaperHeightMM", property, heightMillimetres);
  }
}

}  // namespace

DeviceKeywordMatch MatchDeviceKeyword(const char* feature, const std::string& keyword) {
  DeviceKeywordMatch match;
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* list = features ? features->FindFeature(feature) : nullptr;
  FeatureOption* option = list ? list->OptionWithTextProperty("OTIFCommand", keyword) : nullptr;
  if (!option) return match;
  match.found = true;
  option->GetTextProperty("DisplayText", match.displayText);
  std::string name;
  if (option->GetTextProperty("Name", name))
    match.index = std::max(0, list->OptionIndexByName(name));
  return match;
}

void LoadDeviceMediaEntries(const BiDiDataBuffer& buffer) {
  DeviceMediaList& media = State().deviceMedia;
  media.clear();
  for (int tray = 0;; ++tray) {
    const std::optional<std::string> size = TrayValue(buffer, tray, "media-size-name");
    if (!size) break;
    const std::optional<std::string> type = TrayValue(buffer, tray, "media-type");
    const std::optional<std::string> color = TrayValue(buffer, tray, "media-color");
    const std::optional<std::string> name = TrayValue(buffer, tray, "tray-name");
    if (!type || !color || name == kInserterTray) continue;
    if (Listed(media, *size, *color, *type)) continue;

    auto entry = std::make_unique<BiDiMediaEntry>();
    FillPart("AdvPaperSize", *size, entry->sizeKeyword, entry->sizeDisplayText, entry->sizeIndex);
    FillPart("AdvPaperType", *type, entry->typeKeyword, entry->typeDisplayText, entry->typeIndex);
    FillPart("AdvPaperColor", *color, entry->colorKeyword, entry->colorDisplayText,
             entry->colorIndex);
    FillDimensions(*entry);
    media.push_back(std::move(entry));
  }
}

void FillDeviceMediaMenu() {
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* menu = features ? features->FindFeature("PaperInDeviceMedia") : nullptr;
  const DeviceMediaList& media = State().deviceMedia;
  for (int k = 0; k < kDeviceMediaSlots; ++k) {
    FeatureOption* option = menu ? menu->OptionAt(k) : nullptr;
    if (!option) break;
    const auto position = static_cast<std::size_t>(k);
    const bool offered = position < media.size() && media[position];
    option->SetTextProperty("DisplayText", offered ? MenuLabel(*media[position]) : "");
    option->SetBoolProperty("Visibility", offered);
    option->SetBoolProperty("Sensitivity", offered);
  }
  SetFeatureBoolValue("PaperInDeviceMedia", "Visibility", true);
  SetFeatureBoolValue("PaperInDeviceMedia", "Sensitivity", true);
  SetFeatureBoolValue("1stSeparator", "Visibility", true);
}

void SelectDeviceMedium() {
  // Writing the paper features can call back into this selection; that call does nothing.
  bool& running = Device().mediaSelectionRunning;
  if (running) return;
  running = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{running};

  const std::optional<int> chosen = CurrentInt("PaperInDeviceMedia");
  const DeviceMediaList& media = State().deviceMedia;
  if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= media.size()) return;
  const BiDiMediaEntry* entry = media[static_cast<std::size_t>(*chosen)].get();
  if (!entry) return;

  // A custom size with known dimensions replaces the custom size; the custom part of the paper
  // dialog then stays closed once, since the size came from the tray. Without dimensions the
  // user's custom size stays and the custom part opens as usual.
  if (entry->sizeIndex == kCustomSize && entry->width > 0 && entry->height > 0) {
    State().showCustomPaperFrame = false;
    ApplyCustomSize(*entry);
  }
  SetFeatureIntValue("AdvPaperSize", "CurrentIntValue", entry->sizeIndex);
  SetFeatureIntValue("AdvPaperType", "CurrentIntValue", entry->typeIndex);
  SetFeatureIntValue("AdvPaperColor", "CurrentIntValue", entry->colorIndex);
  // The paper features were written without their controls' callbacks.
  UpdateMediaSummary();
}

}  // namespace plugin

PLUGIN_EXPORT void BiDiMediaMenuSelectionCB() {
  plugin::Guarded(__func__, [] { plugin::SelectDeviceMedium(); });
}
