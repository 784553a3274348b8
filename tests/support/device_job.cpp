// Reading a device job in the end-to-end tests.
#include "tests/support/device_job.h"

#include <cstdlib>

#include "tests/support/plugin_fixture.h"

namespace testing_support {

namespace {
constexpr const char* kTicketPrefix = "@PJL PTKT ";
constexpr const char* kLanguageSwitch = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
}  // namespace

// Collects each "@PJL PTKT " line in order, cut at its newline. A prefix with no newline after it
// takes the rest of the job, and a job without the prefix gives an empty string.
std::string TicketOfJob(const std::string& job) {
  std::string ticket;
  const std::string prefix = kTicketPrefix;
  for (std::size_t at = job.find(prefix); at != std::string::npos; at = job.find(prefix, at)) {
    at += prefix.size();
    const std::size_t end = job.find('\n', at);
    ticket += job.substr(at, end - at) + "\n";
  }
  return ticket;
}

// Only the first language switch counts. A switch at the very end of the job gives an empty
// string, not nullopt.
std::optional<std::string> PostScriptOfJob(const std::string& job) {
  const std::string start = kLanguageSwitch;
  const std::size_t body = job.find(start);
  if (body == std::string::npos) return std::nullopt;
  return job.substr(body + start.size());
}

int GhostscriptPages(const std::string& path, std::string& output) {
  if (RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + path +
                     " -c 'currentpagedevice /PageCount get ==' 2>&1",
                 &output) != 0)
    return -1;
  // atoi reads the leading number Ghostscript printed after -q, and gives 0 when the output starts
  // with none.
  return std::atoi(output.c_str());
}

}  // namespace testing_support
