// The plug-in's log lines, written through the host's log.
#include "core/plugin_log.h"

#include "host/api/features.h"

namespace plugin {

void LogFailure(const char* routine, const std::string& text, int level) {
  LogMessage(level, kPluginCategory, std::string(routine) + "() - " + text);
}

void LogLine(int level, const char* category, const std::string& text) {
  LogMessage(level, category, text);
}

}  // namespace plugin
