// The transmit queue's destinations: atomic file replacement, numbered job files, FIFOs and
// devices, standard output and raw TCP.
#include "host/output/transmit_queue.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

#include "host/output/spool_file.h"

namespace host::output {
namespace {

constexpr std::string_view kSocketScheme = "socket://";
constexpr const char* kDefaultRawPort = "9100";

// Writing to a pipe or socket whose reader went away raises SIGPIPE, which would end the
// process; while a job is written the signal is held back and discarded, so the write fails
// with EPIPE and is reported like any other failure.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipeSet_);
    sigaddset(&pipeSet_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet_, &previous_);
  }
  ~SigpipeGuard() {
    if (!alreadyPending_) {
      timespec zero{};
      while (sigtimedwait(&pipeSet_, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipeSet_;
  sigset_t previous_;
  bool alreadyPending_ = false;
};

struct CloseFd {
  int fd;
  ~CloseFd() {
    if (fd >= 0) close(fd);
  }
};

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets from open(..., 0666): what the umask allows.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Follows symbolic links from `path` to the name the job file is to have: the first name on
// the way that is not a link, which may not exist yet (a dangling link creates its target).
bool FollowLinks(const std::string& path, std::string& resolved, std::string& error) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit for one lookup
  resolved = path;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    struct stat info {};
    if (lstat(resolved.c_str(), &info) != 0) {
      if (errno == ENOENT) return true;
      error = "Cannot write job to " + path + ": " + ErrorText(errno);
      return false;
    }
    if (!S_ISLNK(info.st_mode)) return true;
    std::string target(PATH_MAX, '\0');
    ssize_t length = readlink(resolved.c_str(), target.data(), target.size());
    if (length < 0) {
      error = "Cannot write job to " + path + ": " + ErrorText(errno);
      return false;
    }
    target.resize(static_cast<std::size_t>(length));
    resolved = target.starts_with('/') ? target : FolderOf(resolved) + "/" + target;
  }
  error = "Cannot write job to " + path + ": " + ErrorText(ELOOP);
  return false;
}

// Writes the job into a new hidden file beside `target`, with permissions `mode`. On success
// `temporary` names the complete, closed file; on failure nothing is left behind.
bool WriteTemporary(const std::string& target, mode_t mode, const std::string& name,
                    const JobWriterFunction& write, std::string& temporary, std::string& error) {
  constexpr std::string_view kTemplate = ".XXXXXX";
  const std::string folder = FolderOf(target);
  // The temporary name is the target's with a dot before and a random part after; a long
  // target name is cut so that it still fits the folder.
  const std::size_t room = MaxFileNameLength(folder) - 1 - kTemplate.size();
  temporary = folder + "/." + CutAtCharacterBoundary(BaseOf(target), room) + std::string(kTemplate);
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "Cannot create a temporary file in " + folder + ": " + ErrorText(errno);
    return false;
  }
  // From here on every failure removes the temporary file.
  auto fail = [&](std::string text) {
    close(fd);
    unlink(temporary.c_str());
    error = std::move(text);
    return false;
  };
  if (fchmod(fd, mode) != 0) {
    return fail("Cannot write job to " + temporary + ": " + ErrorText(errno));
  }
  std::string writeError;
  if (!write(fd, name, writeError)) return fail(writeError);
  // A job can be made again from its document, so it is not forced to disk first: that would
  // cost as much as writing it.
  if (close(fd) != 0) {
    int closeError = errno;
    unlink(temporary.c_str());
    error = "Cannot write job to " + name + ": " + ErrorText(closeError);
    return false;
  }
  return true;
}

// Gives the written `temporary` file the first free name of NAME.EXT, NAME-2.EXT, NAME-3.EXT,
// ... (`target` being NAME.EXT). The rename refuses to replace, so two jobs written at once
// never end up under one name, whoever picked it first.
bool ClaimNumberedName(const std::string& temporary, const std::string& target,
                       std::string& claimed, std::string& error) {
  const std::string base = BaseOf(target);
  std::size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = base.size();
  const std::string stem = FolderOf(target) + "/" + base.substr(0, dot);
  const std::string extension = base.substr(dot);
  bool exclusiveRename = true;
  for (int number = 1; number <= kLastJobNumber; ++number) {
    std::string candidate = number == 1 ? target : stem + "-" + std::to_string(number) + extension;
    if (exclusiveRename) {
      if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) ==
          0) {
        claimed = candidate;
        return true;
      }
      exclusiveRename = errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP;
    }
    // A file system without an exclusive rename still creates a hard link only under a free
    // name; the temporary name then goes.
    if (!exclusiveRename && link(temporary.c_str(), candidate.c_str()) == 0) {
      unlink(temporary.c_str());
      claimed = candidate;
      return true;
    }
    if (errno != EEXIST) {
      error = "Cannot create " + candidate + ": " + ErrorText(errno);
      return false;
    }
  }
  error = "Cannot create a job file in " + FolderOf(target) + ": every name up to " + stem + "-" +
          std::to_string(kLastJobNumber) + extension + " is taken";
  return false;
}

