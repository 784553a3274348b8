// The transmit queue's destinations: atomic file replacement, standard output and raw TCP.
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

// The mode a new file gets from open(..., 0666): what the umask allows.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool SendToFile(const std::string& target, const JobWriterFunction& write, std::string& error) {
  struct stat existing {};
  bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    error = "Cannot write job to " + target + ": " + ErrorText(EISDIR);
    return false;
  }
  std::string folder = FolderOf(target);
  auto slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = folder + "/." + base + ".XXXXXX";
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
  // A replaced file keeps its permissions; a new one gets what the umask allows.
  mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
  if (fchmod(fd, mode) != 0) {
    return fail("Cannot write job to " + temporary + ": " + ErrorText(errno));
  }
  std::string writeError;
  if (!write(fd, target, writeError)) return fail(writeError);
  // The rename keeps a partial job from ever being seen under the target's name. A job can be
  // made again from its document, so it is not forced to disk first: that would cost as much
  // as writing it.
  if (close(fd) != 0) {
    int closeError = errno;
    unlink(temporary.c_str());
    error = "Cannot write job to " + target + ": " + ErrorText(closeError);
    return false;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    int renameError = errno;
    unlink(temporary.c_str());
    error = "Cannot replace " + target + ": " + ErrorText(renameError);
    return false;
  }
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
                  const JobWriterFunction& write, std::string& error) {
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

bool Transmit(const std::string& destinationText, const JobWriterFunction& write,
              std::string& error) {
  Destination destination;
  if (!ParseDestination(destinationText, destination, error)) return false;
  SigpipeGuard guard;
  switch (destination.kind) {
    case Destination::Kind::kFile: return SendToFile(destination.path, write, error);
    case Destination::Kind::kStandardOutput: return write(STDOUT_FILENO, destinationText, error);
    case Destination::Kind::kSocket:
      return SendToSocket(destination, destinationText, write, error);
  }
  return false;
}

}  // namespace host::output
