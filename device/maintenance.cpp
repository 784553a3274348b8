// The maintenance assistant: the device's own support link, fetched in the background while the
// window pulses, or at once the support site's page for the model; a page the browser cannot
// open is shown to the user instead.
#include "device/maintenance.h"

#include <cctype>
#include <string_view>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_state.h"
#include "device/device_state.h"
#include "host/api/bidi.h"

namespace plugin {
namespace {

constexpr const char* kWindow = "Vantrel Window";
constexpr const char* kProgress = "MaintenanceAssistant Status";

std::string GeneralInfo(const char* attribute) {
  UnicodeString value;
  const BiDiDataBuffer* buffer = Device().buffer;
  if (!buffer || !buffer->Get(value, "GeneralInfo", attribute)) return "";
  return value.str();
}

// The model for the support site: the device's own name, or the product string up to its
// first "/".
std::string SupportModel() {
  const std::string device = GeneralInfo("printer-make-and-model");
  if (!device.empty()) return device;
  const std::string product = CurrentText("InstOptProductString", "");
  return product.substr(0, product.find('/'));
}

std::string LocaleName() {
  const Translator* translator = State().translator;
  return translator ? translator->LocaleName() : "";
}

bool Succeeded(const AttributeMap& result) {
  std::string success;
  result.loadMapVariable("Success", success, "False");
  return success == "True" || success == "true" || success == "1";
}

void OpenInBrowser(const std::string& url) {
  std::string handedOver = url;
  if (InvokeBrowser(handedOver)) return;
  // The address as built, not the form it was handed over in, so the user can copy it.
  const UnicodeString message = Translate("Vantrel Technical Support:").str() + "\n\n" + url;
  RequestPopupDialog("Info", message, nullptr, nullptr, nullptr);
}

void CloseWindow() {
  PulseProgressBar(kProgress, false);
  SetFeatureBoolValue(kWindow, "Visibility", false);
}

// The host calls this when the fetch ends; nothing may be thrown back into it.
void FetchEnded(const AttributeMap& result) {
  Guarded("MaintenanceAssistantCallback", [&] { MaintenanceAssistantCallback(result); });
}

void StartMaintenanceAssistant() {
  if (CurrentText("BiDiIPAddress", "").empty()) return;
  const std::string link = GeneralInfo("web-link-support");
  if (IsWebAddress(link)) {
    PulseProgressBar(kProgress, true);
    SetFeatureBoolValue(kWindow, "Visibility", true);
    MaintenanceAssistantURLFetchAsync(link, &FetchEnded);
    return;
  }
  AttributeMap failed;
  failed["Success"] = "False";
  MaintenanceAssistantCallback(failed);
}

}  // namespace

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

bool IsWebAddress(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view rest = std::string_view(url).substr(scheme.size());
  return (scheme == "http" || scheme == "https") && rest.starts_with("://") && rest.size() > 3;
}

std::string MaintenanceFallbackUrl(const std::string& model, const std::string& locale) {
  return std::string(kSupportSite) + "/go/ma/go.asp?Model=" + PercentEncode(model) +
         "&loc=" + PercentEncode(locale);
}

void MaintenanceAssistantCallback(const AttributeMap& result) {
  std::string found;
  result.loadMapVariable("MaintenanceAssistantURL", found, "");
  // Only a web page is handed to the browser; anything else falls back to the support site.
  if (Succeeded(result) && IsWebAddress(found)) {
    CloseWindow();
    OpenInBrowser(found);
    return;
  }
  OpenInBrowser(MaintenanceFallbackUrl(SupportModel(), LocaleName()));
}

}  // namespace plugin

PLUGIN_EXPORT void InvokeMaintenanceAssistant() {
  plugin::Guarded(__func__, [] { plugin::StartMaintenanceAssistant(); });
}

PLUGIN_EXPORT void MaintenanceAssistantWindowCancel() {
  plugin::Guarded(__func__, [] {
    MaintenanceAssistantURLCancel();
    plugin::CloseWindow();
  });
}
