// The plug-in's log lines, written through the host's log.
#include "core/plugin_log.h"

#include "core/export.h"
#include "host/api/features.h"

namespace plugin {

void LogFailure(const char* routine, const std::string& text, int level) {
  LogMessage(level, kPluginCategory, std::string(routine) + "() - " + text);
}

void LogLine(int level, const char* category, const std::string& text) {
  LogMessage(level, category, text);
}

void LogEntryFailure(const char* entry, const char* what) noexcept {
  // Building the text can itself throw (out of memory); the entry point returns either way.
  try {
    LogFailure(entry, what ? std::string("failed: ") + what : std::string("failed"));
  } catch (...) {
  }
}

}  // namespace plugin
