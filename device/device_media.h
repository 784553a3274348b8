// The media loaded in the device, one entry per distinct size/colour/type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BiDiMediaEntry {
  std::string sizeKeyword;
  std::string sizeDisplayText;
  int32_t sizeIndex = 0;
  int32_t width = 0;  // hundredths of a millimetre; used for the custom size
  int32_t height = 0;
  std::string colorKeyword;
  std::string colorDisplayText;
  int32_t colorIndex = 0;
  std::string typeKeyword;
  std::string typeDisplayText;
  int32_t typeIndex = 0;
};

// Position k is option k of the "PaperInDeviceMedia" menu.
using DeviceMediaList = std::vector<std::unique_ptr<BiDiMediaEntry>>;

class BiDiDataBuffer;

namespace plugin {

// The option of a list feature whose "OTIFCommand" is a device keyword.
struct DeviceKeywordMatch {
  bool found = false;
  std::string displayText;
  int32_t index = 0;
};
DeviceKeywordMatch MatchDeviceKeyword(const char* feature, const std::string& keyword);

// The distinct media of the device's trays (the inserter left out) into the plug-in's list.
void LoadDeviceMediaEntries(const BiDiDataBuffer& buffer);

// The six device slots of "PaperInDeviceMedia" from the list: labelled and shown for each
// medium, hidden beyond them; then the menu and its separator are shown.
void FillDeviceMediaMenu();

// Takes size, type and colour of the device medium chosen in "PaperInDeviceMedia".
void SelectDeviceMedium();

}  // namespace plugin
