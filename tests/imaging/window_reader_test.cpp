// The window reader: the bytes it serves in forward, backward and two-ended orders, how often it
// reads, and a file that shrank under it.
#include "host/imaging/window_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using imaging::WindowReader;

constexpr std::size_t kRange = 4000;

class WindowReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/window-reader-XXXXXX";
    fd_ = mkstemp(name);
    ASSERT_GE(fd_, 0);
    unlink(name);
    // Ten windows of bytes that differ from one position to the next.
    content_.resize(10 * WindowReader::kWindowSize + 123);
    for (std::size_t i = 0; i < content_.size(); ++i)
      content_[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    ASSERT_EQ(static_cast<ssize_t>(content_.size()), write(fd_, content_.data(), content_.size()));
  }
  void TearDown() override { close(fd_); }

  // Reads each range in turn, checks its bytes, and counts the ranges that needed a read.
  int Reads(const std::vector<std::uint64_t>& starts) {
    WindowReader reader(fd_, content_.size());
    int reads = 0;
    for (std::uint64_t start : starts) {
      const std::size_t length =
          static_cast<std::size_t>(std::min<std::uint64_t>(kRange, content_.size() - start));
      reads += reader.Holds(start, length) ? 0 : 1;
      std::string error;
      const auto bytes = reader.Read(start, length, error);
      EXPECT_TRUE(bytes) << error;
      if (!bytes) return -1;
      EXPECT_EQ(content_.substr(start, length), std::string(*bytes)) << "at " << start;
    }
    return reads;
  }

  int fd_ = -1;
  std::string content_;
};

TEST_F(WindowReaderTest, ForwardBackwardAndTwoEndedRunsReadEachWindowOnce) {
  std::vector<std::uint64_t> forward, backward, booklet;
  const std::uint64_t pages = content_.size() / kRange;
  for (std::uint64_t page = 0; page < pages; ++page) {
    forward.push_back(page * kRange);
    backward.push_back((pages - 1 - page) * kRange);
  }
  // A booklet's order: last, first, second, second last, ... until the two ends meet.
  for (std::uint64_t low = 0, high = pages - 1; low < high; ++low, --high) {
    const bool back = low % 2 == 0;
    booklet.push_back((back ? high : low) * kRange);
    booklet.push_back((back ? low : high) * kRange);
  }
  const int windows = static_cast<int>(content_.size() / WindowReader::kWindowSize) + 1;
  EXPECT_LE(Reads(forward), windows + 1);
  // A backward run's first window is placed forward; from then on each holds the pages before.
  EXPECT_LE(Reads(backward), windows + 2);
  EXPECT_LE(Reads(booklet), windows + 4);
}

TEST_F(WindowReaderTest, AFileThatShrankIsReportedNotRead) {
  WindowReader reader(fd_, content_.size());
  ASSERT_EQ(0, ftruncate(fd_, static_cast<off_t>(WindowReader::kWindowSize)));
  std::string error;
  EXPECT_FALSE(reader.Read(3 * WindowReader::kWindowSize, kRange, error));
  EXPECT_EQ("The document changed while it was imposed", error);
  // A range past the size the reader was given is refused the same way.
  error.clear();
  EXPECT_FALSE(reader.Read(content_.size() - 10, kRange, error));
  EXPECT_EQ("The document changed while it was imposed", error);
}

}  // namespace
