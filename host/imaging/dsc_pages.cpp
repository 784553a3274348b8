// One pass over a DSC document, line by line through a fixed buffer: the page ranges and the
// header facts of the page index.
#include "host/imaging/dsc_pages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace imaging {
namespace {

// Only this much of a line is kept: every comment the index reads fits in it.
constexpr std::size_t kKeptLineSize = 4096;

// Comments that describe the whole document's pages, left out of an imposed document.
constexpr std::string_view kDocumentComments[] = {
    "%%Pages:",         "%%BoundingBox:", "%%HiResBoundingBox:",
    "%%DocumentMedia:", "%%Orientation:", "%%PageOrder:",
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A keyword comment such as %%Trailer, not followed by more letters of a longer keyword.
bool IsKeyword(std::string_view text, std::string_view keyword) {
  if (!StartsWith(text, keyword)) return false;
  if (text.size() == keyword.size()) return true;
  const char next = text[keyword.size()];
  return next == ' ' || next == '\t' || next == ':';
}

// Reads up to `count` numbers from `text`; stops at the first token that is not one.
std::vector<double> Numbers(std::string_view text, std::size_t count) {
  std::vector<double> numbers;
  std::string copy(text);
  const char* at = copy.c_str();
  while (numbers.size() < count) {
    char* end = nullptr;
    const double value = std::strtod(at, &end);
    if (end == at) break;
    numbers.push_back(value);
    at = end;
  }
  return numbers;
}

std::string_view AfterColon(std::string_view text) {
  const std::size_t colon = text.find(':');
  return colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
}

std::string_view TrimmedLeft(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::optional<PageSize> PositiveSize(double width, double height) {
  if (width > 0 && height > 0) return PageSize{width, height};
  return std::nullopt;
}

// "/PageSize [w h]" anywhere in a line.
std::optional<PageSize> PageSizeRequest(std::string_view line) {
  constexpr std::string_view kKey = "/PageSize";
  const std::size_t at = line.find(kKey);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = TrimmedLeft(line.substr(at + kKey.size()));
  if (rest.empty() || rest.front() != '[') return std::nullopt;
  const std::vector<double> size = Numbers(rest.substr(1), 2);
  if (size.size() != 2) return std::nullopt;
  return PositiveSize(size[0], size[1]);
}

class Scanner {
 public:
  explicit Scanner(DscIndex& index) : index_(index) { index_ = DscIndex(); }

  void Feed(const char* data, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
      if (skipBytes_ > 0) {
        const std::size_t taken = static_cast<std::size_t>(
            std::min<std::uint64_t>(skipBytes_, static_cast<std::uint64_t>(size - at)));
        at += taken;
        offset_ += taken;
        skipBytes_ -= taken;
        if (skipBytes_ == 0) lineStart_ = offset_;
        continue;
      }
      if (pendingReturn_) {
        // A CR ends its line; a LF right after it belongs to the same line end.
        pendingReturn_ = false;
        if (data[at] == '\n') {
          ++at;
          ++offset_;
        }
        EndLine();
        continue;
      }
      if (SkipToComment(data, size, at)) continue;
      // The line's end: the first LF, or a CR before it (searched with memchr, which reads
      // many bytes at a time).
      const void* feed = std::memchr(data + at, '\n', size - at);
      const std::size_t limit =
          feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - data) : size;
      const void* ret = std::memchr(data + at, '\r', limit - at);
      const std::size_t end =
          ret ? static_cast<std::size_t>(static_cast<const char*>(ret) - data) : limit;
      // Once the pages begin only comment lines are read for their text; of any other line
      // its first byte says enough. Before them the set-up's lines are read for /PageSize.
      const bool comment = !line_.empty() ? line_.front() == '%' : (end > at && data[at] == '%');
      const std::size_t keep = comment || index_.pages.empty() ? kKeptLineSize : 1;
      if (line_.size() < keep) line_.append(data + at, std::min(end - at, keep - line_.size()));
      offset_ += end - at;
      if (end == size) break;
      ++offset_;
      if (data[end] == '\n')
        EndLine();
      else
        pendingReturn_ = true;
      at = end + 1;
    }
  }

  void Finish() {
    if (pendingReturn_ || offset_ > lineStart_) EndLine();
    index_.fileSize = offset_;
    if (!inTrailer_) index_.trailerStart = offset_;
    if (!index_.pages.empty()) index_.pages.back().end = index_.trailerStart;
    if (inHeaderComments_) index_.headerCommentsEnd = offset_;
  }

 private:
  // Inside the pages only comment lines say anything, and most lines are no comment: from the
  // start of a line that is none, the next line that starts with "%" is searched for (memchr
  // again), and the lines in between are passed over whole. A line still in the making, a
  // data section counted in lines, or the last part of a line at the buffer's end is read line
  // by line. A CR ending one buffer and an LF starting the next then make an empty line more,
  // which says nothing.
  bool SkipToComment(const char* data, std::size_t size, std::size_t& at) {
    if (index_.pages.empty() || skipLines_ > 0 || !line_.empty() || offset_ != lineStart_ ||
        data[at] == '%')
      return false;
    std::size_t from = at + 1;
    while (const void* found = std::memchr(data + from, '%', size - from)) {
      const auto percent = static_cast<std::size_t>(static_cast<const char*>(found) - data);
      if (data[percent - 1] == '\n' || data[percent - 1] == '\r') {
        offset_ += percent - at;
        lineStart_ = offset_;
        at = percent;
        return true;
      }
      from = percent + 1;
    }
    // None in this buffer: every whole line left in it is passed over.
    const void* feed = memrchr(data + at, '\n', size - at);
    const void* ret = memrchr(data + at, '\r', size - at);
    const char* last = std::max(static_cast<const char*>(feed), static_cast<const char*>(ret));
    if (!last) return false;
    const auto next = static_cast<std::size_t>(last - data) + 1;
    offset_ += next - at;
    lineStart_ = offset_;
    at = next;
    return true;
  }

  void EndLine() {
    Line(lineStart_, offset_, line_);
    lineStart_ = offset_;
    line_.clear();
  }

  void Line(std::uint64_t start, std::uint64_t end, std::string_view text) {
    if (skipLines_ > 0) {
      --skipLines_;
      return;
    }
    if (firstLine_) {
      firstLine_ = false;
      index_.firstLineEnd = end;
      index_.headerCommentsEnd = end;
      return;
    }
    if (inHeaderComments_) {
      // The header comments end at %%EndComments, at the first line that is no comment, or at
      // the first structure comment of the body.
      const bool bodyLine = text.empty() || text.front() != '%' || StartsWith(text, "%%Begin") ||
                            IsKeyword(text, "%%Page") || IsKeyword(text, "%%Trailer") ||
                            IsKeyword(text, "%%EOF");
      if (!bodyLine) {
        index_.headerCommentsEnd = end;
        if (IsKeyword(text, "%%EndComments"))
          inHeaderComments_ = false;
        else
          DocumentComment(start, end, text);
        return;
      }
      inHeaderComments_ = false;
      index_.headerCommentsEnd = start;
    }
    if (!StartsWith(text, "%%")) {
      if (inSetup_ && depth_ == 0 && index_.pages.empty()) SetupLine(text);
      return;
    }
    if (DataSection(text)) return;
    if (depth_ > 0) {
      if (IsKeyword(text, "%%BeginDocument")) ++depth_;
      if (IsKeyword(text, "%%EndDocument")) --depth_;
      return;
    }
    if (IsKeyword(text, "%%BeginDocument")) {
      ++depth_;
    } else if (IsKeyword(text, "%%Page")) {
      if (inTrailer_) {
        // A page after a trailer: what looked like the trailer belongs to the page before.
        inTrailer_ = false;
        index_.documentComments.resize(trailerComments_);
      }
      if (!index_.pages.empty()) index_.pages.back().end = start;
      index_.pages.push_back({start, end, end});
      inSetup_ = false;
    } else if (!inTrailer_ && (IsKeyword(text, "%%Trailer") ||
                               (IsKeyword(text, "%%EOF") && !index_.pages.empty()))) {
      inTrailer_ = true;
      index_.trailerStart = start;
      trailerComments_ = index_.documentComments.size();
    } else if (inTrailer_) {
      DocumentComment(start, end, text);
    } else if (index_.pages.empty()) {
      if (IsKeyword(text, "%%BeginSetup")) inSetup_ = true;
      if (IsKeyword(text, "%%EndSetup")) inSetup_ = false;
    }
  }

  // %%BeginBinary: and %%BeginData: announce data whose bytes or lines are not read as lines.
  bool DataSection(std::string_view text) {
    if (IsKeyword(text, "%%BeginBinary")) {
      const std::vector<double> count = Numbers(AfterColon(text), 1);
      if (!count.empty() && count[0] > 0) skipBytes_ = static_cast<std::uint64_t>(count[0]);
      return true;
    }
    if (IsKeyword(text, "%%BeginData")) {
      std::string_view rest = AfterColon(text);
      const std::vector<double> count = Numbers(rest, 1);
      if (count.empty() || count[0] <= 0) return true;
      const auto amount = static_cast<std::uint64_t>(count[0]);
      if (rest.find("Lines") != std::string_view::npos)
        skipLines_ = amount;
      else
        skipBytes_ = amount;
      return true;
    }
    return false;
  }

  void SetupLine(std::string_view text) {
    if (StartsWith(text, "%")) return;
    if (std::optional<PageSize> size = PageSizeRequest(text)) {
      if (!index_.firstSetupPageSize) index_.firstSetupPageSize = size;
      index_.lastSetupPageSize = size;
    }
  }

  // A header or trailer comment: whole-document comments are noted and their values read; the
  // first value found counts, so a header's "(atend)" leaves the place to the trailer's.
  void DocumentComment(std::uint64_t start, std::uint64_t end, std::string_view text) {
    if (StartsWith(text, "%%+")) {
      if (continuing_) index_.documentComments.push_back({start, end - start});
      return;
    }
    continuing_ = false;
    bool known = false;
    for (std::string_view name : kDocumentComments) known = known || StartsWith(text, name);
    if (!known) return;
    continuing_ = true;
    index_.documentComments.push_back({start, end - start});
    const std::string_view value = TrimmedLeft(AfterColon(text));
    if (StartsWith(text, "%%BoundingBox:") && !index_.boundingBox) {
      const std::vector<double> box = Numbers(value, 4);
      if (box.size() == 4) index_.boundingBox = PositiveSize(box[2], box[3]);
    } else if (StartsWith(text, "%%DocumentMedia:") && !index_.documentMedia) {
      // "name width height weight colour type": the size follows the name.
      const std::size_t blank = value.find_first_of(" \t");
      if (blank != std::string_view::npos) {
        const std::vector<double> size = Numbers(value.substr(blank), 2);
        if (size.size() == 2) index_.documentMedia = PositiveSize(size[0], size[1]);
      }
    } else if (StartsWith(text, "%%Orientation:") && !index_.landscape) {
      if (StartsWith(value, "Landscape")) index_.landscape = true;
      if (StartsWith(value, "Portrait")) index_.landscape = false;
    }
  }

  DscIndex& index_;
  std::uint64_t offset_ = 0;
  std::uint64_t lineStart_ = 0;
  std::string line_;
  bool pendingReturn_ = false;
  bool firstLine_ = true;
  bool inHeaderComments_ = true;
  bool inSetup_ = false;
  bool inTrailer_ = false;
  bool continuing_ = false;
  int depth_ = 0;
  std::uint64_t skipBytes_ = 0;
  std::uint64_t skipLines_ = 0;
  std::size_t trailerComments_ = 0;
};

}  // namespace

bool IndexDscPages(std::istream& input, DscIndex& index, std::string& error) {
  Scanner scanner(index);
  std::vector<char> buffer(kDscReadSize);
  while (input) {
    input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = input.gcount();
    if (got > 0) scanner.Feed(buffer.data(), static_cast<std::size_t>(got));
  }
  if (input.bad()) {
    error = "Cannot read the document";
    return false;
  }
  scanner.Finish();
  return true;
}

}  // namespace imaging
