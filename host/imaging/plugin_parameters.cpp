// Reading the imaging plug-ins' parameter maps.
#include "host/imaging/plugin_parameters.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace imaging {

// Linear scan of the host's list. With duplicate names, the first entry that has both a name and a
// value wins; a null list or an unknown name yields absent.
std::optional<std::string> Parameters::Text(const std::string& name) const {
  for (std::size_t i = 0; list_ && i < list_->count; ++i) {
    const ImagingParameter& item = list_->items[i];
    if (item.name && item.value && name == item.name) return std::string(item.value);
  }
  return std::nullopt;
}

// The value without blanks around it; absent when missing or blank.
std::optional<std::string> Parameters::Trimmed(const std::string& name) const {
  const std::optional<std::string> text = Text(name);
  if (!text) return std::nullopt;
  // Only spaces and tabs count as blanks: " 8.50 " becomes "8.50", and a value made only of blanks
  // is absent.
  const std::size_t start = text->find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  return text->substr(start, text->find_last_not_of(" \t") - start + 1);
}

std::optional<double> Parameters::Number(const std::string& name) const {
  const std::optional<std::string> value = Trimmed(name);
  if (!value) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  // strtod must consume the whole trimmed text: "8.5in" stops at 'i' and is absent. Values that
  // set ERANGE, and infinities or NaN, are absent too.
  const double number = std::strtod(value->c_str(), &end);
  if (*end || errno || !std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<long> Parameters::Integer(const std::string& name) const {
  const std::optional<std::string> value = Trimmed(name);
  if (!value) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  // Base 10 only: "2.0" stops at '.' and is absent. A value beyond the range of long sets ERANGE
  // and is absent as well.
  const long number = std::strtol(value->c_str(), &end, 10);
  if (*end || errno) return std::nullopt;
  return number;
}

void SetMessage(char* message, std::size_t size, const std::string& text) {
  if (!message || size == 0) return;
  // Leaves room for the terminator: with size 8, a 20-character text keeps only its first 7
  // characters.
  const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(message, text.data(), length);
  message[length] = '\0';
}

}  // namespace imaging
