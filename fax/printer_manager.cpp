// The printer manager opens a phonebook for editing; the driver starts it and goes on at once.
#include "fax/printer_manager.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/entry_points.h"
#include "core/export.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"

namespace plugin::fax {
namespace {

// Starts the printer manager on the phonebook name held in `nameFeature`, which is empty when
// unset, and returns without waiting for it. If the program cannot be started, it logs under
// `routine` and shows an Error pop-up with the program name and the system's error text.
void OpenInPrinterManager(const char* nameFeature, const char* routine) {
  const std::vector<std::string> command = PrinterManagerCommand(CurrentText(nameFeature, ""));
  std::string error;
  if (StartDetached(command, error)) return;
  LogFailure(routine, "Couldn't start " + command[0] + ": " + error);
  const UnicodeString caption = Translate("Error");
  RequestPopupDialog("Error",
                     Translate("The printer manager could not be started.").str() + " (" +
                         command[0] + ": " + error + ")",
                     &caption, nullptr, nullptr);
}

}  // namespace

// An unset or empty environment variable falls back to the built-in program. The phonebook is
// passed as its own argument, so its spaces or quotes need no escaping.
std::vector<std::string> PrinterManagerCommand(const std::string& phonebook) {
  const char* program = std::getenv("TESSALY_PRINTER_MANAGER");
  return {program && *program ? program : "vozovodozav", "-fp", phonebook};
}

bool StartDetached(const std::vector<std::string>& command, std::string& error) {
  if (command.empty()) {
    error = "no program";
    return false;
  }
  std::vector<char*> argv;
  // The pointers borrow the strings in `command`, which outlives both forks and the exec.
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The grandchild reports a failed exec through the pipe; a successful exec closes it.
  int report[2];
  // With O_CLOEXEC, a successful exec closes the grandchild's write end. Once every write end is
  // closed, the parent's read returns 0, and that zero means success.
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    error = std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  // The intermediate child forks the program and exits at once, so the program is never this
  // process's child and needs no reaping here.
  if (child == 0) {
    const pid_t program = fork();
    if (program == 0) {
      execvp(argv[0], argv.data());
      const int failure = errno;
      (void)!write(report[1], &failure, sizeof failure);
      _exit(127);
    }
    // A failed second fork is reported through the pipe too, so the parent sees that errno.
    if (program < 0) {
      const int failure = errno;
      (void)!write(report[1], &failure, sizeof failure);
    }
    _exit(0);
  }
  // The parent must close its own write end, or the read below would never see end of file.
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t got;
  // The read blocks until the grandchild either execs or writes errno and exits. Any result other
  // than a whole int counts as success.
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    error = std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace plugin::fax

PLUGIN_EXPORT void OpenPersonalPB() {
  plugin::Guarded(__func__, [] {
    plugin::fax::OpenInPrinterManager("LanFax Personal PB Name", "OpenPersonalPB");
  });
}

PLUGIN_EXPORT void OpenSharedPB() {
  plugin::Guarded(
      __func__, [] { plugin::fax::OpenInPrinterManager("LanFax Shared PB Name", "OpenSharedPB"); });
}
