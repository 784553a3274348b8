// Dialog transactions, the passcode check of the secure and saved-job dialogs, and the colour
// options summary.
#pragma once

#include <span>
#include <string>

#include "host/api/features.h"

namespace plugin {

// The map of feature names that SaveCurrentFeatureValues and RestoreOriginalFeatureValues take:
// the members a dialog remembers on opening and puts back on cancel.
AttributeMap DialogMembers(std::span<const char* const> members);

// Shows or hides a dialog feature; when it cannot be set, logs "<routine>() - <wording><dialog>"
// at level 2 and returns false.
bool ShowDialog(const char* dialog, bool visible, const char* routine,
                const char* wording = "Cannot find feature ");

// True when the passcode is not empty and equals its confirmation; otherwise logs, shows the
// matching warning and returns false.
bool ValidateSecurePrintPasscode(const std::string& passcode, const std::string& confirmation);

void UpdateColorOptionsSummaryText();

}  // namespace plugin
