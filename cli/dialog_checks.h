// What the window's dialogs check before settings are used, done for settings given on the
// command line: the custom paper size, the secure and saved-job passcodes, the accounting
// identifiers and passcodes, and the application's page size.
#pragma once

#include <string>
#include <vector>

namespace cli {

// What the settings are about to be used for: a print cannot ask for anything later, while saved
// settings may leave print-time prompts to the print.
enum class SettingsUse { kPrint, kSave };

// Confirms the dialogs that `given` (the names of the settings the user set) touch, through the
// plug-in's own OK callbacks, as the window would when the user pressed OK. False with one line
// in `error` naming the setting and what it takes when a dialog refuses; its derived values
// (a custom size in hundredths, the other unit) are brought up to date when it accepts.
bool ConfirmDialogs(const std::vector<std::string>& given, SettingsUse use, std::string& error);

// False with one line in `error` when the media table does not know the page size `name`.
bool CheckPageSizeName(const std::string& name, std::string& error);

}  // namespace cli
