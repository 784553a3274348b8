// Turning the bytes of a text file into characters, a piece at a time: UTF-8, or one character
// per byte for a Western European single-byte file.
#pragma once

#include <string>
#include <string_view>

namespace imaging::text {

class TextDecoder {
 public:
  enum class Encoding { kUtf8, kSingleByte };

  explicit TextDecoder(Encoding encoding) : encoding_(encoding) {}

  // Appends the characters of the next piece of the file to `out`. A character may be split
  // across pieces. A byte order mark at the start of a UTF-8 file is dropped; a malformed
  // sequence (overlong, surrogate, beyond U+10FFFF, cut short) becomes U+FFFD.
  void Decode(std::string_view bytes, std::u32string& out);
  // Ends the file: a character cut short by its end becomes U+FFFD.
  void Finish(std::u32string& out);

  // Whether a malformed sequence was met so far.
  bool malformed() const { return malformed_; }

 private:
  void Emit(char32_t character, std::u32string& out);
  void Malformed(std::u32string& out);

  Encoding encoding_;
  bool started_ = false;
  bool malformed_ = false;
  int needed_ = 0;  // continuation bytes still to come
  char32_t value_ = 0;
  unsigned char lowest_ = 0x80;  // range of the next continuation byte
  unsigned char highest_ = 0xBF;
};

}  // namespace imaging::text
