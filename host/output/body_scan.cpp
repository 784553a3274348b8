// Line-start searches over the job body, a window at a time.
#include "host/output/body_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host::output {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
constexpr std::size_t kSmallestWindow = 2;  // a CR and the byte after it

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

// Just after the line end that starts at data[newline], a CR LF pair counting as one.
std::size_t AfterLineEnd(const char* data, std::size_t size, std::size_t newline) {
  if (data[newline] == '\r' && newline + 1 < size && data[newline + 1] == '\n') return newline + 2;
  return newline + 1;
}

// Where a window of `size` bytes (at least 2) that more bytes follow ends: after its last LF,
// else after its last CR whose next byte it holds, else before a final CR.
std::size_t WindowCut(const char* data, std::size_t size) {
  if (const void* lf = memrchr(data, '\n', size)) {
    return static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
  }
  if (const void* cr = memrchr(data, '\r', size - 1)) {
    return static_cast<std::size_t>(static_cast<const char*>(cr) - data) + 1;
  }
  return data[size - 1] == '\r' ? size - 1 : size;
}

bool PassedOver(const Segment& segment, bool rangesOnly) { return rangesOnly && segment.IsText(); }

// The first place at or after `position` that holds a byte the scan sees; the end of the body
// when there is none.
BodyPosition NextScannedByte(const SegmentList& body, BodyPosition position, bool rangesOnly) {
  while (position.segment < body.size()) {
    const Segment& segment = body[position.segment];
    if (!PassedOver(segment, rangesOnly) && position.offset < segment.size()) return position;
    position = BodyPosition{position.segment + 1, 0};
  }
  return BodyPosition{body.size(), 0};
}

// The byte the scan sees just before `position`; '\n' at the start of the body.
bool ScannedByteBefore(const SegmentList& body, BodyPosition position, bool rangesOnly, char& byte,
                       std::string& error) {
  std::size_t index = std::min(position.segment, body.size());
  std::uint64_t offset = index < body.size() ? std::min(position.offset, body[index].size()) : 0;
  while (offset == 0 || PassedOver(body[index], rangesOnly)) {
    if (index == 0) {
      byte = '\n';
      return true;
    }
    --index;
    offset = body[index].size();
  }
  return ByteBefore(body, BodyPosition{index, offset}, byte, error);
}

