// Reading a feature's current value by its name: the one way the plug-in asks the host what a
// setting holds. The forms without a fallback are empty when the feature is missing or holds no
// value of that kind, for the callers that log that case.
#pragma once

#include <optional>
#include <string>

namespace plugin {

// An integer or option-list feature (for a list, the option's index).
std::optional<int> CurrentInt(const std::string& feature);
int CurrentInt(const std::string& feature, int fallback);

// A text feature.
std::optional<std::string> CurrentText(const std::string& feature);
std::string CurrentText(const std::string& feature, const std::string& fallback);

// A number feature.
std::optional<float> CurrentFloat(const std::string& feature);

// The ticket keyword ("OTIFCommand") of a list feature's current option.
std::optional<std::string> CurrentKeyword(const std::string& feature);

// The text the window shows for a list feature's current option, or the empty text.
std::string CurrentDisplayText(const std::string& feature);

}  // namespace plugin
