// Process-wide state of the plug-in: the host objects bound at start-up and the values that
// several subsystems share. The host's own objects (writer, feature list, translator, argument
// map) belong to the host; what the plug-in creates, it owns here.
#pragma once

#include <memory>

#include "device/device_media.h"
#include "host/api/features.h"
#include "host/api/job_output.h"
#include "host/api/media_lookup.h"

namespace plugin {

struct PluginState {
  AttributeMap* arguments = nullptr;  // the host's argument map, stored by stage 1
  PDLWriter* writer = nullptr;
  MasterFeatureList* features = nullptr;
  Translator* translator = nullptr;
  DeviceMediaList deviceMedia;                       // empty until the device reports its media
  std::unique_ptr<AbstractMediaLookup> mediaLookup;  // created by stage 1
  int accountingSystem = 0;                          // copy of "JBAEnabled"
  bool accountingConfirmed = false;                  // once true, no further accounting prompt
  // Lets the next choice of a tab stock open the pre-cut tab setup once. Set by the media
  // summary when another type is chosen and by the tab dialogs; the special pages' media
  // selection shares it and restoring the defaults clears it.
  bool preCutTabDialogArmed = false;
  // Whether opening the custom paper dialog shows its custom size part. Device code clears it
  // when a custom size comes from a loaded tray; the next opening sets it again.
  bool showCustomPaperFrame = true;
};

PluginState& State();

// Reads an argument of the host's argument map; false (and `out` empty, or `fallback`) when
// there is no map or no such key.
bool ReadArgument(const std::string& key, std::string& out, const char* fallback = nullptr);

// The translation of `key`, or the key itself when no translator is bound.
UnicodeString Translate(const std::string& key);

}  // namespace plugin
