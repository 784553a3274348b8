// The glyphs the text converter prints through its re-encoded resident fonts, with their
// widths, and the resident fonts it knows.
#include "host/imaging/text_glyphs.h"

#include <algorithm>
#include <array>

namespace imaging::text {
namespace {

// One printable character: its code in the re-encoded font, its Unicode value, its glyph name
// in the resident fonts and its advance width (1/1000 em) in the proportional faces, in the
// order of ProportionalFace. Every glyph of the monospaced faces is 600 wide. The codes follow
// the Windows Western European code page: ASCII, the Latin-1 letters and signs at 0xA0-0xFF,
// and the euro sign, typographic quotes, dashes and the Latin-9 letters at 0x80-0x9F.
struct Glyph {
  // The byte the re-encoded font prints this glyph at. kRowsByCode maps it back to this row, so a
  // code repeated in the table would leave only its last row reachable.
  unsigned char code;
  // WindowsWesternCharacter returns this value for C1 bytes. EncodeCharacter searches it only
  // among rows whose code lies in 0x80 to 0x9F.
  char32_t unicode;
  // Names may repeat: 0x20 and 0xA0 both print as space, and 0x2D and 0xAD both print as hyphen.
  const char* name;
  // Indexed by the numeric value of ProportionalFace, one entry per face, and read only for
  // proportional fonts.
  std::array<int, kProportionalFaces> widths;
};

// Rows run in ascending code order. Control bytes below 0x20, 0x7F and the C1 codes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D have no row, so GlyphName gives them no name and proportional fonts give
// them no width.
constexpr Glyph kGlyphs[] = {
    {0x20, 0x0020, "space", {278, 278, 250, 250, 250, 250}},
    {0x21, 0x0021, "exclam", {278, 333, 333, 333, 333, 389}},
    {0x22, 0x0022, "quotedbl", {355, 474, 408, 555, 420, 555}},
    {0x23, 0x0023, "numbersign", {556, 556, 500, 500, 500, 500}},
    {0x24, 0x0024, "dollar", {556, 556, 500, 500, 500, 500}},
    {0x25, 0x0025, "percent", {889, 889, 833, 1000, 833, 833}},
    {0x26, 0x0026, "ampersand", {667, 722, 778, 833, 778, 778}},
    {0x27, 0x0027, "quotesingle", {191, 238, 180, 278, 214, 278}},
    {0x28, 0x0028, "parenleft", {333, 333, 333, 333, 333, 333}},
    {0x29, 0x0029, "parenright", {333, 333, 333, 333, 333, 333}},
    {0x2A, 0x002A, "asterisk", {389, 389, 500, 500, 500, 500}},
    {0x2B, 0x002B, "plus", {584, 584, 564, 570, 675, 570}},
    {0x2C, 0x002C, "comma", {278, 278, 250, 250, 250, 250}},
    {0x2D, 0x002D, "hyphen", {333, 333, 333, 333, 333, 333}},
    {0x2E, 0x002E, "period", {278, 278, 250, 250, 250, 250}},
    {0x2F, 0x002F, "slash", {278, 278, 278, 278, 278, 278}},
    {0x30, 0x0030, "zero", {556, 556, 500, 500, 500, 500}},
    {0x31, 0x0031, "one", {556, 556, 500, 500, 500, 500}},
    {0x32, 0x0032, "two", {556, 556, 500, 500, 500, 500}},
    {0x33, 0x0033, "three", {556, 556, 500, 500, 500, 500}},
    {0x34, 0x0034, "four", {556, 556, 500, 500, 500, 500}},
    {0x35, 0x0035, "five", {556, 556, 500, 500, 500, 500}},
    {0x36, 0x0036, "six", {556, 556, 500, 500, 500, 500}},
    {0x37, 0x0037, "seven", {556, 556, 500, 500, 500, 500}},
    {0x38, 0x0038, "eight", {556, 556, 500, 500, 500, 500}},
    {0x39, 0x0039, "nine", {556, 556, 500, 500, 500, 500}},
    {0x3A, 0x003A, "colon", {278, 333, 278, 333, 333, 333}},
    {0x3B, 0x003B, "semicolon", {278, 333, 278, 333, 333, 333}},
    {0x3C, 0x003C, "less", {584, 584, 564, 570, 675, 570}},
    {0x3D, 0x003D, "equal", {584, 584, 564, 570, 675, 570}},
    {0x3E, 0x003E, "greater", {584, 584, 564, 570, 675, 570}},
    {0x3F, 0x003F, "question", {556, 611, 444, 500, 500, 500}},
    {0x40, 0x0040, "at", {1015, 975, 921, 930, 920, 832}},
    {0x41, 0x0041, "A", {667, 722, 722, 722, 611, 667}},
    {0x42, 0x0042, "B", {667, 722, 667, 667, 611, 667}},
    {0x43, 0x0043, "C", {722, 722, 667, 722, 667, 667}},
    {0x44, 0x0044, "D", {722, 722, 722, 722, 722, 722}},
    {0x45, 0x0045, "E", {667, 667, 611, 667, 611, 667}},
    {0x46, 0x0046, "F", {611, 611, 556, 611, 611, 667}},
    {0x47, 0x0047, "G", {778, 778, 722, 778, 722, 722}},
    {0x48, 0x0048, "H", {722, 722, 722, 778, 722, 778}},
    {0x49, 0x0049, "I", {278, 278, 333, 389, 333, 389}},
    {0x4A, 0x004A, "J", {500, 556, 389, 500, 444, 500}},
    {0x4B, 0x004B, "K", {667, 722, 722, 778, 667, 667}},
    {0x4C, 0x004C, "L", {556, 611, 611, 667, 556, 611}},
    {0x4D, 0x004D, "M", {833, 833, 889, 944, 833, 889}},
    {0x4E, 0x004E, "N", {722, 722, 722, 722, 667, 722}},
    {0x4F, 0x004F, "O", {778, 778, 722, 778, 722, 722}},
    {0x50, 0x0050, "P", {667, 667, 556, 611, 611, 611}},
    {0x51, 0x0051, "Q", {778, 778, 722, 778, 722, 722}},
    {0x52, 0x0052, "R", {722, 722, 667, 722, 611, 667}},
    {0x53, 0x0053, "S", {667, 667, 556, 556, 500, 556}},
    {0x54, 0x0054, "T", {611, 611, 611, 667, 556, 611}},
    {0x55, 0x0055, "U", {722, 722, 722, 722, 722, 722}},
    {0x56, 0x0056, "V", {667, 667, 722, 722, 611, 667}},
    {0x57, 0x0057, "W", {944, 944, 944, 1000, 833, 889}},
    {0x58, 0x0058, "X", {667, 667, 722, 722, 611, 667}},
    {0x59, 0x0059, "Y", {667, 667, 722, 722, 556, 611}},
    {0x5A, 0x005A, "Z", {611, 611, 611, 667, 556, 611}},
    {0x5B, 0x005B, "bracketleft", {278, 333, 333, 333, 389, 333}},
    {0x5C, 0x005C, "backslash", {278, 278, 278, 278, 278, 278}},
    {0x5D, 0x005D, "bracketright", {278, 333, 333, 333, 389, 333}},
    {0x5E, 0x005E, "asciicircum", {469, 584, 469, 581, 422, 570}},
    {0x5F, 0x005F, "underscore", {556, 556, 500, 500, 500, 500}},
    {0x60, 0x0060, "grave", {333, 333, 333, 333, 333, 333}},
    {0x61, 0x0061, "a", {556, 556, 444, 500, 500, 500}},
    {0x62, 0x0062, "b", {556, 611, 500, 556, 500, 500}},
    {0x63, 0x0063, "c", {500, 556, 444, 444, 444, 444}},
    {0x64, 0x0064, "d", {556, 611, 500, 556, 500, 500}},
    {0x65, 0x0065, "e", {556, 556, 444, 444, 444, 444}},
    {0x66, 0x0066, "f", {278, 333, 333, 333, 278, 333}},
    {0x67, 0x0067, "g", {556, 611, 500, 500, 500, 500}},
    {0x68, 0x0068, "h", {556, 611, 500, 556, 500, 556}},
    {0x69, 0x0069, "i", {222, 278, 278, 278, 278, 278}},
    {0x6A, 0x006A, "j", {222, 278, 278, 333, 278, 278}},
    {0x6B, 0x006B, "k", {500, 556, 500, 556, 444, 500}},
    {0x6C, 0x006C, "l", {222, 278, 278, 278, 278, 278}},
    {0x6D, 0x006D, "m", {833, 889, 778, 833, 722, 778}},
    {0x6E, 0x006E, "n", {556, 611, 500, 556, 500, 556}},
    {0x6F, 0x006F, "o", {556, 611, 500, 500, 500, 500}},
    {0x70, 0x0070, "p", {556, 611, 500, 556, 500, 500}},
    {0x71, 0x0071, "q", {556, 611, 500, 556, 500, 500}},
    {0x72, 0x0072, "r", {333, 389, 333, 444, 389, 389}},
    {0x73, 0x0073, "s", {500, 556, 389, 389, 389, 389}},
    {0x74, 0x0074, "t", {278, 333, 278, 333, 278, 278}},
    {0x75, 0x0075, "u", {556, 611, 500, 556, 500, 556}},
    {0x76, 0x0076, "v", {500, 556, 500, 500, 444, 444}},
    {0x77, 0x0077, "w", {722, 778, 722, 722, 667, 667}},
    {0x78, 0x0078, "x", {500, 556, 500, 500, 444, 500}},
    {0x79, 0x0079, "y", {500, 556, 500, 500, 444, 444}},
    {0x7A, 0x007A, "z", {500, 500, 444, 444, 389, 389}},
    {0x7B, 0x007B, "braceleft", {334, 389, 480, 394, 400, 348}},
    {0x7C, 0x007C, "bar", {260, 280, 200, 220, 275, 220}},
    {0x7D, 0x007D, "braceright", {334, 389, 480, 394, 400, 348}},
    {0x7E, 0x007E, "asciitilde", {584, 584, 541, 520, 541, 570}},
    {0x80, 0x20AC, "Euro", {556, 556, 500, 500, 500, 500}},
    {0x82, 0x201A, "quotesinglbase", {222, 278, 333, 333, 333, 333}},
    {0x83, 0x0192, "florin", {556, 556, 500, 500, 500, 500}},
    {0x84, 0x201E, "quotedblbase", {333, 500, 444, 500, 556, 500}},
    {0x85, 0x2026, "ellipsis", {1000, 1000, 1000, 1000, 889, 1000}},
    {0x86, 0x2020, "dagger", {556, 556, 500, 500, 500, 500}},
    {0x87, 0x2021, "daggerdbl", {556, 556, 500, 500, 500, 500}},
    {0x88, 0x02C6, "circumflex", {333, 333, 333, 333, 333, 333}},
    {0x89, 0x2030, "perthousand", {1000, 1000, 1000, 1000, 1000, 1000}},
    {0x8A, 0x0160, "Scaron", {667, 667, 556, 556, 500, 556}},
    {0x8B, 0x2039, "guilsinglleft", {333, 333, 333, 333, 333, 333}},
    {0x8C, 0x0152, "OE", {1000, 1000, 889, 1000, 944, 944}},
    {0x8E, 0x017D, "Zcaron", {611, 611, 611, 667, 556, 611}},
    {0x91, 0x2018, "quoteleft", {222, 278, 333, 333, 333, 333}},
    {0x92, 0x2019, "quoteright", {222, 278, 333, 333, 333, 333}},
    {0x93, 0x201C, "quotedblleft", {333, 500, 444, 500, 556, 500}},
    {0x94, 0x201D, "quotedblright", {333, 500, 444, 500, 556, 500}},
    {0x95, 0x2022, "bullet", {350, 350, 350, 350, 350, 350}},
    {0x96, 0x2013, "endash", {556, 556, 500, 500, 500, 500}},
    {0x97, 0x2014, "emdash", {1000, 1000, 1000, 1000, 889, 1000}},
    {0x98, 0x02DC, "tilde", {333, 333, 333, 333, 333, 333}},
    {0x99, 0x2122, "trademark", {1000, 1000, 980, 1000, 980, 1000}},
    {0x9A, 0x0161, "scaron", {500, 556, 389, 389, 389, 389}},
    {0x9B, 0x203A, "guilsinglright", {333, 333, 333, 333, 333, 333}},
    {0x9C, 0x0153, "oe", {944, 944, 722, 722, 667, 722}},
    {0x9E, 0x017E, "zcaron", {500, 500, 444, 444, 389, 389}},
    {0x9F, 0x0178, "Ydieresis", {667, 667, 722, 722, 556, 611}},
    {0xA0, 0x00A0, "space", {278, 278, 250, 250, 250, 250}},
    {0xA1, 0x00A1, "exclamdown", {333, 333, 333, 333, 389, 389}},
    {0xA2, 0x00A2, "cent", {556, 556, 500, 500, 500, 500}},
    {0xA3, 0x00A3, "sterling", {556, 556, 500, 500, 500, 500}},
    {0xA4, 0x00A4, "currency", {556, 556, 500, 500, 500, 500}},
    {0xA5, 0x00A5, "yen", {556, 556, 500, 500, 500, 500}},
    {0xA6, 0x00A6, "brokenbar", {260, 280, 200, 220, 275, 220}},
    {0xA7, 0x00A7, "section", {556, 556, 500, 500, 500, 500}},
    {0xA8, 0x00A8, "dieresis", {333, 333, 333, 333, 333, 333}},
    {0xA9, 0x00A9, "copyright", {737, 737, 760, 747, 760, 747}},
    {0xAA, 0x00AA, "ordfeminine", {370, 370, 276, 300, 276, 266}},
    {0xAB, 0x00AB, "guillemotleft", {556, 556, 500, 500, 500, 500}},
    {0xAC, 0x00AC, "logicalnot", {584, 584, 564, 570, 675, 606}},
    {0xAD, 0x00AD, "hyphen", {333, 333, 333, 333, 333, 333}},
    {0xAE, 0x00AE, "registered", {737, 737, 760, 747, 760, 747}},
    {0xAF, 0x00AF, "macron", {333, 333, 333, 333, 333, 333}},
    {0xB0, 0x00B0, "degree", {400, 400, 400, 400, 400, 400}},
    {0xB1, 0x00B1, "plusminus", {584, 584, 564, 570, 675, 570}},
    {0xB2, 0x00B2, "twosuperior", {333, 333, 300, 300, 300, 300}},
    {0xB3, 0x00B3, "threesuperior", {333, 333, 300, 300, 300, 300}},
    {0xB4, 0x00B4, "acute", {333, 333, 333, 333, 333, 333}},
    {0xB5, 0x00B5, "mu", {556, 611, 500, 556, 500, 576}},
    {0xB6, 0x00B6, "paragraph", {537, 556, 453, 540, 523, 500}},
    {0xB7, 0x00B7, "periodcentered", {278, 278, 250, 250, 250, 250}},
    {0xB8, 0x00B8, "cedilla", {333, 333, 333, 333, 333, 333}},
    {0xB9, 0x00B9, "onesuperior", {333, 333, 300, 300, 300, 300}},
    {0xBA, 0x00BA, "ordmasculine", {365, 365, 310, 330, 310, 300}},
    {0xBB, 0x00BB, "guillemotright", {556, 556, 500, 500, 500, 500}},
    {0xBC, 0x00BC, "onequarter", {834, 834, 750, 750, 750, 750}},
    {0xBD, 0x00BD, "onehalf", {834, 834, 750, 750, 750, 750}},
    {0xBE, 0x00BE, "threequarters", {834, 834, 750, 750, 750, 750}},
    {0xBF, 0x00BF, "questiondown", {611, 611, 444, 500, 500, 500}},
    {0xC0, 0x00C0, "Agrave", {667, 722, 722, 722, 611, 667}},
    {0xC1, 0x00C1, "Aacute", {667, 722, 722, 722, 611, 667}},
    {0xC2, 0x00C2, "Acircumflex", {667, 722, 722, 722, 611, 667}},
    {0xC3, 0x00C3, "Atilde", {667, 722, 722, 722, 611, 667}},
    {0xC4, 0x00C4, "Adieresis", {667, 722, 722, 722, 611, 667}},
    {0xC5, 0x00C5, "Aring", {667, 722, 722, 722, 611, 667}},
    {0xC6, 0x00C6, "AE", {1000, 1000, 889, 1000, 889, 944}},
    {0xC7, 0x00C7, "Ccedilla", {722, 722, 667, 722, 667, 667}},
    {0xC8, 0x00C8, "Egrave", {667, 667, 611, 667, 611, 667}},
    {0xC9, 0x00C9, "Eacute", {667, 667, 611, 667, 611, 667}},
    {0xCA, 0x00CA, "Ecircumflex", {667, 667, 611, 667, 611, 667}},
    {0xCB, 0x00CB, "Edieresis", {667, 667, 611, 667, 611, 667}},
    {0xCC, 0x00CC, "Igrave", {278, 278, 333, 389, 333, 389}},
    {0xCD, 0x00CD, "Iacute", {278, 278, 333, 389, 333, 389}},
    {0xCE, 0x00CE, "Icircumflex", {278, 278, 333, 389, 333, 389}},
    {0xCF, 0x00CF, "Idieresis", {278, 278, 333, 389, 333, 389}},
    {0xD0, 0x00D0, "Eth", {722, 722, 722, 722, 722, 722}},
    {0xD1, 0x00D1, "Ntilde", {722, 722, 722, 722, 667, 722}},
    {0xD2, 0x00D2, "Ograve", {778, 778, 722, 778, 722, 722}},
    {0xD3, 0x00D3, "Oacute", {778, 778, 722, 778, 722, 722}},
    {0xD4, 0x00D4, "Ocircumflex", {778, 778, 722, 778, 722, 722}},
    {0xD5, 0x00D5, "Otilde", {778, 778, 722, 778, 722, 722}},
    {0xD6, 0x00D6, "Odieresis", {778, 778, 722, 778, 722, 722}},
    {0xD7, 0x00D7, "multiply", {584, 584, 564, 570, 675, 570}},
    {0xD8, 0x00D8, "Oslash", {778, 778, 722, 778, 722, 722}},
    {0xD9, 0x00D9, "Ugrave", {722, 722, 722, 722, 722, 722}},
    {0xDA, 0x00DA, "Uacute", {722, 722, 722, 722, 722, 722}},
    {0xDB, 0x00DB, "Ucircumflex", {722, 722, 722, 722, 722, 722}},
    {0xDC, 0x00DC, "Udieresis", {722, 722, 722, 722, 722, 722}},
    {0xDD, 0x00DD, "Yacute", {667, 667, 722, 722, 556, 611}},
    {0xDE, 0x00DE, "Thorn", {667, 667, 556, 611, 611, 611}},
    {0xDF, 0x00DF, "germandbls", {611, 611, 500, 556, 500, 500}},
    {0xE0, 0x00E0, "agrave", {556, 556, 444, 500, 500, 500}},
    {0xE1, 0x00E1, "aacute", {556, 556, 444, 500, 500, 500}},
    {0xE2, 0x00E2, "acircumflex", {556, 556, 444, 500, 500, 500}},
    {0xE3, 0x00E3, "atilde", {556, 556, 444, 500, 500, 500}},
    {0xE4, 0x00E4, "adieresis", {556, 556, 444, 500, 500, 500}},
    {0xE5, 0x00E5, "aring", {556, 556, 444, 500, 500, 500}},
    {0xE6, 0x00E6, "ae", {889, 889, 667, 722, 667, 722}},
    {0xE7, 0x00E7, "ccedilla", {500, 556, 444, 444, 444, 444}},
    {0xE8, 0x00E8, "egrave", {556, 556, 444, 444, 444, 444}},
    {0xE9, 0x00E9, "eacute", {556, 556, 444, 444, 444, 444}},
    {0xEA, 0x00EA, "ecircumflex", {556, 556, 444, 444, 444, 444}},
    {0xEB, 0x00EB, "edieresis", {556, 556, 444, 444, 444, 444}},
    {0xEC, 0x00EC, "igrave", {278, 278, 278, 278, 278, 278}},
    {0xED, 0x00ED, "iacute", {278, 278, 278, 278, 278, 278}},
    {0xEE, 0x00EE, "icircumflex", {278, 278, 278, 278, 278, 278}},
    {0xEF, 0x00EF, "idieresis", {278, 278, 278, 278, 278, 278}},
    {0xF0, 0x00F0, "eth", {556, 611, 500, 500, 500, 500}},
    {0xF1, 0x00F1, "ntilde", {556, 611, 500, 556, 500, 556}},
    {0xF2, 0x00F2, "ograve", {556, 611, 500, 500, 500, 500}},
    {0xF3, 0x00F3, "oacute", {556, 611, 500, 500, 500, 500}},
    {0xF4, 0x00F4, "ocircumflex", {556, 611, 500, 500, 500, 500}},
    {0xF5, 0x00F5, "otilde", {556, 611, 500, 500, 500, 500}},
    {0xF6, 0x00F6, "odieresis", {556, 611, 500, 500, 500, 500}},
    {0xF7, 0x00F7, "divide", {584, 584, 564, 570, 675, 570}},
    {0xF8, 0x00F8, "oslash", {611, 611, 500, 500, 500, 500}},
    {0xF9, 0x00F9, "ugrave", {556, 611, 500, 556, 500, 556}},
    {0xFA, 0x00FA, "uacute", {556, 611, 500, 556, 500, 556}},
    {0xFB, 0x00FB, "ucircumflex", {556, 611, 500, 556, 500, 556}},
    {0xFC, 0x00FC, "udieresis", {556, 611, 500, 556, 500, 556}},
    {0xFD, 0x00FD, "yacute", {500, 556, 500, 500, 444, 444}},
    {0xFE, 0x00FE, "thorn", {556, 611, 500, 556, 500, 500}},
    {0xFF, 0x00FF, "ydieresis", {500, 556, 500, 500, 444, 444}},
};

// A base letter followed by a combining mark (text in decomposed form) prints as the
// precomposed letter when the font has one.
struct Composition {
  // The letter the mark follows; only unaccented Latin letters appear here.
  char32_t base;
  // The combining mark, which in every row lies within the range IsCombiningMark accepts.
  char32_t mark;
  // The precomposed character. Every value in the table is one EncodeCharacter accepts: either a
  // Latin-1 letter or one of the Latin-9 letters placed in the C1 range, such as U+0160 at 0x8A.
  char32_t composed;
};

// Searched linearly by Compose. A pair not listed, such as Q with any mark, yields no composition.
constexpr Composition kCompositions[] = {
    {0x0041, 0x0300, 0x00C0}, {0x0041, 0x0301, 0x00C1}, {0x0041, 0x0302, 0x00C2},
    {0x0041, 0x0303, 0x00C3}, {0x0041, 0x0308, 0x00C4}, {0x0041, 0x030A, 0x00C5},
    {0x0043, 0x0327, 0x00C7}, {0x0045, 0x0300, 0x00C8}, {0x0045, 0x0301, 0x00C9},
    {0x0045, 0x0302, 0x00CA}, {0x0045, 0x0308, 0x00CB}, {0x0049, 0x0300, 0x00CC},
    {0x0049, 0x0301, 0x00CD}, {0x0049, 0x0302, 0x00CE}, {0x0049, 0x0308, 0x00CF},
    {0x004E, 0x0303, 0x00D1}, {0x004F, 0x0300, 0x00D2}, {0x004F, 0x0301, 0x00D3},
    {0x004F, 0x0302, 0x00D4}, {0x004F, 0x0303, 0x00D5}, {0x004F, 0x0308, 0x00D6},
    {0x0053, 0x030C, 0x0160}, {0x0055, 0x0300, 0x00D9}, {0x0055, 0x0301, 0x00DA},
    {0x0055, 0x0302, 0x00DB}, {0x0055, 0x0308, 0x00DC}, {0x0059, 0x0301, 0x00DD},
    {0x0059, 0x0308, 0x0178}, {0x005A, 0x030C, 0x017D}, {0x0061, 0x0300, 0x00E0},
    {0x0061, 0x0301, 0x00E1}, {0x0061, 0x0302, 0x00E2}, {0x0061, 0x0303, 0x00E3},
    {0x0061, 0x0308, 0x00E4}, {0x0061, 0x030A, 0x00E5}, {0x0063, 0x0327, 0x00E7},
    {0x0065, 0x0300, 0x00E8}, {0x0065, 0x0301, 0x00E9}, {0x0065, 0x0302, 0x00EA},
    {0x0065, 0x0308, 0x00EB}, {0x0069, 0x0300, 0x00EC}, {0x0069, 0x0301, 0x00ED},
    {0x0069, 0x0302, 0x00EE}, {0x0069, 0x0308, 0x00EF}, {0x006E, 0x0303, 0x00F1},
    {0x006F, 0x0300, 0x00F2}, {0x006F, 0x0301, 0x00F3}, {0x006F, 0x0302, 0x00F4},
    {0x006F, 0x0303, 0x00F5}, {0x006F, 0x0308, 0x00F6}, {0x0073, 0x030C, 0x0161},
    {0x0075, 0x0300, 0x00F9}, {0x0075, 0x0301, 0x00FA}, {0x0075, 0x0302, 0x00FB},
    {0x0075, 0x0308, 0x00FC}, {0x0079, 0x0301, 0x00FD}, {0x0079, 0x0308, 0x00FF},
    {0x007A, 0x030C, 0x017E},
};

// Chooses between the single kMonospacedWidth and the per-face widths of the glyph table.
enum class Metrics { kMonospaced, kProportional };

// One name accepted as a resident font, and how its widths are found.
struct ResidentFont {
  // Compared exactly and case-sensitively with the requested name: "courier" or "Courier " matches
  // no row.
  const char* name;
  Metrics metrics;
  // The Courier rows carry kHelvetica only to fill the field; GlyphWidth returns before reading it
  // for monospaced fonts.
  ProportionalFace face;  // for proportional fonts
};

// The description's FontName options. The oblique faces share the upright faces' widths.
constexpr ResidentFont kResidentFonts[] = {
    {"Courier", Metrics::kMonospaced, ProportionalFace::kHelvetica},
    {"Courier-Bold", Metrics::kMonospaced, ProportionalFace::kHelvetica},
    {"Courier-Oblique", Metrics::kMonospaced, ProportionalFace::kHelvetica},
    {"Courier-BoldOblique", Metrics::kMonospaced, ProportionalFace::kHelvetica},
    {"Helvetica", Metrics::kProportional, ProportionalFace::kHelvetica},
    {"Helvetica-Bold", Metrics::kProportional, ProportionalFace::kHelveticaBold},
    {"Helvetica-Oblique", Metrics::kProportional, ProportionalFace::kHelvetica},
    {"Helvetica-BoldOblique", Metrics::kProportional, ProportionalFace::kHelveticaBold},
    {"Times-Roman", Metrics::kProportional, ProportionalFace::kTimesRoman},
    {"Times-Bold", Metrics::kProportional, ProportionalFace::kTimesBold},
    {"Times-Italic", Metrics::kProportional, ProportionalFace::kTimesItalic},
    {"Times-BoldItalic", Metrics::kProportional, ProportionalFace::kTimesBoldItalic},
};

// The advance of every glyph of the Courier faces, in 1/1000 em: at a 10-point size, each
// character advances 6 points.
constexpr int kMonospacedWidth = 600;

// The glyph row of each code, or -1.
constexpr std::array<int, 256> RowsByCode() {
  // Indexed by byte value; its 256 entries cover every unsigned char, so no lookup can fall
  // outside it.
  std::array<int, 256> rows{};
  // Needed because 0 is itself a valid row, the one for code 0x20; without it, every unlisted code
  // would alias the space glyph.
  rows.fill(-1);
  // Each row writes its own index at its code, so a lookup costs one array read instead of a scan
  // of kGlyphs.
  for (std::size_t i = 0; i < std::size(kGlyphs); ++i) rows[kGlyphs[i].code] = static_cast<int>(i);
  return rows;
}

// Built at compile time, so GlyphName, GlyphWidth and WindowsWesternCharacter read a finished
// table with no start-up step.
constexpr std::array<int, 256> kRowsByCode = RowsByCode();

}  // namespace

// Maps a Unicode character to the byte the re-encoded font prints it at. U+0041 gives 0x41 and
// U+00E9 gives 0xE9 directly, and the scan finds U+2014 at 0x97. Control characters, U+007F, the
// C1 controls U+0080 to U+009F and anything outside the table give absent.
std::optional<unsigned char> EncodeCharacter(char32_t character) {
  // ASCII and Latin-1 keep their values; the C1 range holds other characters.
  if ((character >= 0x20 && character < 0x7F) || (character >= 0xA0 && character <= 0xFF))
    return static_cast<unsigned char>(character);
  // Only C1 rows are searched. Every other row's Unicode value equals its code and was handled
  // above, so this linear scan covers just the characters placed in 0x80 to 0x9F.
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.code >= 0x80 && glyph.code < 0xA0 && glyph.unicode == character) return glyph.code;
  }
  return std::nullopt;
}

