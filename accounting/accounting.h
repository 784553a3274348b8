// Job-based accounting: field checks, the default user name, the print-time prompt and the
// accounting step of a print without a window.
#pragma once

#include <string>

namespace plugin {

// 0 when the feature's text is acceptable; -1 an empty identifier, -2 a blank identifier or
// passcode, -3 a passcode of 1 to 3 characters, -4 a feature that is neither.
int ValidateAccountingField(const std::string& feature);

// Whether the identifiers the accounting system needs are there (always, for a system outside
// the table).
bool RequiredIdentifiersPresent(int system);

// The login name, or "UnknownUser" when it is missing, longer than 32 bytes, blank, or holds a
// control byte, a byte above 127 or "~".
std::string GetDefaultUserName();

// Opens the print-time accounting prompt; its OK prints.
void ShowPrompt();

// A print without a window cannot prompt: take the accounting system from the settings and
// encode the passcodes, so the job carries the stored identifiers.
void PrepareUnattendedAccounting();

}  // namespace plugin
