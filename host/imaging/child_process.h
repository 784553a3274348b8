// Running a helper program (pdftops) from an imaging plug-in: an argument vector, never a shell;
// standard error kept (bounded) for the failure message; a time-out after which the helper and
// anything it started are killed.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace imaging {

struct ChildOutcome {
  enum class Kind {
    kExited,      // `code` is the exit status
    kSignalled,   // `code` is the signal that ended it
    kTimedOut,    // killed when the time-out ran out
    kNotStarted,  // `code` is the errno of the failed start
  };
  Kind kind = Kind::kNotStarted;
  int code = 0;
  // What the program wrote on standard error, at most the limit given; the rest is read and
  // dropped so that the program never blocks on a full pipe.
  std::string errorText;
};

// Runs `arguments[0]` (a path, not looked up on PATH) with `arguments` as its argument vector.
// Standard input and output are /dev/null; standard error is captured; no other descriptor of
// this process reaches the program. The program runs in a process group of its own, killed as
// a whole when `timeout` runs out.
ChildOutcome RunChildProcess(const std::vector<std::string>& arguments,
                             std::chrono::milliseconds timeout, std::size_t errorLimit);

// The first executable regular file named `name` in the folders of `searchPath` (a PATH
// value; an empty entry is the current folder), or nothing.
std::optional<std::string> FindProgram(const std::string& name, const std::string& searchPath);

}  // namespace imaging
