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

// Bytes of the body handed to a scan: `data[0..size)` sits `offset` bytes into segment
// `segment`; `before` is the byte that precedes data[0] in the body ('\n' at its start).
// Windows end at a line end whenever a line end is within reach.
struct ScanWindow {
  const char* data;
  std::size_t size;
  std::size_t segment;
  std::uint64_t offset;
  char before;
};

class BodyScanner {
 public:
  explicit BodyScanner(const SegmentList& body) : body_(body) {}

  // Hands each window from `from` to `visit` until it returns false or the body ends. With
  // `rangesOnly`, texts inserted into the body are passed over. False when a spool file cannot
  // be read (see error()).
  bool Scan(BodyPosition from, bool rangesOnly,
            const std::function<bool(const ScanWindow&)>& visit);
  const std::string& error() const { return error_; }

 private:
  const SegmentList& body_;
  std::vector<char> buffer_;
  std::string error_;
};

// The start of the first line that begins with `marker`, passing over the lines of embedded
// documents (%%BeginDocument ... %%EndDocument, nested). Empty when there is none; false only
// on a read error.
bool FindMarkerLine(const SegmentList& body, std::string_view marker,
                    std::optional<BodyPosition>& lineStart, std::string& error);

// The position just after the line end of the line that starts at `lineStart` (LF, CR or CR LF),
// or the end of the body when that line has no line end.
bool FindLineEnd(const SegmentList& body, BodyPosition lineStart, BodyPosition& end,
                 std::string& error);

// Where the document's header comments end: just after its %%EndComments line, or else after
// the leading run of lines that begin with "%". Texts inserted into the body are passed over,
// so sections placed after the first line do not cut the header short.
bool FindHeaderEnd(const SegmentList& body, BodyPosition& end, std::string& error);

// The first `count` bytes of the body (fewer when it is shorter).
bool ReadBodyStart(const SegmentList& body, std::size_t count, std::string& out,
                   std::string& error);

}  // namespace host::output
