// Files the job takes its bytes from (the spooled input, imaging plug-in output), held open for
// the life of the job, and the descriptor I/O that copies their ranges without buffering them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace host::output {

// A read-only regular file kept open, so that renaming or removing its path later does not
// change the job. Its size is taken when it is opened.
class SpoolFile {
 public:
  // Opens `path`; a directory, a device or an unreadable file fails with `reason` set (the
  // cause only, without the path).
  static std::shared_ptr<SpoolFile> Open(const std::string& path, std::string& reason);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  const std::string& path() const { return path_; }
  // True while `path()` still names this very file (same device and inode), so a plug-in may
  // be handed the path instead of a copy.
  bool PathStillNamesFile() const;

 private:
  SpoolFile(int fd, std::uint64_t size, std::string path, dev_t device, ino_t inode);

  int fd_;
  std::uint64_t size_;
  std::string path_;
  dev_t device_;
  ino_t inode_;
};

// Reads up to `size` bytes at `offset`; fewer only at the end of the file. -1 on error (errno).
ssize_t ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);

// Writes all of `size` bytes; false on error (errno set). A descriptor opened non-blocking is
// waited for; on a blocking one EAGAIN means its send time-out (SO_SNDTIMEO) ran out with
// nothing taken, and is a failure.
bool WriteAll(int fd, const void* data, std::size_t size);

// The text of a failed write of the job to `fd`, named `outName`, with errno value `error`:
// a send time-out that ran out names its seconds.
std::string WriteFailureText(int fd, const std::string& outName, int error);

// Copies `length` bytes of `in` from `offset` to the current position of `out` with the
// kernel's copy paths (copy_file_range, sendfile), falling back to large buffered reads. On
// failure `error` says which side failed and why.
bool CopyRange(const SpoolFile& in, std::uint64_t offset, std::uint64_t length, int out,
               const std::string& outName, std::string& error);

// The text of errno value `error`.
std::string ErrorText(int error);

}  // namespace host::output
