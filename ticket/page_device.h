// The PostScript page-device requests for paper, type, colour, tray, sides and quality.
#pragma once

#include <string>

#include "host/api/features.h"

namespace plugin {

// The page-device text, or empty (with a log line) when any value cannot be read. Option texts
// go in as they are.
std::string PageDeviceSetup(MasterFeatureList& features);

}  // namespace plugin
