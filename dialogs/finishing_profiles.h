// Finishing profiles of the external finishing device: the dialog that chooses the job's
// profile and the one that keeps the list by hand, with its name dialog.
#pragma once

#include <optional>
#include <string>

namespace plugin {

// The name of the profile at `index` of "InstOptDFAProfileGroup", empty when there is none.
std::optional<std::string> ProfileNameAt(int index);

// The index of the first profile named `name`, -1 when the list has none.
int FindProfile(const std::string& name);

}  // namespace plugin
