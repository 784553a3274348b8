// Reading the current option of a list feature.
#pragma once

#include <string>

namespace plugin {

// The text property ("OTIFCommand" for the ticket keyword, "DisplayText" for what the window
// shows) of a list feature's current option; false when the feature, its current option or the
// property is missing.
bool ReadCurrentOptionText(const char* feature, const char* property, std::string& text);

}  // namespace plugin
