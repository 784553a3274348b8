// The "ormel-simple-1" passcode encoding the device decodes.
#pragma once

#include <string>

// The name of the encoding in the ticket, beside each encoded passcode.
inline constexpr const char* kPasscodeEncryption = "ormel-simple-1";

// Replaces `text` by its encoded form: each byte XOR-ed with the key, as a signed byte in
// lower-case hexadecimal. An empty text stays empty.
void ScramblePasscode(std::string& text);

// The passcode `encoded` was made from by ScramblePasscode, into `text`; false (text unchanged)
// when `encoded` is not such a form. A byte is written in one, two or eight digits, so a form
// may be split in more than one way: a split into digits is taken first (passcodes are entered
// as digits), else one into printable ASCII.
bool UnscramblePasscode(const std::string& encoded, std::string& text);
