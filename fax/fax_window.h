// The LAN fax window.
#pragma once

namespace plugin::fax {

// The settings the LAN fax window keeps aside while it is open, and that its Cancel (and a
// ticket load, which rebuilds the recipient list) puts back.
inline constexpr const char* kFaxWindowMembers[] = {"LanFax Default PB",
                                                    "LanFax Personal PB Name",
                                                    "LanFax Shared PB Name",
                                                    "LanFax Pref Remove One",
                                                    "Show Rcpt Info",
                                                    "Cover Sheet Custom Text",
                                                    "Show Sender Info",
                                                    "LanFax Cover Sheet Option",
                                                    "LanFax Cover Sheet Notes",
                                                    "LanFax Dialing Prefix",
                                                    "LanFax Dialing Prefix Info",
                                                    "Current PB Type",
                                                    "LanFax Pref Duplicates",
                                                    "LanFaxConfSheet",
                                                    "LanFax Send Speed",
                                                    "LanFax Resolution",
                                                    "LanFax Send Time",
                                                    "SendAtHr",
                                                    "SendAtMin",
                                                    "SendAtAmPm"};

// Opens the LAN fax window on its first tab, remembering its settings and the recipient list so
// that its Cancel can put them back. Print calls it for a fax job without recipients.
void ShowLanFaxWindow();

}  // namespace plugin::fax
