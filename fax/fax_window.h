// The LAN fax window.
#pragma once

namespace plugin::fax {

// Opens the LAN fax window on its first tab, remembering its settings and the recipient list so
// that its Cancel can put them back. Print calls it for a fax job without recipients.
void ShowLanFaxWindow();

}  // namespace plugin::fax
