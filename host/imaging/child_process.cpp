// Starting a helper program with posix_spawn and watching it until it ends or its time runs out.
#include "host/imaging/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

extern char** environ;

namespace imaging {
namespace {

using Clock = std::chrono::steady_clock;

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// posix_spawn's attribute and file-action objects, destroyed however the start ends.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

// Moves a pipe end above the three standard descriptors, so that placing it on standard error
// in the child is a real duplicate (which drops close-on-exec).
int AboveStandardDescriptors(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

int RemainingMilliseconds(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `pid` until the deadline; true when it ended, with its wait status.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return true;
    if (ended < 0 && errno != EINTR) {
      // Nothing left to wait for (SIGCHLD ignored by the host): count it as a plain exit.
      status = 0;
      return true;
    }
    if (RemainingMilliseconds(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void KillAndReap(pid_t pid) {
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ChildOutcome RunChildProcess(const std::vector<std::string>& arguments,
                             std::chrono::milliseconds timeout, std::size_t errorLimit) {
  ChildOutcome outcome;
  if (arguments.empty()) {
    outcome.code = EINVAL;
    return outcome;
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    outcome.code = errno;
    return outcome;
  }
  Descriptor readEnd(AboveStandardDescriptors(ends[0]));
  Descriptor writeEnd(AboveStandardDescriptors(ends[1]));
  if (readEnd.get() < 0 || writeEnd.get() < 0) {
    outcome.code = errno;
    return outcome;
  }

  // Standard streams set, every other descriptor closed, signals as a fresh program expects
  // them, and a process group of its own so that a time-out ends whatever it started too.
  SpawnSetup setup;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  pid_t pid = 0;
  const int started =
      posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
  if (started != 0) {
    outcome.code = started;
    return outcome;
  }
  writeEnd.Reset();

  // Read standard error until the program closes it, keeping the first `errorLimit` bytes.
  const Clock::time_point deadline = Clock::now() + timeout;
  std::array<char, 4096> buffer;
  bool timedOut = false;
  for (;;) {
    pollfd watch{readEnd.get(), POLLIN, 0};
    const int ready = poll(&watch, 1, RemainingMilliseconds(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      timedOut = true;
      break;
    }
    if (ready < 0) break;
    const ssize_t count = read(readEnd.get(), buffer.data(), buffer.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;
    const std::size_t room =
        errorLimit > outcome.errorText.size() ? errorLimit - outcome.errorText.size() : 0;
    outcome.errorText.append(buffer.data(), std::min(room, static_cast<std::size_t>(count)));
  }
  readEnd.Reset();

  int status = 0;
  if (timedOut || !WaitUntil(pid, deadline, status)) {
    KillAndReap(pid);
    outcome.kind = ChildOutcome::Kind::kTimedOut;
    return outcome;
  }
  if (WIFSIGNALED(status)) {
    outcome.kind = ChildOutcome::Kind::kSignalled;
    outcome.code = WTERMSIG(status);
  } else {
    outcome.kind = ChildOutcome::Kind::kExited;
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  }
  return outcome;
}

std::optional<std::string> FindProgram(const std::string& name, const std::string& searchPath) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = searchPath.find(':', start);
    std::string folder = searchPath.substr(start, end == std::string::npos ? end : end - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

}  // namespace imaging