// The place of the byte at `index` of a window whose bytes came in `pieces`.
BodyPosition PiecePosition(const std::vector<WindowPiece>& pieces, std::size_t index) {
  auto piece = std::upper_bound(
      pieces.begin(), pieces.end(), index,
      [](std::size_t wanted, const WindowPiece& candidate) { return wanted < candidate.start; });
  --piece;  // the last piece that starts at or before `index`
  return BodyPosition{piece->segment, piece->offset + (index - piece->start)};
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

BodyPosition ScanWindow::PositionAt(std::size_t index) const {
  return index >= size ? next : PiecePosition(*pieces, index);
}

BodyScanner::BodyScanner(const SegmentList& body, std::size_t windowSize)
    : body_(body), windowSize_(std::max(windowSize, kSmallestWindow)) {}

bool BodyScanner::Scan(BodyPosition from, bool rangesOnly,
                       const std::function<bool(const ScanWindow&)>& visit) {
  char before = '\n';
  if (!ScannedByteBefore(body_, from, rangesOnly, before, error_)) return false;
  BodyPosition position = NextScannedByte(body_, from, rangesOnly);
  while (position.segment < body_.size()) {
    if (buffer_.empty()) buffer_.resize(windowSize_);
    // Gather a window's worth of bytes from here on, across the edges of segments.
    pieces_.clear();
    std::size_t size = 0;
    BodyPosition at = position;
    while (size < buffer_.size() && at.segment < body_.size()) {
      const Segment& segment = body_[at.segment];
      if (PassedOver(segment, rangesOnly) || at.offset >= segment.size()) {
        at = BodyPosition{at.segment + 1, 0};
        continue;
      }
      auto take = static_cast<std::size_t>(
          std::min<std::uint64_t>(segment.size() - at.offset, buffer_.size() - size));
      if (segment.IsText()) {
        std::memcpy(buffer_.data() + size, segment.text.data() + at.offset, take);
      } else {
        errno = 0;
        ssize_t got =
            ReadAt(segment.source->fd(), buffer_.data() + size, take, segment.offset + at.offset);
        if (got != static_cast<ssize_t>(take)) {
          error_ = "Cannot read " + segment.source->path() + ": " +
                   (got < 0 ? ErrorText(errno)
                            : std::string("the file is shorter than when it was spooled"));
          return false;
        }
      }
      pieces_.push_back(WindowPiece{size, at.segment, at.offset});
      size += take;
      at.offset += take;
    }
    // Cut the window after a line end unless nothing follows it; the rest opens the next one.
    BodyPosition after = NextScannedByte(body_, at, rangesOnly);
    std::size_t cut = after.segment < body_.size() ? WindowCut(buffer_.data(), size) : size;
    BodyPosition next = cut == size ? after : PiecePosition(pieces_, cut);
    ScanWindow window{buffer_.data(), cut, before, &pieces_, next};
    if (!visit(window)) return true;
    before = buffer_[cut - 1];
    position = next;
  }
  return true;
}

bool FindMarkerLine(const SegmentList& body, std::string_view marker,
                    std::optional<BodyPosition>& lineStart, std::string& error,
                    std::size_t windowSize) {
  lineStart.reset();
  if (marker.empty() || marker.find_first_of("\r\n") != std::string_view::npos) return true;
  // A pattern at the start of a window's first line must fit in the window.
  BodyScanner scanner(body, std::max({windowSize, marker.size(), kBeginDocument.size()}));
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
        // The %%BeginDocument line itself already belongs to the embedded document.
        std::size_t found = markerMatch.At(window, position);
        if (found != kNotFound && (begin == kNotFound || found < begin)) {
          lineStart = window.PositionAt(found);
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
                 std::string& error, std::size_t windowSize) {
  end = BodyPosition{body.size(), 0};
  BodyScanner scanner(body, windowSize);
  bool ok = scanner.Scan(lineStart, false, [&](const ScanWindow& window) {
    std::size_t newline = FindNewline(window.data, window.size, 0);
    if (newline == kNotFound) return true;
    // A window never ends between CR and LF, so a CR LF pair is whole here.
    end = window.PositionAt(AfterLineEnd(window.data, window.size, newline));
    return false;
  });
  if (!ok) error = scanner.error();
  return ok;
}

bool FindHeaderEnd(const SegmentList& body, BodyPosition& end, std::string& error,
                   std::size_t windowSize) {
  end = BodyPosition{body.size(), 0};
  bool inEndComments = false;  // the %%EndComments line goes on into the next window
  BodyScanner scanner(body, std::max(windowSize, kEndComments.size()));
  bool ok = scanner.Scan({}, true, [&](const ScanWindow& window) {
    std::size_t position = 0;
    if (inEndComments || !IsLineStartAt(window, 0)) {
      // The window opens in the middle of a long line: the header ends after it when it is the
      // %%EndComments line, else the search goes on at the next line.
      std::size_t newline = FindNewline(window.data, window.size, 0);
      if (newline == kNotFound) return true;
      position = AfterLineEnd(window.data, window.size, newline);
      if (inEndComments) {
        end = window.PositionAt(position);
        return false;
      }
    }
    while (position < window.size) {
      std::string_view line(window.data + position, window.size - position);
      if (line.front() != '%') {
        end = window.PositionAt(position);
        return false;
      }
      bool endComments = line.starts_with(kEndComments);
      std::size_t newline = FindNewline(window.data, window.size, position);
      if (newline == kNotFound) {
        inEndComments = endComments;
        return true;
      }
      position = AfterLineEnd(window.data, window.size, newline);
      if (endComments) {
        end = window.PositionAt(position);
        return false;
      }
    }
    return true;
  });
  if (!ok) error = scanner.error();
  return ok;
}

bool ReadBodyStart(const SegmentList& body, std::size_t count, std::string& out,
                   std::string& error) {
  out.clear();
  if (count == 0) return true;
  BodyScanner scanner(body, std::min(count, kScanWindowSize));
  bool ok = scanner.Scan({}, false, [&](const ScanWindow& window) {
    out.append(window.data, std::min(window.size, count - out.size()));
    return out.size() < count;
  });
  if (!ok) error = scanner.error();
  return ok;
}

}  // namespace host::output
