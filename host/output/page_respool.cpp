// Page fitting prologue and orientation reading.
#include "host/output/page_respool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/output/spool_file.h"

namespace host::output {
namespace {

// The header and the trailer are looked for in this much of each end of the file.
constexpr std::size_t kDscSearchSize = 64 * 1024;

// Header and trailer lines are matched by this prefix, and the value parsed is whatever follows
// its length.
constexpr std::string_view kOrientation = "%%Orientation:";
constexpr std::string_view kEndComments = "%%EndComments";

// Writes at most six significant digits. Values within 1e-9 of zero are written as 0, so a -0.0 in
// the matrix prints as "0" and not "-0".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::abs(value) < 1e-9 ? 0.0 : value);
  return text;
}

// The prologue; @MATRIX@ and @PAGESIZE@ are filled in. The dictionary RespoolToPaper keeps the
// system's own operators so that the wrappers below reach them whatever the document defines.
constexpr std::string_view kPrologueTemplate = R"(%%BeginResource: procset RespoolToPaper 1 0
userdict /RespoolToPaper 8 dict put
RespoolToPaper begin
/Matrix @MATRIX@ def
/PageSize @PAGESIZE@ def
/SetPageDevice systemdict /setpagedevice get def
/InitMatrix systemdict /initmatrix get def
/InitGraphics systemdict /initgraphics get def
/DefaultMatrix systemdict /defaultmatrix get def
% Apply: the page's default coordinates with the placement; the same result however often it runs
/Apply { //RespoolToPaper /InitMatrix get exec //RespoolToPaper /Matrix get concat } bind def
% Chain: proc -> { Apply proc }, a BeginPage that places the page before the document's own
/Chain {
  [ //RespoolToPaper /Apply get systemdict /exec get 4 -1 roll systemdict /exec get ] cvx
} bind def
end
% The document's page-device requests keep the driver's paper and the placement
userdict begin
/setpagedevice {
  dup length 2 add dict copy
  dup /PageSize known { dup /PageSize //RespoolToPaper /PageSize get put } if
  dup /BeginPage known {
    dup /BeginPage get //RespoolToPaper /Chain get exec 1 index /BeginPage 3 -1 roll put
  } if
  //RespoolToPaper /SetPageDevice get exec
} bind def
/initmatrix { //RespoolToPaper /Apply get exec } bind def
/initgraphics { //RespoolToPaper /InitGraphics get exec //RespoolToPaper /Apply get exec } bind def
/defaultmatrix {
  dup //RespoolToPaper /DefaultMatrix get exec
  //RespoolToPaper /Matrix get exch matrix concatmatrix exch copy
} bind def
end
% Ask for the paper and the placement; a device that refuses the size still gets the placement
mark {
  << /PageSize //RespoolToPaper /PageSize get
     /BeginPage currentpagedevice /BeginPage get //RespoolToPaper /Chain get exec >>
  //RespoolToPaper /SetPageDevice get exec
} stopped {
  cleartomark mark {
    << /BeginPage currentpagedevice /BeginPage get //RespoolToPaper /Chain get exec >>
    //RespoolToPaper /SetPageDevice get exec
  } stopped pop
} if
cleartomark
%%EndResource
)";

// Replaces only the first occurrence of `key`; a key that is absent leaves `text` unchanged.
void Replace(std::string& text, std::string_view key, const std::string& value) {
  auto at = text.find(key);
  if (at != std::string::npos) text.replace(at, key.size(), value);
}

// "Portrait" or "Landscape" after the colon; "(atend)" and anything else give kUnknown.
PageOrientation ParseOrientation(std::string_view value) {
  // A value with nothing but blanks gives kUnknown. Otherwise `first` finds a non-blank character,
  // so `last` below is never npos.
  auto first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return PageOrientation::kUnknown;
  value = value.substr(first);
  auto last = value.find_last_not_of(" \t\r\n");
  value = value.substr(0, last + 1);
  // The comparison is exact and case-sensitive: " Landscape\r" gives kLandscape, "landscape" gives
  // kUnknown.
  if (value == "Portrait") return PageOrientation::kPortrait;
  if (value == "Landscape") return PageOrientation::kLandscape;
  return PageOrientation::kUnknown;
}

// Splits on CR, LF or CRLF, with CRLF as one break. "a\n\nb" gives "a", "" and "b", and a final
// line break adds no empty line. The views point into `text`, so `text` must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  return lines;
}

}  // namespace

// Example: a 612x792 page on 595x842 paper without rotation. scale = min(595/612, 842/792) ≈
// 0.972, so the page becomes 595x770 with left 0 and bottom 36.
PagePlacement FitPageOnPaper(int appWidth, int appHeight, int paperWidth, int paperHeight,
                             bool rotate) {
  // Turned pages present their height across the paper.
  double across = rotate ? appHeight : appWidth;
  double along = rotate ? appWidth : appHeight;
  // The smaller ratio is the limiting side, so the scaled page fills one dimension and is centred
  // in the other.
  double scale = std::min(paperWidth / across, paperHeight / along);
  double left = (paperWidth - scale * across) / 2;
  double bottom = (paperHeight - scale * along) / 2;
  // With rotation the matrix maps x' = e - scale*y and y' = f + scale*x. Adding scale*across to e
  // moves the page's top edge to the left margin.
  if (!rotate) return {scale, 0, 0, scale, left, bottom};
  // (x, y) -> (left + scale * (height - y), bottom + scale * x)
  return {0, scale, -scale, 0, left + scale * across, bottom};
}

// The matrix entries go in as decimals through Number; the paper size goes in as whole points.
std::string RespoolPrologue(const PagePlacement& placement, int paperWidth, int paperHeight) {
  std::string text(kPrologueTemplate);
  Replace(text, "@MATRIX@",
          "[" + Number(placement.a) + " " + Number(placement.b) + " " + Number(placement.c) + " " +
              Number(placement.d) + " " + Number(placement.e) + " " + Number(placement.f) + "]");
  Replace(text, "@PAGESIZE@",
          "[" + std::to_string(paperWidth) + " " + std::to_string(paperHeight) + "]");
  return text;
}

std::optional<PageOrientation> ReadDocumentOrientation(const std::string& path,
                                                       std::string& error) {
  std::string reason;
  auto file = SpoolFile::Open(path, reason);
  if (!file) {
    error = "Cannot open " + path + ": " + reason;
    return std::nullopt;
  }
  // A file under 64 KB is read whole. An empty file gives an empty head, no lines and so an empty
  // result.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), kDscSearchSize)),
                   '\0');
  // Reading fewer bytes than the size recorded at open also counts as a failure.
  if (ReadAt(file->fd(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size())) {
    error = "Cannot read " + path + ": " + ErrorText(errno);
    return std::nullopt;
  }
  // The header: the comment lines up to %%EndComments or the first line that is not one.
  bool deferred = false;
  for (std::string_view line : Lines(head)) {
    // The header runs only while lines start with "%". A document whose first line is not a
    // comment has no header, and its orientation is never read.
    if (line.starts_with(kEndComments) || !line.starts_with("%")) break;
    if (!line.starts_with(kOrientation)) continue;
    PageOrientation found = ParseOrientation(line.substr(kOrientation.size()));
    // Only the first %%Orientation: line in the header is used. A value that is neither a known
    // name nor "(atend)" ends the search with an empty result.
    if (found != PageOrientation::kUnknown) return found;
    deferred = line.find("(atend)") != std::string_view::npos;
    break;
  }
  if (!deferred) return std::nullopt;
  // The trailer holds the deferred value; the last one in the file counts.
  std::uint64_t tailSize = std::min<std::uint64_t>(file->size(), kDscSearchSize);
  std::string tail(static_cast<std::size_t>(tailSize), '\0');
  if (ReadAt(file->fd(), tail.data(), tail.size(), file->size() - tailSize) !=
      static_cast<ssize_t>(tail.size())) {
    error = "Cannot read " + path + ": " + ErrorText(errno);
    return std::nullopt;
  }
  std::optional<PageOrientation> result;
  // Every line of the tail is checked, not only those after a trailer marker. A later valid value
  // overwrites an earlier one.
  for (std::string_view line : Lines(tail)) {
    if (!line.starts_with(kOrientation)) continue;
    PageOrientation found = ParseOrientation(line.substr(kOrientation.size()));
    if (found != PageOrientation::kUnknown) result = found;
  }
  return result;
}

}  // namespace host::output
