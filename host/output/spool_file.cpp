// Spool files held open by the job, and the descriptor I/O that moves their bytes.
#include "host/output/spool_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace host::output {
namespace {

// Chunk sizes: large enough that system-call overhead disappears, small enough that memory
// stays flat whatever the document size.
constexpr std::uint64_t kKernelCopyChunk = std::uint64_t{1} << 30;
constexpr std::size_t kBufferedCopyChunk = std::size_t{1} << 20;

enum class CopyResult { kDone, kUnsupported, kFailed };

// Errors that mean "this copy path does not work for these descriptors", not a real failure.
bool IsUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EXDEV || error == EOPNOTSUPP ||
         error == EBADF || error == ETXTBSY;
}

// Waits until a non-blocking destination (a pipe set so by the caller's parent) can take more.
// A blocking descriptor reports EAGAIN only when its send time-out ran out: false, errno kept.
bool WaitWritable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) == 0) {
    errno = EAGAIN;
    return false;
  }
  pollfd entry{fd, POLLOUT, 0};
  poll(&entry, 1, -1);
  return true;
}

// Reports a source that ended before the range did: the file shrank after it was spooled.
std::string ShortInputText(const SpoolFile& in) {
  return "Cannot read " + in.path() + ": the file is shorter than when it was spooled";
}

// copy_file_range only serves regular files; it may reflink or copy inside the kernel.
CopyResult CopyWithCopyFileRange(const SpoolFile& in, std::uint64_t& offset,
                                 std::uint64_t& remaining, int out, const std::string& outName,
                                 std::string& error) {
  struct stat info {};
  if (fstat(out, &info) != 0 || !S_ISREG(info.st_mode)) return CopyResult::kUnsupported;
  bool started = false;
  while (remaining > 0) {
    auto in_offset = static_cast<off64_t>(offset);
    ssize_t copied = copy_file_range(in.fd(), &in_offset, out, nullptr,
                                     std::min(remaining, kKernelCopyChunk), 0);
    if (copied < 0) {
      if (errno == EINTR) continue;
      if (!started && IsUnsupported(errno)) return CopyResult::kUnsupported;
      error = WriteFailureText(out, outName, errno);
      return CopyResult::kFailed;
    }
    if (copied == 0) {
      error = ShortInputText(in);
      return CopyResult::kFailed;
    }
    started = true;
    offset += static_cast<std::uint64_t>(copied);
    remaining -= static_cast<std::uint64_t>(copied);
  }
  return CopyResult::kDone;
}

// sendfile serves files, pipes and sockets as the destination.
CopyResult CopyWithSendfile(const SpoolFile& in, std::uint64_t& offset, std::uint64_t& remaining,
                            int out, const std::string& outName, std::string& error) {
  bool started = false;
  while (remaining > 0) {
    auto in_offset = static_cast<off_t>(offset);
    ssize_t sent = sendfile(out, in.fd(), &in_offset, std::min(remaining, kKernelCopyChunk));
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && WaitWritable(out)) continue;
      if (!started && IsUnsupported(errno)) return CopyResult::kUnsupported;
      error = WriteFailureText(out, outName, errno);
      return CopyResult::kFailed;
    }
    if (sent == 0) {
      error = ShortInputText(in);
      return CopyResult::kFailed;
    }
    started = true;
    offset += static_cast<std::uint64_t>(sent);
    remaining -= static_cast<std::uint64_t>(sent);
  }
  return CopyResult::kDone;
}

bool CopyBuffered(const SpoolFile& in, std::uint64_t offset, std::uint64_t remaining, int out,
                  const std::string& outName, std::string& error) {
  std::vector<char> buffer(
      static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kBufferedCopyChunk)));
  while (remaining > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
    ssize_t got = ReadAt(in.fd(), buffer.data(), want, offset);
    if (got < 0) {
      error = "Cannot read " + in.path() + ": " + ErrorText(errno);
      return false;
    }
    if (got == 0) {
      error = ShortInputText(in);
      return false;
    }
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
      error = WriteFailureText(out, outName, errno);
      return false;
    }
    offset += static_cast<std::uint64_t>(got);
    remaining -= static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

std::shared_ptr<SpoolFile> SpoolFile::Open(const std::string& path, std::string& reason) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it changes nothing for regular files.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    reason = ErrorText(errno);
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    reason = ErrorText(errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? ErrorText(EISDIR) : std::string("not a regular file");
    close(fd);
    return nullptr;
  }
  return std::shared_ptr<SpoolFile>(
      new SpoolFile(fd, static_cast<std::uint64_t>(info.st_size), path, info.st_dev, info.st_ino));
}

SpoolFile::SpoolFile(int fd, std::uint64_t size, std::string path, dev_t device, ino_t inode)
    : fd_(fd), size_(size), path_(std::move(path)), device_(device), inode_(inode) {}

SpoolFile::~SpoolFile() { close(fd_); }

bool SpoolFile::PathStillNamesFile() const {
  struct stat info {};
  return stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_ &&
         static_cast<std::uint64_t>(info.st_size) == size_;
}

ssize_t ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && WaitWritable(fd)) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyRange(const SpoolFile& in, std::uint64_t offset, std::uint64_t length, int out,
               const std::string& outName, std::string& error) {
  std::uint64_t remaining = length;
  CopyResult result = CopyWithCopyFileRange(in, offset, remaining, out, outName, error);
  if (result == CopyResult::kUnsupported) {
    result = CopyWithSendfile(in, offset, remaining, out, outName, error);
  }
  if (result == CopyResult::kUnsupported) {
    return CopyBuffered(in, offset, remaining, out, outName, error);
  }
  return result == CopyResult::kDone;
}

std::string WriteFailureText(int fd, const std::string& outName, int error) {
  std::string text = "Cannot write job to " + outName + ": ";
  timeval timeout{};
  socklen_t length = sizeof timeout;
  if (error == EAGAIN && getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, &length) == 0 &&
      timeout.tv_sec > 0) {
    return text + "the printer took no data for " + std::to_string(timeout.tv_sec) +
           (timeout.tv_sec == 1 ? " second" : " seconds");
  }
  return text + ErrorText(error);
}

std::string ErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in `buffer`.
  return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace host::output
