// Writing laid-out text as DSC PostScript, and the whole conversion of a text file.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "host/imaging/text_layout.h"
#include "host/imaging/text_page.h"

namespace imaging::text {

// `bytes` as a PostScript string literal: parentheses and backslashes escaped, bytes outside
// printable ASCII as octal escapes, and a line continuation before the output line grows past
// what DSC readers accept.
std::string PostScriptString(std::string_view bytes);

// Writes the document structure around the pages the layout hands over: header comments (the
// page count at the end, since the text is streamed), a prolog that re-encodes the resident
// font, one %%Page section per page with its own save and restore, and the trailer.
class PostScriptTextWriter : public PageSink {
 public:
  PostScriptTextWriter(std::ostream& out, const TextPage& page);

  void BeginPage() override;
  void Line(int line, const std::vector<TextRun>& runs) override;
  void EndPage() override;
  void Finish();

 private:
  std::ostream& out_;
  const TextPage& page_;
  long pages_ = 0;
};

struct TextConversion {
  long pages = 0;
  long replaced = 0;  // characters printed as the replacement
  bool utf8 = true;   // whether the text was read as UTF-8
};

// Converts the text of `in` (read twice: once to tell UTF-8 from a single-byte file, then to
// lay it out, so it must be seekable) into a PostScript document on `out`.
TextConversion ConvertText(std::istream& in, std::ostream& out, const TextPage& page);

}  // namespace imaging::text