// FIFOs and devices take the job as it is written: there is no file to replace.
bool SendToDevice(const std::string& target, const JobWriterFunction& write, std::string& error) {
  int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "Cannot write job to " + target + ": " + ErrorText(errno);
    return false;
  }
  bool written = write(fd, target, error);
  if (close(fd) != 0 && written) {
    error = "Cannot write job to " + target + ": " + ErrorText(errno);
    return false;
  }
  return written;
}

bool SendToFile(const std::string& target, const TransmitOptions& options,
                const JobWriterFunction& write, std::string& delivered, std::string& error) {
  std::string temporary;
  if (options.numbered) {
    if (!WriteTemporary(target, NewFileMode(), target, write, temporary, error)) return false;
    if (ClaimNumberedName(temporary, target, delivered, error)) return true;
    unlink(temporary.c_str());
    return false;
  }

  struct stat existing {};
  bool exists = stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) {
    error = "Cannot write job to " + target + ": " + ErrorText(errno);
    return false;
  }
  if (exists && S_ISDIR(existing.st_mode)) {
    error = "Cannot write job to " + target + ": " + ErrorText(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    if (!SendToDevice(target, write, error)) return false;
    delivered = target;
    return true;
  }
  // A link stays a link: the file it leads to is the one replaced.
  std::string file;
  if (!FollowLinks(target, file, error)) return false;
  // A replaced file keeps its permissions; a new one gets what the umask allows.
  mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
  if (!WriteTemporary(file, mode, target, write, temporary, error)) return false;
  // The rename keeps a partial job from ever being seen under the target's name.
  if (rename(temporary.c_str(), file.c_str()) != 0) {
    int renameError = errno;
    unlink(temporary.c_str());
    error = "Cannot replace " + target + ": " + ErrorText(renameError);
    return false;
  }
  delivered = target;
  return true;
}

// Connects with a time-out: a non-blocking connect, waited for with poll.
int ConnectWithTimeout(const addrinfo& address, std::string& error) {
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                  address.ai_protocol);
  if (fd < 0) {
    error = ErrorText(errno);
    return -1;
  }
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      error = ErrorText(errno);
      close(fd);
      return -1;
    }
    pollfd entry{fd, POLLOUT, 0};
    int ready;
    do {
      ready = poll(&entry, 1, kConnectTimeoutSeconds * 1000);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      error = "connection timed out after " + std::to_string(kConnectTimeoutSeconds) + " seconds";
      close(fd);
      return -1;
    }
    int status = 0;
    socklen_t length = sizeof status;
    if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &status, &length) != 0 || status != 0) {
      error = ErrorText(ready < 0 ? errno : status);
      close(fd);
      return -1;
    }
  }
  // The job itself is written with blocking calls.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool SendToSocket(const Destination& destination, const std::string& name,
                  const TransmitOptions& options, const JobWriterFunction& write,
                  std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int status = getaddrinfo(destination.host.c_str(), destination.port.c_str(), &hints, &found);
  if (status != 0) {
    error = "Cannot find printer " + destination.host + ": " + gai_strerror(status);
    return false;
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
  std::string why;
  int fd = -1;
  for (const addrinfo* address = found; address && fd < 0; address = address->ai_next) {
    fd = ConnectWithTimeout(*address, why);
  }
  if (fd < 0) {
    error = "Cannot connect to " + destination.host + ":" + destination.port + ": " + why;
    return false;
  }
  CloseFd closer{fd};
  // A printer that stops taking data makes a send wait no longer than the idle time-out; the
  // write then fails with EAGAIN (see WriteAll), and the job with it.
  if (options.idleTimeoutSeconds > 0) {
    timeval idle{};
    idle.tv_sec = options.idleTimeoutSeconds;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle) != 0) {
      error = "Cannot connect to " + destination.host + ":" + destination.port + ": " +
              ErrorText(errno);
      return false;
    }
  }
  if (!write(fd, name, error)) return false;
  // Tell the printer the job is complete; close() then sends what is still queued.
  shutdown(fd, SHUT_WR);
  return true;
}

}  // namespace

