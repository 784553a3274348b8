// Dialog transactions, the passcode check of the secure and saved-job dialogs, and the colour
// options summary.
#pragma once

#include <string>

namespace plugin {

// True when the passcode is not empty and equals its confirmation; otherwise logs, shows the
// matching warning and returns false.
bool ValidateSecurePrintPasscode(const std::string& passcode, const std::string& confirmation);

void UpdateColorOptionsSummaryText();

}  // namespace plugin
