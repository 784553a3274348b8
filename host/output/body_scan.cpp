// Line-start searches over the job body, a window at a time.
#include "host/output/body_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host::output {
namespace {

constexpr std::size_t kWindowSize = std::size_t{1} << 20;
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

constexpr std::string_view kBeginDocument = "%%BeginDocument";
constexpr std::string_view kEndDocument = "%%EndDocument";
constexpr std::string_view kEndComments = "%%EndComments";

// A line starts after LF, and after a CR that is not the first half of CR LF.
bool IsLineStart(char previous, char current) {
  return previous == '\n' || (previous == '\r' && current != '\n');
}

bool IsLineStartAt(const ScanWindow& window, std::size_t index) {
  char previous = index == 0 ? window.before : window.data[index - 1];
  return IsLineStart(previous, window.data[index]);
}

// The first line start at or after `from` where `pattern` begins.
std::size_t FindAtLineStart(const ScanWindow& window, std::string_view pattern, std::size_t from) {
  while (from + pattern.size() <= window.size) {
    const void* hit =
        memmem(window.data + from, window.size - from, pattern.data(), pattern.size());
    if (!hit) return kNotFound;
    auto index = static_cast<std::size_t>(static_cast<const char*>(hit) - window.data);
    if (IsLineStartAt(window, index)) return index;
    from = index + 1;
  }
  return kNotFound;
}

// The first LF or CR at or after `from`.
std::size_t FindNewline(const char* data, std::size_t size, std::size_t from) {
  if (from >= size) return kNotFound;
  const void* lf = std::memchr(data + from, '\n', size - from);
  std::size_t limit = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
  const void* cr = std::memchr(data + from, '\r', limit - from);
  if (cr) return static_cast<std::size_t>(static_cast<const char*>(cr) - data);
  return lf ? limit : kNotFound;
}

// The last LF in the buffer, else the last CR; a window cut there ends with a whole line.
std::size_t FindLastNewline(const char* data, std::size_t size) {
  const void* lf = memrchr(data, '\n', size);
  if (lf) return static_cast<std::size_t>(static_cast<const char*>(lf) - data);
  const void* cr = memrchr(data, '\r', size);
  if (cr) return static_cast<std::size_t>(static_cast<const char*>(cr) - data);
  return kNotFound;
}

// The next line-start match of one pattern, remembered so that a search that moves forward in
// small steps does not scan the same bytes again.
class NextMatch {
 public:
  explicit NextMatch(std::string_view pattern) : pattern_(pattern) {}
  void Reset() { valid_ = false; }
  std::size_t At(const ScanWindow& window, std::size_t from) {
    if (!valid_ || (at_ != kNotFound && at_ < from)) {
      at_ = FindAtLineStart(window, pattern_, from);
      valid_ = true;
    }
    return at_;
  }

 private:
  std::string_view pattern_;
  std::size_t at_ = kNotFound;
  bool valid_ = false;
};

}  // namespace

bool BodyScanner::Scan(BodyPosition from, bool rangesOnly,
                       const std::function<bool(const ScanWindow&)>& visit) {
  char before = '\n';
  if (!ByteBefore(body_, from, before, error_)) return false;
  for (std::size_t index = from.segment; index < body_.size(); ++index) {
    const Segment& segment = body_[index];
    std::uint64_t start = index == from.segment ? from.offset : 0;
    if (start >= segment.size()) continue;
    if (segment.IsText()) {
      if (!rangesOnly) {
        ScanWindow window{segment.text.data() + start, segment.text.size() - start, index, start,
                          before};
        if (!visit(window)) return true;
      }
      before = segment.text.back();
      continue;
    }
    if (buffer_.empty()) buffer_.resize(kWindowSize);
    std::uint64_t offset = start;
    while (offset < segment.length) {
      auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>(segment.length - offset, kWindowSize));
      errno = 0;
      ssize_t got = ReadAt(segment.source->fd(), buffer_.data(), want, segment.offset + offset);
      if (got != static_cast<ssize_t>(want)) {
        error_ = "Cannot read " + segment.source->path() + ": " +
                 (got < 0 ? ErrorText(errno)
                          : std::string("the file is shorter than when it was spooled"));
        return false;
      }
      // Cut the window after its last line end unless this is the segment's last window.
      std::size_t size = want;
      if (offset + want < segment.length) {
        std::size_t last = FindLastNewline(buffer_.data(), want);
        if (last != kNotFound) size = last + 1;
      }
      ScanWindow window{buffer_.data(), size, index, offset, before};
      if (!visit(window)) return true;
      before = buffer_[size - 1];
      offset += size;
    }
  }
  return true;
}

