// The "ormel-simple-1" passcode encoding.
#include "ticket/passcode.h"

#include <cstdio>

namespace {

// The key shared with the device's decoder for "ormel-simple-1": byte i of the passcode is
// XOR-ed with key byte i mod 4.
constexpr unsigned char kOrmelSimpleKey[4] = {0x5a, 0x3c, 0x96, 0xe1};

}  // namespace

void ScramblePasscode(std::string& text) {
  std::string encoded;
  encoded.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto mixed =
        static_cast<signed char>(static_cast<unsigned char>(text[i]) ^ kOrmelSimpleKey[i % 4]);
    // A negative byte prints sign-extended to 32 bits (eight digits); the device expects that.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned int>(static_cast<int>(mixed)));
    encoded += digits;
  }
  text = std::move(encoded);
}