// Decodes one byte of a Windows Western European file, as TextDecoder does for single-byte input.
// A C1 byte with a row gives that row's character, so 0x80 becomes U+20AC. A C1 byte without one,
// such as 0x81, comes back as the C1 control of the same value.
char32_t WindowsWesternCharacter(unsigned char byte) {
  // Bytes outside 0x80 to 0x9F have the same numbers in Unicode for this code page, including the
  // control bytes the table leaves out.
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const int row = kRowsByCode[byte];
  // Returning the byte itself for unlisted C1 codes keeps every byte decodable, never absent.
  return row < 0 ? char32_t{byte} : kGlyphs[row].unicode;
}

// Returns the precomposed form of base plus mark: 'e' with U+0301 gives U+00E9. The order matters,
// so mark then base finds nothing. A pair whose result is missing from the table stays absent even
// when Unicode defines a precomposed letter for it.
std::optional<char32_t> Compose(char32_t base, char32_t mark) {
  // Linear scan over the 58 rows; the first row matching both the base and the mark wins.
  for (const Composition& row : kCompositions) {
    if (row.base == base && row.mark == mark) return row.composed;
  }
  return std::nullopt;
}

// Recognises only the Combining Diacritical Marks block, U+0300 to U+036F; marks from other blocks
// count as ordinary characters here.
bool IsCombiningMark(char32_t character) { return character >= 0x300 && character <= 0x36F; }

