// What every imaging plug-in shares: reading the parameter maps the job writer hands over, and
// keeping exceptions and failure texts inside the C interface.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>

#include "host/output/imaging_plugin.h"

namespace imaging {

// A parameter map as the job writer hands it over, read by name. Numbers arrive as the driver
// formatted them (" 8.50", "2"): blanks around them are ignored, anything else makes the value
// absent.
class Parameters {
 public:
  explicit Parameters(const ImagingParameterList* list) : list_(list) {}

  std::optional<std::string> Text(const std::string& name) const;
  std::optional<double> Number(const std::string& name) const;
  std::optional<long> Integer(const std::string& name) const;

 private:
  std::optional<std::string> Trimmed(const std::string& name) const;

  const ImagingParameterList* list_;
};

// Copies `text` into the plug-in's message buffer, truncated to `size` and NUL-terminated.
void SetMessage(char* message, std::size_t size, const std::string& text);

// Runs a plug-in entry so that no exception crosses the C interface: one thrown becomes the
// failure status with its text as the message.
template <typename Body>
int Guarded(char* message, std::size_t size, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& caught) {
    SetMessage(message, size, caught.what());
  } catch (...) {
    SetMessage(message, size, "unexpected failure");
  }
  return IMAGING_PLUGIN_FAILED;
}

}  // namespace imaging
