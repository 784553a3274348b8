// Small host utilities: table lookup, number text, the user's name, the time, and the one way
// the process ends.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "host/host.h"

namespace host {

void FlushLog();

namespace {

struct UtilityState {
  std::function<void(int)> endHook;
  long long fixedTime = 0;  // 0: the real clock
  std::string fixedUser;    // empty: the real login name
};

UtilityState& State() {
  static UtilityState state;
  return state;
}

}  // namespace

void SetEndProcessHook(std::function<void(int)> hook) { State().endHook = std::move(hook); }
void SetFixedTime(long long epochSeconds) { State().fixedTime = epochSeconds; }
long long CurrentTime() {
  const long long fixed = State().fixedTime;
  // Zero selects the real clock, so the epoch instant itself cannot be fixed.
  return fixed ? fixed : static_cast<long long>(std::time(nullptr));
}
void SetFixedUserName(const std::string& name) { State().fixedUser = name; }

}  // namespace host

int ParseAttributeList_LowLevel(const char* const* table, int lastIndex, const std::string& name) {
  // A null table, a negative lastIndex and an unmatched name all return lastIndex + 1. With
  // lastIndex 2, an unknown name gives 3; null entries are skipped.
  if (!table || lastIndex < 0) return lastIndex + 1;
  for (int i = 0; i <= lastIndex; ++i) {
    if (table[i] && name == table[i]) return i;
  }
  return lastIndex + 1;
}

std::string itoa(long value) { return std::to_string(value); }

bool GetCurrentUserName(std::string& name, bool fullName, bool fallBackToLogin) {
  // A fixed name wins whether or not the full name was asked for.
  if (const std::string& fixed = host::State().fixedUser; !fixed.empty()) {
    name = fixed;
    return true;
  }
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // If the password lookup fails, the USER variable is used even when the full name was requested;
  // an unset or empty USER fails.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found) {
    const char* env = std::getenv("USER");
    if (!env || !*env) return false;
    name = env;
    return true;
  }
  if (fullName && found->pw_gecos && *found->pw_gecos) {
    std::string gecos = found->pw_gecos;
    // Keeps the part before the first comma of the gecos field. If that part is empty, the result
    // is the login name, or a failure when fallBackToLogin is false.
    gecos = gecos.substr(0, gecos.find(','));
    if (!gecos.empty()) {
      name = gecos;
      return true;
    }
    if (!fallBackToLogin) return false;
  }
  name = found->pw_name;
  return true;
}

bool GetCurrentTimeWithFormat(std::string& out, const std::string& format, bool local) {
  std::time_t now = static_cast<std::time_t>(host::CurrentTime());
  std::tm parts{};
  if (!(local ? localtime_r(&now, &parts) : gmtime_r(&now, &parts))) return false;
  char buffer[256];
  std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &parts);
  // strftime returns 0 when the text does not fit in 256 bytes or when the format produces
  // nothing; only an empty format is let through, and it gives "".
  if (length == 0 && !format.empty()) return false;
  out.assign(buffer, length);
  return true;
}

void PulseProgressBar() {}

// The hook runs first so that whatever it reports is covered by the log and stdio flushes before
// exit.
void EndProcess(int status) {
  if (const auto& hook = host::State().endHook) hook(status);
  host::FlushLog();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}
