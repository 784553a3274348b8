// The maintenance assistant: the device's support page, or the support site's page for the
// model, opened in the user's browser.
#pragma once

#include <string>

#include "host/api/features.h"

namespace plugin {

// The support site every fallback address starts with.
inline constexpr const char* kSupportSite = "https://support.tessaly.example";

// `text` with every byte outside the unreserved set (letters, digits, "-._~") as %XX.
std::string PercentEncode(const std::string& text);

// Whether `url` is an http or https address, the only kinds handed to the browser.
bool IsWebAddress(const std::string& url);

// The support site's page for `model` in `locale`, both percent-encoded.
std::string MaintenanceFallbackUrl(const std::string& model, const std::string& locale);

// Runs when the link fetch ends (or at once without a link): opens the page it found, or the
// support site's page for the model.
void MaintenanceAssistantCallback(const AttributeMap& result);

}  // namespace plugin
