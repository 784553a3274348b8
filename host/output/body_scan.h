// Searching the job body line by line without holding it: the body is read a large window at a
// time and searched with memchr/memmem, so a marker missing from a 200 MB body costs one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/output/job_segments.h"

namespace host::output {

// How many bytes of the body a search reads at a time.
constexpr std::size_t kScanWindowSize = std::size_t{1} << 20;

// Where a run of a window's bytes comes from: the bytes from `start` on sit `offset` bytes into
// segment `segment`.
struct WindowPiece {
  std::size_t start;
  std::size_t segment;
  std::uint64_t offset;
};

// Bytes of the body handed to a scan, gathered across segment edges: `before` is the byte that
// precedes data[0] in the bytes scanned ('\n' at the start). A window that more bytes follow
// ends after its last LF, else after its last CR that is not its final byte, else (one long
// line) before a final CR or where the room ends. So it never ends between CR and LF, and a
// line that starts inside it after data[0] ends inside it too.
struct ScanWindow {
  const char* data;
  std::size_t size;
  char before;
  const std::vector<WindowPiece>* pieces;
  BodyPosition next;  // where the bytes after the window start

  // The place of data[index] in the body; `size` gives `next`.
  BodyPosition PositionAt(std::size_t index) const;
};

class BodyScanner {
 public:
  // `windowSize` is how many bytes a window holds at most (at least 2).
  explicit BodyScanner(const SegmentList& body, std::size_t windowSize = kScanWindowSize);

  // Hands each window from `from` to `visit` until it returns false or the body ends. With
  // `rangesOnly`, texts inserted into the body are passed over as if they were not there: the
  // windows hold only the spooled bytes, and a place just before a text's neighbour is given
  // after the text. False when a spool file cannot be read (see error()).
  bool Scan(BodyPosition from, bool rangesOnly,
            const std::function<bool(const ScanWindow&)>& visit);
  const std::string& error() const { return error_; }

 private:
  const SegmentList& body_;
  std::size_t windowSize_;
  std::vector<char> buffer_;
  std::vector<WindowPiece> pieces_;
  std::string error_;
};

// The searches below read `windowSize` bytes at a time (more when a pattern they look for is
// longer); tests pass small windows to reach the window edges with small bodies.

// The start of the first line that begins with `marker`, passing over embedded documents: every
// line from a %%BeginDocument line to its %%EndDocument line, nested. No line begins with an
// empty marker or with one that holds a line end. Empty when there is none; false only on a read
// error.
bool FindMarkerLine(const SegmentList& body, std::string_view marker,
                    std::optional<BodyPosition>& lineStart, std::string& error,
                    std::size_t windowSize = kScanWindowSize);

// The position just after the line end of the line that starts at `lineStart` (LF, CR or CR LF),
// or the end of the body when that line has no line end.
bool FindLineEnd(const SegmentList& body, BodyPosition lineStart, BodyPosition& end,
                 std::string& error, std::size_t windowSize = kScanWindowSize);

// Where the document's header comments end: just after its %%EndComments line, or else after
// the leading run of lines that begin with "%". The header is judged on the spooled bytes alone:
// texts inserted into the body are passed over, so sections placed after the first line do not
// cut the header short, and a text inserted where the header ends stays before that place.
bool FindHeaderEnd(const SegmentList& body, BodyPosition& end, std::string& error,
                   std::size_t windowSize = kScanWindowSize);

// The first `count` bytes of the body (fewer when it is shorter).
bool ReadBodyStart(const SegmentList& body, std::size_t count, std::string& out,
                   std::string& error);

}  // namespace host::output
