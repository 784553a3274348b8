// Reading ranges of a file through two windows of a few megabytes. Imposition copies pages in
// orders that run forward (N-up), or forward and backward at once (a booklet takes its pages
// from both ends), and most pages are a few kilobytes: one read per window instead of one per
// page, with memory that does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imaging {

class WindowReader {
 public:
  static constexpr std::size_t kWindowSize = 2 * 1024 * 1024;
  // The longest range one call serves.
  static constexpr std::size_t kMaxRange = kWindowSize / 2;

  // Reads `fd` (not owned), which should hold `fileSize` bytes.
  WindowReader(int fd, std::uint64_t fileSize);

  // Whether [from, from + length) is served without reading.
  bool Holds(std::uint64_t from, std::size_t length) const;

  // The bytes [from, from + length), length at most kMaxRange. The view stays valid while the
  // calls after it are served without reading. Null, with `error` set, when the file cannot be
  // read or is shorter than it was.
  std::optional<std::string_view> Read(std::uint64_t from, std::size_t length, std::string& error);

  struct Window {
    std::vector<char> bytes;
    std::uint64_t start = 0;
    std::size_t size = 0;
    bool Holds(std::uint64_t from, std::size_t length) const {
      return from >= start && from - start + length <= size;
    }
  };

 private:
  int fd_;
  std::uint64_t fileSize_;
  Window windows_[2];
};

}  // namespace imaging