// The PostScript glyph name for a byte of the re-encoded font, or nullptr for a byte with no row;
// callers must test for null before using it.
const char* GlyphName(unsigned char code) {
  const int row = kRowsByCode[code];
  return row < 0 ? nullptr : kGlyphs[row].name;
}

// Looks up a FontName option by exact name. It reports whether the widths are fixed and, if not,
// which face's column of the glyph table to use. An unknown name is absent rather than falling
// back to a default font.
std::optional<FontMetrics> FindResidentFont(std::string_view name) {
  // Twelve rows, searched in order; each name appears once, so the order does not change the
  // result.
  for (const ResidentFont& font : kResidentFonts) {
    // Metrics collapses into FontMetrics::monospaced, the only field GlyphWidth tests before
    // choosing a column.
    if (name == font.name) return FontMetrics{font.metrics == Metrics::kMonospaced, font.face};
  }
  return std::nullopt;
}

// Advance width of one encoded byte, in 1/1000 em. Monospaced fonts answer 600 for any byte, even
// one without a row. Proportional fonts read the face's column and answer 0 for a byte without a
// row, so summing widths skips it.
int GlyphWidth(const FontMetrics& font, unsigned char code) {
  if (font.monospaced) return kMonospacedWidth;
  // One table read. The same row serves GlyphName, so in a proportional font a byte without a name
  // never has a width.
  const int row = kRowsByCode[code];
  // The face's enum value is the column index; this assumes every ProportionalFace value is below
  // kProportionalFaces.
  return row < 0 ? 0 : kGlyphs[row].widths[static_cast<std::size_t>(font.face)];
}

}  // namespace imaging::text
