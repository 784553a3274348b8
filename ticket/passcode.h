// The "ormel-simple-1" passcode encoding the device decodes.
#pragma once

#include <string>

// Replaces `text` by its encoded form: each byte XOR-ed with the key, as a signed byte in
// lower-case hexadecimal. An empty text stays empty.
void ScramblePasscode(std::string& text);