bool ParseDestination(const std::string& text, Destination& destination, std::string& error) {
  destination = Destination{};
  if (text.empty()) {
    error = "No destination for the job";
    return false;
  }
  if (text == "-") {
    destination.kind = Destination::Kind::kStandardOutput;
    return true;
  }
  if (!text.starts_with(kSocketScheme)) {
    destination.path = text;
    return true;
  }
  destination.kind = Destination::Kind::kSocket;
  std::string rest = text.substr(kSocketScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string port;
  if (rest.starts_with("[")) {
    auto closing = rest.find(']');
    if (closing == std::string::npos) {
      error = "Bad printer address " + text;
      return false;
    }
    destination.host = rest.substr(1, closing - 1);
    std::string after = rest.substr(closing + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "Bad printer address " + text;
        return false;
      }
      port = after.substr(1);
    }
  } else {
    auto colon = rest.rfind(':');
    destination.host = rest.substr(0, colon);
    if (colon != std::string::npos) port = rest.substr(colon + 1);
  }
  if (destination.host.empty()) {
    error = "Bad printer address " + text;
    return false;
  }
  if (port.empty()) {
    destination.port = kDefaultRawPort;
    return true;
  }
  char* end = nullptr;
  long number = std::strtol(port.c_str(), &end, 10);
  if (*end != '\0' || number < 1 || number > 65535 || port.front() == '+' || port.front() == '-') {
    error = "Bad port in printer address " + text;
    return false;
  }
  destination.port = std::to_string(number);
  return true;
}

bool Transmit(const std::string& destinationText, const TransmitOptions& options,
              const JobWriterFunction& write, std::string& delivered, std::string& error) {
  Destination destination;
  if (!ParseDestination(destinationText, destination, error)) return false;
  SigpipeGuard guard;
  switch (destination.kind) {
    case Destination::Kind::kFile:
      return SendToFile(destination.path, options, write, delivered, error);
    case Destination::Kind::kStandardOutput:
      if (!write(STDOUT_FILENO, destinationText, error)) return false;
      break;
    case Destination::Kind::kSocket:
      if (!SendToSocket(destination, destinationText, options, write, error)) return false;
      break;
  }
  delivered = destinationText;
  return true;
}

std::size_t MaxFileNameLength(const std::string& folder) {
  constexpr std::size_t kUsual = 255;
  long length = pathconf(folder.c_str(), _PC_NAME_MAX);
  // Too short a limit to hold a job name is taken as a wrong answer.
  return length < 32 ? kUsual : static_cast<std::size_t>(length);
}

std::string CutAtCharacterBoundary(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // The first byte left out must start a character: back off over the continuation bytes
  // (10xxxxxx) of the one that would be split, at most three of them.
  std::size_t cut = maxBytes;
  for (int backed = 0; backed < 3 && cut > 0; ++backed) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) break;
    --cut;
  }
  return std::string(text.substr(0, cut));
}

}  // namespace host::output
