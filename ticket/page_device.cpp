// The PostScript page-device requests for paper, type, colour, tray, sides and quality: all in
// one dictionary, and each alone when the device refuses the dictionary.
#include "ticket/page_device.h"

#include "core/entry_points.h"
#include "core/paper.h"
#include "core/plugin_log.h"

namespace plugin {
namespace {

constexpr const char* kCategory = "ClientDefaultPSCallback";

// Duplex values 0, 1 and 2 as page-device entries.
constexpr const char* kDuplexEntries[] = {
    "/Duplex false /Tumble false", "/Duplex true /Tumble false", "/Duplex true /Tumble true"};

// Logs `text` and returns false, so a reader can end in `return Fail(...)`; PageDeviceSetup turns
// that into an empty string with the comma operator.
bool Fail(const char* text) {
  LogLine(kFailureLevel, kCategory, text);
  return false;
}

// A length in hundredths of a millimetre as whole PostScript points (single precision, truncated).
bool ReadPoints(MasterFeatureList& features, const char* name, const char* notFound,
                const char* noValue, int& points) {
  Feature* feature = features.FindFeature(name);
  if (!feature) return Fail(notFound);
  int hundredths;
  if (!feature->GetIntProperty("CurrentIntValue", hundredths)) return Fail(noValue);
  // PointsFromHundredths truncates; for example 21000 (210 mm) is about 595.3 points and gives
  // 595.
  points = PointsFromHundredths(hundredths);
  return true;
}

// One option feature whose OTIFCommand text is read, with its three failure texts, one per step of
// ReadCommand.
struct OptionCommandTexts {
  const char* feature;
  const char* notFound;
  const char* noOption;
  const char* noCommand;
};

constexpr OptionCommandTexts kMediaType = {"AdvPaperType", "Cannot get media type feature",
                                           "Cannot get media type feature option",
                                           "Cannot get media type feature PS command"};
constexpr OptionCommandTexts kMediaColor = {"AdvPaperColor", "Cannot get media color feature",
                                            "Cannot get media color feature option",
                                            "Cannot get media color feature PS command"};
constexpr OptionCommandTexts kInputTray = {"AdvPaperTray", "Cannot get input tray feature",
                                           "Cannot get input tray feature option",
                                           "Cannot get input tray feature PS command"};
constexpr OptionCommandTexts kPrintQuality = {"PrintQuality", "Cannot get print quality feature",
                                              "Cannot get print quality feature option",
                                              "Cannot get print quality feature PS command"};

// Goes from the feature to its current option to that option's OTIFCommand text; each missing step
// logs its own text and returns false.
bool ReadCommand(MasterFeatureList& features, const OptionCommandTexts& texts,
                 std::string& command) {
  Feature* feature = features.FindFeature(texts.feature);
  if (!feature) return Fail(texts.notFound);
  FeatureOption* option = feature->CurrentOption();
  if (!option) return Fail(texts.noOption);
  if (!option->GetTextProperty("OTIFCommand", command)) return Fail(texts.noCommand);
  return true;
}

}  // namespace

std::string PageDeviceSetup(MasterFeatureList& features) {
  int width, height;
  std::string type, color, tray, quality;
  // Reads stop at the first failure, which is already logged, so no text is built unless every
  // value, quality included, was read.
  if (!ReadPoints(features, "MediaSizeXDim", "Cannot get media x size feature",
                  "Cannot get media x size feature value", width) ||
      !ReadPoints(features, "MediaSizeYDim", "Cannot get media y size feature",
                  "Cannot get media y size feature value", height) ||
      !ReadCommand(features, kMediaType, type) || !ReadCommand(features, kMediaColor, color) ||
      !ReadCommand(features, kInputTray, tray))
    return {};
  Feature* duplexFeature = features.FindFeature("Duplex");
  // Starting out of range means that if GetIntProperty does not set it, the range test below
  // rejects it.
  int duplexValue = -1;
  if (!duplexFeature) return Fail("Cannot get duplex feature"), std::string();
  duplexFeature->GetIntProperty("CurrentIntValue", duplexValue);
  // Keeps the kDuplexEntries lookup below in bounds.
  if (duplexValue < 0 || duplexValue > 2) return Fail("Invalid duplex value"), std::string();
  if (!ReadCommand(features, kPrintQuality, quality)) return {};

  // Width then height in points for /PageSize, e.g. "595 842".
  const std::string size = std::to_string(width) + " " + std::to_string(height);
  const std::string duplex = kDuplexEntries[duplexValue];
  // Copies the device's current PostRenderingEnhanceDetails (`1 index` repeats the key for `get`)
  // into a new dictionary and sets only /Type and /OutputMode, the latter to the quality command.
  const std::string enhance =
      "/PostRenderingEnhance true /PostRenderingEnhanceDetails currentpagedevice 1 index get 1 "
      "dict copy dup /Type 33 put dup /OutputMode(" +
      quality + ") put";

  std::string out;
  // All requests go in one dictionary under `stopped`; on an error `stopped` pushes true, and the
  // branch clears the stack back to `mark`.
  out += "mark {\n<<\n\t/PageSize [" + size + "]\n\t/MediaType (" + type + ")\n\t/MediaColor (" +
         color + ")\n\t(" + tray + ") ormel$MediaInputTray\n\t" + duplex + "\n\t" + enhance +
         "\n>> setpagedevice\n} stopped { cleartomark";
  // Fallback: each request is retried alone as `[{…} stopped cleartomark`, so a refused key
  // neither stops the rest nor leaves operands; after a combined success, `stopped` pushes false
  // and `{pop}` drops the unused mark.
  out += "\n\t[{<</PageSize [" + size +
         "]>> setpagedevice} stopped cleartomark"
         "\n\t[{<</MediaType (" +
         type +
         ")>> setpagedevice} stopped cleartomark"
         "\n\t[{<</MediaColor (" +
         color +
         ")>> setpagedevice} stopped cleartomark"
         "\n\t[{<<(" +
         tray +
         ") ormel$MediaInputTray>> setpagedevice} stopped cleartomark"
         "\n\t[{<<" +
         duplex +
         ">> setpagedevice} stopped cleartomark"
         "\n\t[{<<" +
         enhance + ">> setpagedevice} stopped cleartomark\n} {pop} ifelse\n";
  return out;
}

}  // namespace plugin

// `out` is cleared first, so a null list or any failed read leaves it empty.
PLUGIN_EXPORT void ClientDefaultPSCallback(MasterFeatureList* features, std::string& out) {
  plugin::Guarded(__func__, [&] {
    out.clear();
    if (features) out = plugin::PageDeviceSetup(*features);
  });
}
