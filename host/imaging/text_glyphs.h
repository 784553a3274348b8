// The character set the text converter prints: the Western European characters of the resident
// PostScript fonts, re-encoded so that one byte names one glyph, and the fonts' widths.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace imaging::text {

// The proportional faces whose widths differ; the oblique faces share their upright's widths.
enum class ProportionalFace {
  kHelvetica,
  kHelveticaBold,
  kTimesRoman,
  kTimesBold,
  kTimesItalic,
  kTimesBoldItalic
};
constexpr std::size_t kProportionalFaces = 6;

// How a resident font measures its glyphs.
struct FontMetrics {
  bool monospaced = true;
  ProportionalFace face = ProportionalFace::kHelvetica;
};

// The metrics of a resident font by its PostScript name ("Courier", "Times-Roman", ...); none
// for a font the converter cannot measure.
std::optional<FontMetrics> FindResidentFont(std::string_view name);

// The byte that shows `character` in the re-encoded font, or none when the fonts have no glyph
// for it (control characters included).
std::optional<unsigned char> EncodeCharacter(char32_t character);

// The character a byte stands for in a Western European single-byte file: Latin-1, with the
// Windows code page's characters in 0x80-0x9F (its unassigned bytes stay C1 controls).
char32_t WindowsWesternCharacter(unsigned char byte);

// Combining marks (U+0300-U+036F), and the precomposed letter for a base and a mark when the
// fonts have it.
bool IsCombiningMark(char32_t character);
std::optional<char32_t> Compose(char32_t base, char32_t mark);

// The glyph name of a code of the re-encoded font; null for an unused code.
const char* GlyphName(unsigned char code);

// A glyph's advance width in 1/1000 em; 0 for an unused code.
int GlyphWidth(const FontMetrics& font, unsigned char code);

}  // namespace imaging::text
