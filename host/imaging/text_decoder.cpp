// The text converter's decoder: a UTF-8 state machine that survives pieces split anywhere.
#include "host/imaging/text_decoder.h"

#include "host/imaging/text_glyphs.h"

namespace imaging::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace

void TextDecoder::Emit(char32_t character, std::u32string& out) {
  const bool first = !started_;
  started_ = true;
  if (first && character == kByteOrderMark) return;
  out.push_back(character);
}

void TextDecoder::Malformed(std::u32string& out) {
  malformed_ = true;
  needed_ = 0;
  lowest_ = 0x80;
  highest_ = 0xBF;
  Emit(kReplacement, out);
}

void TextDecoder::Decode(std::string_view bytes, std::u32string& out) {
  if (encoding_ == Encoding::kSingleByte) {
    for (char byte : bytes) Emit(WindowsWesternCharacter(static_cast<unsigned char>(byte)), out);
    return;
  }
  for (char signedByte : bytes) {
    const auto byte = static_cast<unsigned char>(signedByte);
    if (needed_ > 0) {
      if (byte >= lowest_ && byte <= highest_) {
        value_ = (value_ << 6) | (byte & 0x3Fu);
        lowest_ = 0x80;
        highest_ = 0xBF;
        if (--needed_ == 0) Emit(value_, out);
        continue;
      }
      // The sequence broke off: it is one malformed character, and this byte starts afresh.
      Malformed(out);
    }
    if (byte < 0x80) {
      Emit(byte, out);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      value_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      value_ = byte & 0x0Fu;
      // The second byte's range rules out overlong forms and surrogates.
      if (byte == 0xE0) lowest_ = 0xA0;
      if (byte == 0xED) highest_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      value_ = byte & 0x07u;
      // ... and overlong forms and values beyond U+10FFFF.
      if (byte == 0xF0) lowest_ = 0x90;
      if (byte == 0xF4) highest_ = 0x8F;
    } else {
      Malformed(out);
    }
  }
}

void TextDecoder::Finish(std::u32string& out) {
  if (needed_ > 0) Malformed(out);
}

}  // namespace imaging::text
