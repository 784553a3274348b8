// The plug-in's process-wide state.
#include "core/plugin_state.h"

namespace plugin {

// A function-local static is built on the first call and shared by every caller for the rest of
// the process.
PluginState& State() {
  static PluginState state;
  return state;
}

// Without a bound map, `out` takes the fallback, or the empty text, and the result is false.
bool ReadArgument(const std::string& key, std::string& out, const char* fallback) {
  const AttributeMap* arguments = State().arguments;
  if (!arguments) {
    out = fallback ? fallback : "";
    return false;
  }
  return arguments->loadMapVariable(key, out, fallback);
}

UnicodeString Translate(const std::string& key) {
  Translator* translator = State().translator;
  return translator ? translator->Translate(key) : UnicodeString(key);
}

}  // namespace plugin
