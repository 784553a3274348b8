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

namespace {

// The passcode entries take twelve characters; a longer form is none of ours, and the bound
// keeps the search over the ways to split a form small.
constexpr std::size_t kLongestPasscode = 12;

// One byte at `position` of the passcode from the digits of `encoded` at `at`, in each of the
// forms %x gives a signed byte: "0" to "7f", or "ffffff80" to "ffffffff".
bool Unscramble(const std::string& encoded, std::size_t at, std::size_t position,
                bool (*accepted)(unsigned char), std::string& text) {
  if (at == encoded.size()) return true;
  if (position >= kLongestPasscode) return false;
  for (std::size_t length : {8u, 2u, 1u}) {
    if (at + length > encoded.size()) continue;
    const std::string digits = encoded.substr(at, length);
    unsigned int value = 0;
    int used = 0;
    if (std::sscanf(digits.c_str(), "%8x%n", &value, &used) != 1 ||
        static_cast<std::size_t>(used) != length)
      continue;
    // Only the canonical form of a byte counts: no leading zero, sign-extended when negative.
    char canonical[16];
    std::snprintf(canonical, sizeof canonical, "%x", value);
    if (digits != canonical) continue;
    const bool negative = length == 8 && value >= 0xffffff80u;
    if (length == 8 ? !negative : value > 0x7f) continue;
    const auto byte = static_cast<unsigned char>((value & 0xff) ^ kOrmelSimpleKey[position % 4]);
    if (!accepted(byte)) continue;
    text.push_back(static_cast<char>(byte));
    if (Unscramble(encoded, at + length, position + 1, accepted, text)) return true;
    text.pop_back();
  }
  return false;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsPrintableAscii(unsigned char c) { return c >= 0x20 && c < 0x7f; }

}  // namespace

bool UnscramblePasscode(const std::string& encoded, std::string& text) {
  // Passcodes are entered as digits: a split into digits is the one meant; any other printable
  // text is taken only when no such split exists.
  std::string decoded;
  if (!Unscramble(encoded, 0, 0, IsDigit, decoded) &&
      !Unscramble(encoded, 0, 0, IsPrintableAscii, decoded))
    return false;
  text = std::move(decoded);
  return true;
}