bool FindMarkerLine(const SegmentList& body, std::string_view marker,
                    std::optional<BodyPosition>& lineStart, std::string& error) {
  lineStart.reset();
  if (marker.empty()) return true;
  BodyScanner scanner(body);
  int depth = 0;  // how many embedded documents enclose the current line
  NextMatch markerMatch(marker), beginMatch(kBeginDocument), endMatch(kEndDocument);
  bool ok = scanner.Scan({}, false, [&](const ScanWindow& window) {
    markerMatch.Reset();
    beginMatch.Reset();
    endMatch.Reset();
    std::size_t position = 0;
    while (true) {
      std::size_t begin = beginMatch.At(window, position);
      if (depth == 0) {
        std::size_t found = markerMatch.At(window, position);
        if (found != kNotFound && (begin == kNotFound || found <= begin)) {
          lineStart = BodyPosition{window.segment, window.offset + found};
          return false;
        }
        if (begin == kNotFound) return true;
        depth = 1;
        position = begin + 1;
        continue;
      }
      std::size_t end = endMatch.At(window, position);
      if (begin == kNotFound && end == kNotFound) return true;
      if (begin != kNotFound && (end == kNotFound || begin < end)) {
        ++depth;
        position = begin + 1;
      } else {
        --depth;
        position = end + 1;
      }
    }
  });
  if (!ok) error = scanner.error();
  return ok;
}

bool FindLineEnd(const SegmentList& body, BodyPosition lineStart, BodyPosition& end,
                 std::string& error) {
  end = BodyPosition{body.size(), 0};
  BodyScanner scanner(body);
  bool readFailed = false;
  bool ok = scanner.Scan(lineStart, false, [&](const ScanWindow& window) {
    std::size_t newline = FindNewline(window.data, window.size, 0);
    if (newline == kNotFound) return true;
    std::uint64_t after = window.offset + newline + 1;
    if (window.data[newline] == '\r') {
      // A CR followed by LF ends the line after the LF, which may open the next window.
      const Segment& segment = body[window.segment];
      if (newline + 1 < window.size) {
        if (window.data[newline + 1] == '\n') ++after;
      } else if (!segment.IsText() && after < segment.length) {
        char next = 0;
        if (ReadAt(segment.source->fd(), &next, 1, segment.offset + after) != 1) {
          error = "Cannot read " + segment.source->path() + ": " + ErrorText(errno);
          readFailed = true;
          return false;
        }
        if (next == '\n') ++after;
      }
    }
    end = BodyPosition{window.segment, after};
    return false;
  });
  if (!ok) error = scanner.error();
  return ok && !readFailed;
}

bool FindHeaderEnd(const SegmentList& body, BodyPosition& end, std::string& error) {
  end = BodyPosition{body.size(), 0};
  std::optional<BodyPosition> endCommentsLine;
  BodyScanner scanner(body);
  bool ok = scanner.Scan({}, true, [&](const ScanWindow& window) {
    std::size_t position = 0;
    if (!IsLineStartAt(window, 0)) {
      // The window opens in the middle of a long line: go on at the next line.
      std::size_t newline = FindNewline(window.data, window.size, 0);
      if (newline == kNotFound) return true;
      position = newline + 1;
    }
    while (position < window.size) {
      if (!IsLineStartAt(window, position)) {
        ++position;  // the LF of a CR LF pair
        continue;
      }
      std::string_view line(window.data + position, window.size - position);
      if (line.starts_with(kEndComments)) {
        endCommentsLine = BodyPosition{window.segment, window.offset + position};
        return false;
      }
      if (line.front() != '%') {
        end = BodyPosition{window.segment, window.offset + position};
        return false;
      }
      std::size_t newline = FindNewline(window.data, window.size, position);
      if (newline == kNotFound) return true;
      position = newline + 1;
    }
    return true;
  });
  if (!ok) {
    error = scanner.error();
    return false;
  }
  if (endCommentsLine) return FindLineEnd(body, *endCommentsLine, end, error);
  return true;
}

bool ReadBodyStart(const SegmentList& body, std::size_t count, std::string& out,
                   std::string& error) {
  out.clear();
  if (count == 0) return true;
  BodyScanner scanner(body);
  bool ok = scanner.Scan({}, false, [&](const ScanWindow& window) {
    out.append(window.data, std::min(window.size, count - out.size()));
    return out.size() < count;
  });
  if (!ok) error = scanner.error();
  return ok;
}

}  // namespace host::output
