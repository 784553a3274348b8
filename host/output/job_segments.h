// The job as a list of segments: literal texts and byte ranges of spool files. Edits split and
// insert segments; the document's bytes stay in their files until the job is written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/output/spool_file.h"

namespace host::output {

struct Segment {
  // A literal text when `source` is null, else `length` bytes of `source` from `offset`.
  std::string text;
  std::shared_ptr<SpoolFile> source;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;

  static Segment Text(std::string text);
  static Segment Range(std::shared_ptr<SpoolFile> source, std::uint64_t offset,
                       std::uint64_t length);
  bool IsText() const { return source == nullptr; }
  std::uint64_t size() const { return source ? length : text.size(); }
};

using SegmentList = std::vector<Segment>;

// A place in a segment list: `offset` bytes into segment `segment`. The end of the list is
// {list.size(), 0}.
struct BodyPosition {
  std::size_t segment = 0;
  std::uint64_t offset = 0;
  bool operator==(const BodyPosition&) const = default;
};

std::uint64_t TotalSize(const SegmentList& segments);

// The byte just before `position`, or '\n' at the start of the list (which counts as a line
// start). False with `error` set when a spool file cannot be read.
bool ByteBefore(const SegmentList& segments, BodyPosition position, char& byte, std::string& error);

// Inserts `text` at `position`, splitting the segment there. The text goes in as it is.
void InsertSegment(SegmentList& segments, BodyPosition position, std::string text);

// Merges neighbouring texts and neighbouring ranges of one file that follow each other, and
// drops empty segments; the bytes of the list do not change.
void Coalesce(SegmentList& segments);

// Writes every segment in order to `fd`; `outName` names the destination in `error`.
bool WriteSegments(const SegmentList& segments, int fd, const std::string& outName,
                   std::string& error);

}  // namespace host::output
