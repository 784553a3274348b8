// Running a helper program: exit status and standard error, descriptors kept from it, the
// time-out, and finding the program on a search path.
#include "host/imaging/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "tests/support/plugin_fixture.h"

namespace {

using imaging::ChildOutcome;
using imaging::RunChildProcess;
using namespace std::chrono_literals;

// Runs `script` through /bin/sh -c, with a 10 second time-out and at most 4096 bytes of standard
// error kept unless the caller passes others.
ChildOutcome RunShell(const std::string& script, std::chrono::milliseconds timeout = 10s,
                      std::size_t limit = 4096) {
  return RunChildProcess({"/bin/sh", "-c", script}, timeout, limit);
}

TEST(ChildProcessTest, ReportsExitStatusAndStandardErrorAndPassesNoOtherDescriptor) {
  // A descriptor this process holds without close-on-exec, as a job writer's output might be.
  testing_support::TempDir dir;
  // The descriptor is opened without O_CLOEXEC, so the child inherits it unless RunChildProcess
  // closes it itself.
  const int open = ::open(dir.File("held").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(open, 0);
  // Moving it to 50 gives the script a fixed number to look for under /proc.
  ASSERT_EQ(50, dup2(open, 50));
  close(open);

  // $$ is the shell's own pid, so the loop reports which of 0, 1, 2 and 50 the child really holds.
  // The expected text leaves out "open 50" and "to-stdout": descriptor 50 is not passed on, and
  // only standard error reaches errorText.
  const ChildOutcome outcome = RunShell(
      "for fd in 0 1 2 50; do test -e /proc/$$/fd/$fd && echo \"open $fd\" >&2; done;"
      "echo to-stdout; exit 3");
  // Descriptor 50 stays open until the child has finished, so the child could have inherited it.
  close(50);
  EXPECT_EQ(ChildOutcome::Kind::kExited, outcome.kind);
  EXPECT_EQ(3, outcome.code);
  EXPECT_EQ("open 0\nopen 1\nopen 2\n", outcome.errorText);
}

TEST(ChildProcessTest, KeepsOnlyTheStartOfALongStandardError) {
  // A megabyte is far more than a pipe holds: the program finishes only if it is read on.
  const ChildOutcome outcome = RunShell("head -c 1048576 /dev/zero | tr '\\0' x >&2", 10s, 100);
  EXPECT_EQ(ChildOutcome::Kind::kExited, outcome.kind);
  EXPECT_EQ(0, outcome.code);
  EXPECT_EQ(std::string(100, 'x'), outcome.errorText);
}

TEST(ChildProcessTest, TellsSignalsAndFailedStarts) {
  // The shell kills itself, so the outcome is kSignalled and code holds the signal number, not an
  // exit status.
  const ChildOutcome signalled = RunShell("kill -TERM $$");
  EXPECT_EQ(ChildOutcome::Kind::kSignalled, signalled.kind);
  EXPECT_EQ(SIGTERM, signalled.code);

  // When exec fails, code carries the errno: ENOENT for a path that does not exist.
  const ChildOutcome missing = RunChildProcess({"/nonexistent/pdftops", "-v"}, 10s, 100);
  EXPECT_EQ(ChildOutcome::Kind::kNotStarted, missing.kind);
  EXPECT_EQ(ENOENT, missing.code);
}

// True once `pid` is gone or only a zombie waiting for its new parent.
bool Ended(const std::string& pid) {
  // Polls up to 200 times, 10 ms apart, so a process is given about two seconds to end.
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    // An unreadable stat file means the pid no longer exists.
    if (!std::getline(stat, line)) return true;
    // The state letter follows the last ')', because the command name in parentheses may itself
    // contain ')'.
    const std::size_t state = line.rfind(')');
    if (state != std::string::npos && line.compare(state, 3, ") Z") == 0) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(ChildProcessTest, ATimeOutKillsTheProgramAndWhatItStarted) {
  testing_support::TempDir dir;
  const std::string pidFile = dir.File("pid");
  const auto start = std::chrono::steady_clock::now();
  // The shell starts a background sleep, writes its pid, prints to standard error and waits. The
  // 300 ms time-out must end both the shell and the sleep.
  const ChildOutcome outcome =
      RunShell("sleep 30 & echo $! > " + pidFile + "; echo started >&2; wait", 300ms);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ChildOutcome::Kind::kTimedOut, outcome.kind);
  EXPECT_EQ("started\n", outcome.errorText);
  EXPECT_GE(took, 300ms);
  // Five seconds is far below the sleep's 30, so the call did not wait for the background sleep to
  // finish.
  EXPECT_LT(took, 5s);
  const std::string pid = testing_support::ReadFile(pidFile);
  ASSERT_FALSE(pid.empty());
  // The pid file ends in a newline, which is cut off before the pid is used in the /proc path.
  EXPECT_TRUE(Ended(pid.substr(0, pid.find('\n')))) << "the background sleep outlived the time-out";
}

TEST(ChildProcessTest, FindsTheFirstExecutableOnTheSearchPath) {
  testing_support::TempDir dir;
  mkdir(dir.File("plain").c_str(), 0700);
  mkdir(dir.File("runnable").c_str(), 0700);
  mkdir(dir.File("runnable/folder").c_str(), 0700);
  testing_support::WriteFile(dir.File("plain/tool"), "#!/bin/sh\n");
  testing_support::WriteFile(dir.File("runnable/tool"), "#!/bin/sh\n");
  // Only runnable/tool is made executable; plain/tool keeps the mode WriteFile gives it.
  chmod(dir.File("runnable/tool").c_str(), 0700);

  struct Case {
    std::string name;
    std::string path;
    std::optional<std::string> found;
  };
  // The cases are: the first directory's non-executable tool is skipped; no executable anywhere; a
  // directory is not a program; an empty search path; and a name containing a slash, which is not
  // found by joining it to a search-path entry.
  const Case cases[] = {
      {"tool", dir.File("plain") + ":" + dir.File("runnable"), dir.File("runnable/tool")},
      {"tool", dir.File("plain"), std::nullopt},
      {"folder", dir.File("runnable"), std::nullopt},
      {"tool", "", std::nullopt},
      {"runnable/tool", dir.path(), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.found, imaging::FindProgram(c.name, c.path)) << c.name << " in " << c.path;
}

}  // namespace
