// The host log: every line is recorded for the session (the script's `log` command and the
// tests read it back) and lines at or below the threshold go to the destination.
#include <cstdio>
#include <ctime>
#include <deque>

#include "host/host.h"

namespace host {
namespace {

constexpr std::size_t kRecordedLines = 10000;  // the oldest lines go first beyond this

struct LogState {
  int threshold = 2;
  std::string destination;  // "" none, "-" standard error, else a file appended to
  std::FILE* file = nullptr;
  std::deque<LogLine> recorded;
  std::string buffer;
};

LogState& State() {
  static LogState state;
  return state;
}

std::FILE* Output(LogState& state) {
  if (state.destination.empty()) return nullptr;
  if (state.destination == "-") return stderr;
  if (!state.file) {
    state.file = std::fopen(state.destination.c_str(), "a");
    if (!state.file) {
      std::fprintf(stderr, "tessaly: cannot open log file %s; logging to standard error\n",
                   state.destination.c_str());
      state.destination = "-";
      return stderr;
    }
  }
  return state.file;
}

}  // namespace

void SetLogThreshold(int level) { State().threshold = level; }

void SetLogDestination(const std::string& destination) {
  LogState& state = State();
  if (state.file) std::fclose(state.file);
  state.file = nullptr;
  state.destination = destination;
}

std::vector<LogLine> TakeLogLines() {
  LogState& state = State();
  std::vector<LogLine> lines(state.recorded.begin(), state.recorded.end());
  state.recorded.clear();
  return lines;
}

void FlushLog() {
  if (State().file) std::fflush(State().file);
}

}  // namespace host

void LogMessage(int level, const std::string& category, const std::string& text) {
  host::LogState& state = host::State();
  state.recorded.push_back({level, category, text});
  if (state.recorded.size() > host::kRecordedLines) state.recorded.pop_front();
  if (level > state.threshold) return;
  std::FILE* out = host::Output(state);
  if (!out) return;
  char stamp[32] = "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(out, "%s [%d] %s: %s\n", stamp, level, category.c_str(), text.c_str());
}

std::string& LogMessageBuffer() { return host::State().buffer; }

void LogStringMessage(int level, const std::string& category, const std::string& text) {
  LogMessage(level, category, text);
}
