// Decoding text files: UTF-8 split anywhere, malformed sequences, and single-byte files.
#include "host/imaging/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using imaging::text::TextDecoder;

// The characters decoded, and whether the decoder flagged any malformed input.
struct Decoded {
  std::u32string characters;
  bool malformed;
};

// Decodes `bytes` in pieces of `piece` bytes.
Decoded Decode(std::string_view bytes, TextDecoder::Encoding encoding, std::size_t piece) {
  TextDecoder decoder(encoding);
  Decoded decoded;
  // The last piece may be shorter than `piece`, since substr stops at the end of the input.
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    decoder.Decode(bytes.substr(at, piece), decoded.characters);
  // Finish runs after the last piece, so a sequence left open at the end is flushed as U+FFFD, as
  // in the "cut short by the end" case.
  decoder.Finish(decoded.characters);
  // Read after Finish, so a sequence flagged only at the end is counted too.
  decoded.malformed = decoder.malformed();
  return decoded;
}

// The rules shown: a byte order mark is dropped only at the start, and a later one stays as
// U+FEFF. Overlong forms, surrogates and code points beyond U+10FFFF give one U+FFFD for each of
// their bytes. A broken-off sequence gives one U+FFFD, and the byte that broke it is then decoded
// normally.
TEST(TextDecoderTest, Utf8DecodesTheSameWhereverThePiecesEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string characters;
    bool malformed;
  };
  const Case cases[] = {
      {"two-, three- and four-byte characters",
       "Gr\xC3\xBC\xC3\x9F"
       "e, 10 \xE2\x82\xAC \xF0\x9F\x98\x80",
       U"Gr\u00FC\u00DFe, 10 \u20AC \U0001F600", false},
      {"a byte order mark at the start", "\xEF\xBB\xBFok\xEF\xBB\xBF", U"ok\uFEFF", false},
      {"a sequence broken off", "\xC3(", U"\uFFFD(", true},
      {"an overlong form", "\xC0\xAF", U"\uFFFD\uFFFD", true},
      {"an overlong three-byte form", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", true},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", true},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", true},
      {"cut short by the end", "a\xE2\x82", U"a\uFFFD", true},
      {"a stray continuation byte", "a\x80z", U"a\uFFFDz", true},
  };
  for (const Case& c : cases) {
    // Pieces of 1 byte, 2 bytes and the whole input cut every multi-byte sequence at each possible
    // boundary; all three must decode alike.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, c.bytes.size()}) {
      const Decoded decoded = Decode(c.bytes, TextDecoder::Encoding::kUtf8, piece);
      EXPECT_EQ(c.characters, decoded.characters) << c.what << ", pieces of " << piece;
      EXPECT_EQ(c.malformed, decoded.malformed) << c.what << ", pieces of " << piece;
    }
  }
}

TEST(TextDecoderTest, SingleByteFilesAreLatin1WithTheWindowsCharactersInTheC1Range) {
  // Pieces of 3 bytes cut the input at points unrelated to its characters.
  const Decoded decoded = Decode(
      "Gr\xFC\xDF"
      "e \x80\x93\x9F\x81\xEF\xBB\xBF",
      TextDecoder::Encoding::kSingleByte, 3);
  // 0x81 is unassigned in the Windows code page and stays a control character; the bytes of a
  // UTF-8 byte order mark are three letters here.
  EXPECT_EQ(U"Gr\u00FC\u00DFe \u20AC\u201C\u0178\u0081\u00EF\u00BB\u00BF", decoded.characters);
  // Every byte has a mapping in this encoding, so nothing is flagged.
  EXPECT_FALSE(decoded.malformed);
}

}  // namespace
