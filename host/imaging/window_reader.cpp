// Reading ranges of a file through two windows.
#include "host/imaging/window_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace imaging {

namespace {

// How far [from, from + length) lies from a window's bytes; an empty window is nearest.
std::uint64_t Distance(const WindowReader::Window& window, std::uint64_t from, std::size_t length) {
  if (window.size == 0) return 0;
  if (from + length <= window.start) return window.start - from;
  const std::uint64_t end = window.start + window.size;
  return from >= end ? from - end : 0;
}

}  // namespace

WindowReader::WindowReader(int fd, std::uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

bool WindowReader::Holds(std::uint64_t from, std::size_t length) const {
  return windows_[0].Holds(from, length) || windows_[1].Holds(from, length);
}

std::optional<std::string_view> WindowReader::Read(std::uint64_t from, std::size_t length,
                                                   std::string& error) {
  if (length > kMaxRange || from > fileSize_ || length > fileSize_ - from) {
    error = "The document changed while it was imposed";
    return std::nullopt;
  }
  for (int i = 0; i < 2; ++i) {
    if (windows_[i].Holds(from, length))
      return std::string_view(windows_[i].bytes.data() + (from - windows_[i].start), length);
  }
  // The window nearest the range is refilled (an empty one first): it was serving the run of
  // pages this range belongs to. A range below its start continues a backward run, so the new
  // window ends at the range's end and holds the pages before it; otherwise it starts at the
  // range and holds those after it.
  const int refill =
      Distance(windows_[0], from, length) <= Distance(windows_[1], from, length) ? 0 : 1;
  Window& window = windows_[refill];
  const bool backward = window.size > 0 && from < window.start;
  const std::uint64_t end = from + length;
  window.start = backward ? (end > kWindowSize ? end - kWindowSize : 0) : from;
  window.size =
      static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, fileSize_ - window.start));
  if (window.bytes.size() < window.size) window.bytes.resize(window.size);
  std::size_t done = 0;
  while (done < window.size) {
    const ssize_t got = pread(fd_, window.bytes.data() + done, window.size - done,
                              static_cast<off_t>(window.start + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      window.size = 0;
      error = got < 0 ? std::string("Cannot read the document: ") + std::strerror(errno)
                      : "The document changed while it was imposed";
      return std::nullopt;
    }
    done += static_cast<std::size_t>(got);
  }
  return std::string_view(window.bytes.data() + (from - window.start), length);
}

}  // namespace imaging
