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
