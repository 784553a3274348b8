// The "ormel-simple-1" passcode encoding the device decodes.
#pragma once

#include <string>

// The name of the encoding in the ticket, beside each encoded passcode.
inline constexpr const char* kPasscodeEncryption = "ormel-simple-1";

// Replaces `text` by its encoded form: each byte XOR-ed with the key, as a signed byte in
// lower-case hexadecimal. An empty text stays empty.
void ScramblePasscode(std::string& text);
