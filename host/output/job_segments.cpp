// Editing and writing the job's segment list.
#include "host/output/job_segments.h"

#include <cerrno>
#include <utility>

namespace host::output {

Segment Segment::Text(std::string text) {
  Segment segment;
  segment.text = std::move(text);
  return segment;
}

// The segment shares ownership of the spool file, which keeps it alive while any segment still
// refers to it.
Segment Segment::Range(std::shared_ptr<SpoolFile> source, std::uint64_t offset,
                       std::uint64_t length) {
  Segment segment;
  segment.source = std::move(source);
  segment.offset = offset;
  segment.length = length;
  return segment;
}

std::uint64_t TotalSize(const SegmentList& segments) {
  std::uint64_t total = 0;
  for (const Segment& segment : segments) total += segment.size();
  return total;
}

bool ByteBefore(const SegmentList& segments, BodyPosition position, char& byte,
                std::string& error) {
  // Step back to the segment that holds the byte before the position.
  std::size_t index = position.segment;
  std::uint64_t offset = position.offset;
  // Steps back over a position at offset 0 and over empty segments. For example, {2, 0} with a
  // 5-byte segment 1 reads byte 4 of segment 1. Reaching the start of the list yields '\n'.
  while (offset == 0) {
    if (index == 0) {
      byte = '\n';
      return true;
    }
    --index;
    offset = segments[index].size();
  }
  const Segment& segment = segments[index];
  if (segment.IsText()) {
    byte = segment.text[offset - 1];
    return true;
  }
  // errno is cleared so that a read returning 0 bytes is reported as an unexpected end of file
  // rather than as a stale error.
  errno = 0;
  if (ReadAt(segment.source->fd(), &byte, 1, segment.offset + offset - 1) != 1) {
    error = "Cannot read " + segment.source->path() + ": " +
            (errno ? ErrorText(errno) : std::string("unexpected end of file"));
    return false;
  }
  return true;
}

void InsertSegment(SegmentList& segments, BodyPosition position, std::string text) {
  // A position at or past the end of the list appends the text.
  if (position.segment >= segments.size()) {
    segments.push_back(Segment::Text(std::move(text)));
    return;
  }
  auto at = segments.begin() + static_cast<std::ptrdiff_t>(position.segment);
  if (position.offset == 0) {
    segments.insert(at, Segment::Text(std::move(text)));
    return;
  }
  // An offset at or past the segment's end inserts after the segment without splitting it.
  if (position.offset >= at->size()) {
    segments.insert(at + 1, Segment::Text(std::move(text)));
    return;
  }
  // Split the segment in two around the new text.
  Segment tail;
  if (at->IsText()) {
    tail = Segment::Text(at->text.substr(position.offset));
    at->text.resize(position.offset);
  } else {
    // The range {offset 100, length 50} split at 20 becomes {100, 20}, then the text, then {120,
    // 30}.
    tail = Segment::Range(at->source, at->offset + position.offset, at->length - position.offset);
    at->length = position.offset;
  }
  // The index is taken before inserting, because insert may invalidate `at`.
  std::ptrdiff_t index = at - segments.begin();
  segments.insert(at + 1, Segment::Text(std::move(text)));
  segments.insert(segments.begin() + index + 2, std::move(tail));
}

void Coalesce(SegmentList& segments) {
  SegmentList merged;
  merged.reserve(segments.size());
  for (Segment& segment : segments) {
    // Texts always merge with each other. Ranges merge only when they are in the same file and
    // contiguous, so {0, 10} and {10, 5} become {0, 15}.
    if (segment.size() == 0) continue;
    if (!merged.empty()) {
      Segment& last = merged.back();
      if (last.IsText() && segment.IsText()) {
        last.text += segment.text;
        continue;
      }
      if (!last.IsText() && last.source == segment.source &&
          last.offset + last.length == segment.offset) {
        last.length += segment.length;
        continue;
      }
    }
    merged.push_back(std::move(segment));
  }
  // Segments merged into an earlier one are dropped together with the moved-from originals.
  segments = std::move(merged);
}

bool WriteSegments(const SegmentList& segments, int fd, const std::string& outName,
                   std::string& error) {
  // Writing stops at the first failure; bytes already written stay in `fd`.
  for (const Segment& segment : segments) {
    if (segment.IsText()) {
      if (!WriteAll(fd, segment.text.data(), segment.text.size())) {
        error = WriteFailureText(fd, outName, errno);
        return false;
      }
    } else if (!CopyRange(*segment.source, segment.offset, segment.length, fd, outName, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace host::output
