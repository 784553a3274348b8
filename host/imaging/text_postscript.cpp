// The text converter's PostScript: document structure, the re-encoded font and the lines.
#include "host/imaging/text_postscript.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "host/imaging/text_decoder.h"

namespace imaging::text {
namespace {

constexpr std::size_t kReadSize = 1 << 16;
constexpr std::size_t kStringLineLength = 200;  // DSC readers take lines up to 255 bytes
constexpr unsigned kFirstEncodedCode = 0x20;

std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

long WholePoints(double value) { return std::lround(value); }

// The prolog: the encoding of the printable codes, a procedure that copies a resident font
// with it (a glyph the font lacks, such as the euro sign in an old font, shows as the question
// mark rather than as nothing), and the procedure that shows a run.
void WriteProlog(std::ostream& out) {
  out << "%%BeginProlog\n"
         "%%BeginResource: procset TessalyText 1.0 0\n"
         "/TessalyEncoding 256 array def\n"
         "0 1 255 { TessalyEncoding exch /.notdef put } for\n"
         "TessalyEncoding "
      << kFirstEncodedCode << " [";
  for (unsigned code = kFirstEncodedCode; code < 256; ++code) {
    const char* name = GlyphName(static_cast<unsigned char>(code));
    out << ((code - kFirstEncodedCode) % 8 == 0 ? "\n" : " ") << '/' << (name ? name : ".notdef");
  }
  out << "\n] putinterval\n"
         "/TessalyReEncode {\n"
         "  findfont dup length dict begin\n"
         "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
         "  /Encoding [ TessalyEncoding {\n"
         "    dup CharStrings exch known not { pop /question } if } forall ] def\n"
         "  currentdict end definefont pop\n"
         "} bind def\n"
         "/T { moveto show } bind def\n"
         "%%EndResource\n"
         "%%EndProlog\n";
}

}  // namespace

std::string PostScriptString(std::string_view bytes) {
  std::string text = "(";
  std::size_t lineStart = 0;
  for (char signedByte : bytes) {
    if (text.size() - lineStart >= kStringLineLength) {
      // A backslash before a line end continues the string without adding to it.
      text += "\\\n";
      lineStart = text.size();
    }
    const auto byte = static_cast<unsigned char>(signedByte);
    if (byte == '(' || byte == ')' || byte == '\\') {
      text += '\\';
      text += static_cast<char>(byte);
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      text += escape;
    } else {
      text += static_cast<char>(byte);
    }
  }
  text += ')';
  return text;
}

PostScriptTextWriter::PostScriptTextWriter(std::ostream& out, const TextPage& page)
    : out_(out), page_(page) {
  const long width = WholePoints(page.paperWidth);
  const long height = WholePoints(page.paperHeight);
  out_ << "%!PS-Adobe-3.0\n"
          "%%Creator: Tessaly text to PostScript\n"
          "%%Pages: (atend)\n"
          "%%PageOrder: Ascend\n"
       << "%%BoundingBox: 0 0 " << width << ' ' << height << '\n'
       << "%%DocumentMedia: Plain " << width << ' ' << height << " 0 () ()\n"
       << "%%Orientation: " << (page.landscape ? "Landscape" : "Portrait") << '\n'
       << "%%DocumentNeededResources: font " << page.fontName << '\n'
       << "%%EndComments\n";
  WriteProlog(out_);
  out_ << "%%BeginSetup\n"
       << "%%IncludeResource: font " << page.fontName << '\n'
       << "/TessalyTextFont /" << page.fontName << " TessalyReEncode\n"
       << "/TessalyFont /TessalyTextFont findfont " << Points(page.fontSize)
       << " scalefont def\n"
          "%%EndSetup\n";
}

void PostScriptTextWriter::BeginPage() {
  ++pages_;
  out_ << "%%Page: " << pages_ << ' ' << pages_ << '\n'
       << "%%BeginPageSetup\n"
          "/TessalyPageSave save def\n";
  // Landscape: the page as read is turned a quarter counter-clockwise onto the paper.
  if (page_.landscape) out_ << Points(page_.paperWidth) << " 0 translate 90 rotate\n";
  out_ << "TessalyFont setfont\n"
          "%%EndPageSetup\n";
}

void PostScriptTextWriter::Line(int line, const std::vector<TextRun>& runs) {
  const std::string y = Points(page_.firstBaseline - line * page_.leading);
  for (const TextRun& run : runs) {
    const double x = page_.left + static_cast<double>(run.x) * page_.fontSize / 1000.0;
    out_ << PostScriptString(run.bytes) << ' ' << Points(x) << ' ' << y << " T\n";
  }
}

void PostScriptTextWriter::EndPage() {
  out_ << "TessalyPageSave restore\n"
          "showpage\n"
          "%%PageTrailer\n";
}

void PostScriptTextWriter::Finish() {
  out_ << "%%Trailer\n"
       << "%%Pages: " << pages_ << '\n'
       << "%%EOF\n";
}

TextConversion ConvertText(std::istream& in, std::ostream& out, const TextPage& page) {
  TextConversion result;
  std::vector<char> buffer(kReadSize);
  std::u32string characters;

  // A file that is not well-formed UTF-8 throughout is a single-byte file.
  TextDecoder checker(TextDecoder::Encoding::kUtf8);
  while (!checker.malformed() &&
         in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())).gcount() > 0) {
    characters.clear();
    checker.Decode({buffer.data(), static_cast<std::size_t>(in.gcount())}, characters);
  }
  characters.clear();
  checker.Finish(characters);
  result.utf8 = !checker.malformed();
  in.clear();
  in.seekg(0);

  PostScriptTextWriter writer(out, page);
  TextLayout layout(page.rules, writer);
  TextDecoder decoder(result.utf8 ? TextDecoder::Encoding::kUtf8
                                  : TextDecoder::Encoding::kSingleByte);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())).gcount() > 0) {
    characters.clear();
    decoder.Decode({buffer.data(), static_cast<std::size_t>(in.gcount())}, characters);
    layout.Add(characters);
  }
  characters.clear();
  decoder.Finish(characters);
  layout.Add(characters);
  layout.Finish();
  writer.Finish();
  result.pages = layout.pages();
  result.replaced = layout.replaced();
  return result;
}

}  // namespace imaging::text
