// Opening a link in the user's browser, the progress pulse, and the host thread's pending work.
#include <cups/cups.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "host/api/bidi.h"
#include "host/host.h"

extern char** environ;

namespace host {

void RunPendingMaintenanceCallback();

namespace {

constexpr char kDefaultBrowser[] = "xdg-open";

struct HostThreadState {
  std::vector<pid_t> browsers;         // started, not yet reaped
  std::map<std::string, bool> pulses;  // progress features and whether they pulse
};

HostThreadState& State() {
  static HostThreadState state;
  return state;
}

void ReapBrowsers() {
  std::vector<pid_t>& browsers = State().browsers;
  std::erase_if(browsers, [](pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

bool IsWebUrl(const std::string& url) {
  char scheme[32], user[256], hostName[256], resource[1024];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, url.c_str(), scheme, sizeof scheme, user, sizeof user,
                      hostName, sizeof hostName, &port, resource,
                      sizeof resource) < HTTP_URI_STATUS_OK)
    return false;
  return (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && *hostName;
}

}  // namespace

void RunPendingCallbacks() {
  ReapBrowsers();
  RunPendingMaintenanceCallback();
}

bool ProgressPulsing(const std::string& feature) {
  auto it = State().pulses.find(feature);
  return it != State().pulses.end() && it->second;
}

}  // namespace host

// The browser is started without a shell, from an argument vector, and not waited for; it is
// reaped by RunPendingCallbacks once it ends.
bool InvokeBrowser(std::string& url) {
  if (!host::IsWebUrl(url)) {
    LogMessage(2, "BiDi", "Not opening \"" + url + "\": only http and https links are opened");
    return false;
  }
  const char* configured = std::getenv("TESSALY_BROWSER");
  std::string program = configured && *configured ? configured : host::kDefaultBrowser;
  std::vector<char*> arguments = {program.data(), url.data(), nullptr};
  pid_t pid = 0;
  int failure = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, arguments.data(), environ);
  if (failure != 0) {
    LogMessage(2, "BiDi", "Cannot start the browser " + program + ": " + std::strerror(failure));
    return false;
  }
  host::State().browsers.push_back(pid);
  return true;
}

void PulseProgressBar(const std::string& feature, bool on) { host::State().pulses[feature] = on; }
