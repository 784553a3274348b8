// The plug-in's log lines. Failures of a routine read "<routine>() - <text>" in the plug-in's
// category, so support staff can grep for the routine; lines of other categories go out as
// they are.
#pragma once

#include <string>

namespace plugin {

inline constexpr const char* kPluginCategory = "ProductPlugin";
inline constexpr int kFailureLevel = 2;

// Logs "<routine>() - <text>" in category "ProductPlugin".
void LogFailure(const char* routine, const std::string& text, int level = kFailureLevel);

// Logs `text` as it is.
void LogLine(int level, const char* category, const std::string& text);

}  // namespace plugin
