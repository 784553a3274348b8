// The Save Queue Settings button and the private, crash-safe replacement of the settings file.
#pragma once

#include <string>
#include <string_view>

namespace plugin {

// Whether a ticket text carries a passcode or an accounting identifier with a value: the
// secure print and saved-job passcodes and the job-based accounting codes.
bool TicketHoldsPasscodeOrAccountingCode(std::string_view ticket);

// Replaces the file at `path` with `text`: written to a temporary file beside it, flushed and
// renamed over it, so a failed save leaves the old file as it was. A symbolic link is followed
// and stays a link. The new file keeps the mode of the one it replaces, or is created under the
// umask; `ownerOnly` then takes away every permission of the group and others. Temporary files
// of earlier saves that were interrupted (PATH.XXXXXX, older than a minute) are removed. On
// failure `error` says why.
bool ReplaceFileKeepingMode(const std::string& path, const std::string& text, bool ownerOnly,
                            std::string& error);

// Writes ".settings" in the working directory and ends the process (status 0 when written).
[[noreturn]] void WriteSettings();

}  // namespace plugin
