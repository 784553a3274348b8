// Media-size lookup on libcups' PWG media table: keywords, dimensions, inches and points.
#include "host/media/pwg_media_lookup.h"

#include <cups/cups.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

namespace host {
namespace {

constexpr int kHundredthsPerInch = 2540;
constexpr int kPointsPerInch = 72;
// Longest side accepted: 100 m. Self-describing names are parsed by libcups without an upper
// bound, so an absurd name could otherwise come back as a wrapped-around size.
constexpr int kLongestSide = 10'000'000;
// Prefix libcups gives the made-up entry it returns when no table size is near the dimensions.
constexpr char kUnnamedSizePrefix[] = "custom_";

struct Size {
  int width;   // hundredths of a millimetre
  int length;  // hundredths of a millimetre
};

bool IsPlausible(int width, int length) {
  return width > 0 && length > 0 && width <= kLongestSide && length <= kLongestSide;
}

std::optional<Size> SizeOf(const pwg_media_t* media) {
  if (media == nullptr || !IsPlausible(media->width, media->length)) return std::nullopt;
  return Size{media->width, media->length};
}

// A size keyword: a PWG name (table or self-describing) or a legacy name from the table.
std::optional<Size> SizeForKeyword(const std::string& keyword) {
  if (keyword.empty()) return std::nullopt;
  if (auto size = SizeOf(pwgMediaForPWG(keyword.c_str()))) return size;
  return SizeOf(pwgMediaForLegacy(keyword.c_str()));
}

// A page name: the table's page names first, then size keywords, then the page name with the
// capitalisation the table uses ("letter" -> "Letter", "a4" -> "A4").
std::optional<Size> SizeForPageName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (auto size = SizeOf(pwgMediaForPPD(name.c_str()))) return size;
  if (auto size = SizeForKeyword(name)) return size;

  std::string capitalised = name;
  std::string upper = name;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    capitalised[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    upper[i] = static_cast<char>(std::toupper(c));
  }
  for (const std::string& candidate : {capitalised, upper}) {
    if (candidate == name) continue;
    if (auto size = SizeOf(pwgMediaForPPD(candidate.c_str()))) return size;
  }
  return std::nullopt;
}

}  // namespace

bool MediaLookup::SizeNameForDimensions(const std::string& family, std::string& name, int x,
                                        int y) const {
  if (family != kMediaFamily || !IsPlausible(x, y)) return false;

  // pwgMediaForSize always answers; a made-up "custom_" entry means no table size is near.
  const pwg_media_t* media = pwgMediaForSize(x, y);
  if (media == nullptr || media->pwg == nullptr ||
      std::strncmp(media->pwg, kUnnamedSizePrefix, sizeof(kUnnamedSizePrefix) - 1) == 0) {
    return false;
  }
  name = media->legacy != nullptr ? media->legacy : media->pwg;
  return true;
}

bool MediaLookup::DimensionsForSizeName(const std::string& family, const std::string& name, int& x,
                                        int& y) const {
  if (family != kMediaFamily) return false;
  auto size = SizeForKeyword(name);
  if (!size) return false;
  x = size->width;
  y = size->length;
  return true;
}

bool MediaLookup::InchesForSizeName(const std::string& family, const std::string& name,
                                    float& width, float& height) const {
  if (family != kMediaFamily) return false;
  auto size = SizeForKeyword(name);
  if (!size) return false;
  width = static_cast<float>(size->width) / static_cast<float>(kHundredthsPerInch);
  height = static_cast<float>(size->length) / static_cast<float>(kHundredthsPerInch);
  return true;
}

bool MediaLookup::PointsForPageName(const std::string& name, int& width, int& height) const {
  auto size = SizeForPageName(name);
  if (!size) return false;
  // Integer arithmetic truncates toward zero: A4's 595.27 x 841.89 points give 595 x 841.
  width = static_cast<int>(std::int64_t{size->width} * kPointsPerInch / kHundredthsPerInch);
  height = static_cast<int>(std::int64_t{size->length} * kPointsPerInch / kHundredthsPerInch);
  return true;
}

}  // namespace host

AbstractMediaLookup* createAbstractMediaLookup() { return new host::MediaLookup(); }
