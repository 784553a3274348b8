// The labels of the main window and the About dialog: mailbox range, model, driver version and
// licence. The model and version labels are markup written escaped ("&lt;span ...&gt;"), which
// the host unescapes before showing them.
#include "device/about.h"

#include <cctype>

#include "core/entry_points.h"
#include "core/plugin_state.h"

namespace plugin {
namespace {

constexpr const char* kDriverVersion = "5.20.661.4639";
constexpr const char* kModelName = "Ormel Tessaly R4410/R4420";
constexpr const char* kCopyrightNotice =
    "Copyright (c) 2024 Ormel Corporation. All rights reserved.";
constexpr const char* kTrademarkNotice = "Ormel and Tessaly are trademarks of Ormel Corporation.";
// The mailbox range filled into the main window's folder-number label.
constexpr int kFirstMailbox = 1;
constexpr int kLastMailbox = 500;

// Font sizes of the two markup labels, in the main window and in the About dialog.
struct LabelSizes {
  const char* model;
  const char* version;
};
// The size values are written into the span's size attribute as they stand.
constexpr LabelSizes kMainWindowSizes = {"18432", "14336"};
constexpr LabelSizes kAboutDialogSizes = {"16420", "11336"};

// Wraps text in a span of the given size, written escaped: after the host unescapes it, it reads
// <span size='…'>text</span>, with "&#47;" giving the '/'.
std::string Span(const char* size, const std::string& text) {
  return std::string("&lt;span size='") + size + "'&gt;" + EscapedMarkupText(text) +
         "&lt;&#47;span&gt;";
}

// Sets the two markup labels; the version label fills the translated format's slot with
// kDriverVersion.
void SetMarkupLabels(const LabelSizes& sizes) {
  SetFeatureTextValue("ModelLabel", "CurrentTextValue",
                      Span(sizes.model, Translate(kModelName).str()));
  SetFeatureTextValue(
      "AboutVersion", "CurrentTextValue",
      Span(sizes.version, FillSlots(Translate("Driver Version: %s").str(), {kDriverVersion})));
}

std::string Notices(const char* between) {
  return Translate(kCopyrightNotice).str() + between + Translate(kTrademarkNotice).str();
}

// Sets the labels at the dialog's sizes and the licence texts before making the dialog visible.
void ShowAbout() {
  SetMarkupLabels(kAboutDialogSizes);
  SetFeatureTextValue("LicenseContent", "CurrentTextValue", Notices(" ") + "\n\n");
  SetFeatureTextValue("LicenseDisplay", "CurrentTextValue", Translate("LicenseContent").str());
  SetFeatureBoolValue("AboutDialog", "Visibility", true);
}

}  // namespace

// Tracing "Folder Number (%1$-d-%2$-d):" with {"1","500"}: each %N$-d reads N, skips the '-', ends
// at 'd' and takes value N-1, which gives "Folder Number (1-500):".
std::string FillSlots(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  std::size_t sequential = 0;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i++];
      continue;
    }
    // %s, or %N$ followed by flags and a conversion letter.
    std::size_t j = i + 1;
    std::size_t number = 0;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
      number = number * 10 + static_cast<std::size_t>(format[j++] - '0');
    const bool numbered = number > 0 && j < format.size() && format[j] == '$';
    if (numbered) {
      ++j;
      while (j < format.size() && format[j] == '-') ++j;
    } else {
      j = i + 1;
    }
    // Anything else after a '%' (a "%%", a width such as "%5s", a '%' at the very end) is copied
    // one character at a time.
    if (j >= format.size() || (format[j] != 's' && format[j] != 'd')) {
      out += format[i++];
      continue;
    }
    // A %N$ whose N is beyond the values, or a sequential slot past the last value, keeps its own
    // text.
    const std::size_t slot = numbered ? number - 1 : sequential++;
    if (slot < values.size()) {
      out += values[slot];
    } else {
      out.append(format, i, j + 1 - i);
    }
    i = j + 1;
  }
  return out;
}

// Each special character becomes an entity whose '&' is escaped once more: "R&D" becomes
// "R&amp;amp;D", which the host unescapes to "R&amp;D" for the markup to read as "R&D".
std::string EscapedMarkupText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;amp;"; break;
      case '<': out += "&amp;lt;"; break;
      case '>': out += "&amp;gt;"; break;
      case '\'': out += "&amp;apos;"; break;
      case '"': out += "&amp;quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// The mailbox label reads "Folder Number (1-500):" when the translation keeps both slots.
void SetMainWindowLabels() {
  SetFeatureTextValue("STM Mailbox Label", "CurrentTextValue",
                      FillSlots(Translate("Folder Number (%1$-d-%2$-d):").str(),
                                {std::to_string(kFirstMailbox), std::to_string(kLastMailbox)}));
  SetMarkupLabels(kMainWindowSizes);
  SetFeatureTextValue("LicenseDisplay", "CurrentTextValue",
                      Notices("\n\n") + "\n\n" + Translate("LicenseContent").str());
}

}  // namespace plugin

// Both exported entry points run their work through plugin::Guarded under their own function name.
PLUGIN_EXPORT void InvokeAboutDialog() {
  plugin::Guarded(__func__, [] { plugin::ShowAbout(); });
}

PLUGIN_EXPORT void CloseAboutDialog() {
  plugin::Guarded(__func__, [] { SetFeatureBoolValue("AboutDialog", "Visibility", false); });
}
