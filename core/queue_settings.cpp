// The Save Queue Settings button: the settings as a ticket in ".settings" of the working
// directory, written so that a failed save never destroys the previous settings.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/export.h"
#include "core/plugin_state.h"

namespace plugin {
namespace {

constexpr const char* kSettingsFile = ".settings";

// Writes `text` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. On failure the temporary file is removed and `error` says why.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  fchmod(fd, 0644);
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  bool ok = written == text.size() && fsync(fd) == 0;
  if (!ok) error = std::strerror(errno ? errno : EIO);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

void WriteSettings() {
  std::string ticket;
  MasterFeatureList* features = State().features ? State().features : GetMasterFeatureList();
  if (!features || !features->GenerateOutput(ticket, kOutputTicket, 1, "", "")) {
    LogMessage(1, "ProductPlugin", "WriteQueueSettings() - Cannot generate the settings ticket");
    EndProcess(1);
  }
  std::string error;
  if (!ReplaceFile(kSettingsFile, ticket, error)) {
    LogMessage(1, "ProductPlugin",
               std::string("WriteQueueSettings() - Cannot write ") + kSettingsFile + ": " + error);
    EndProcess(1);
  }
  EndProcess(0);
}

}  // namespace plugin

PLUGIN_EXPORT void WriteQueueSettings() { plugin::WriteSettings(); }
