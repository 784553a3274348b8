// tessaly cups ppd, ppd-path and add-queue.
#include "cups/cups_command.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "cli/paths.h"
#include "cli/session.h"
#include "cups/ppd.h"

// Passed whole to posix_spawnp, so lpadmin runs with this process's environment.
extern char** environ;

namespace cupsdriver {
namespace {

constexpr int kFailure = 1;

// Prints the message to standard error with the program's prefix and returns 1, so a caller can
// end with `return Fail(...)` as its exit status.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tessaly: %s\n", message.c_str());
  return kFailure;
}

// The PPD's place under a prefix, as `cmake --install` puts it.
std::string InstalledPpd(const std::string& prefix) {
  return prefix + "/share/cups/model/tessaly/" + kPpdFileName;
}

// A new file is written beside the target and renamed over it, so a failed write leaves the
// old PPD whole.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
  // The process ID keeps two processes writing the same PPD off each other's temporary file:
  // /x/a.ppd from process 4321 is written as /x/a.ppd.tmp-4321, in the same folder, so the rename
  // replaces within one file system.
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // The stream's state is read after close, so a failed flush also counts; only then is the rename
  // tried.
  if (!out || rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  // Sets 0644 whatever the umask gave the new file; its result is not checked.
  chmod(path.c_str(), 0644);
  return true;
}

int WritePpd(const std::string& output) {
  cli::Session session;
  std::string error;
  cli::LogOptions log;
  log.destination = "-";
  // The session is started before the PPD is generated; if it cannot start, the command ends with
  // its error.
  if (!session.Start(log, error)) return Fail(error);
  std::string ppd;
  if (!GeneratePpd(TESSALY_VERSION, ppd, error)) return Fail(error);
  if (output == "-") {
    std::fwrite(ppd.data(), 1, ppd.size(), stdout);
    // Output to standard output is buffered, so the flush is what reports a failed write.
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the PPD to standard output");
  }
  // A relative FILE is made absolute against the current directory before writing.
  const std::string path = cli::Absolute(output, cli::CurrentDirectory());
  return WriteWhole(path, ppd, error) ? 0 : Fail(error);
}

int PrintPpdPath() {
  cli::InstallPaths paths;
  std::string error;
  if (!cli::FindInstallPaths(paths, error)) return Fail(error);
  const std::string ppd = InstalledPpd(paths.prefix);
  // Checks that this process can read the PPD, so a path is printed only when the file is there.
  if (access(ppd.c_str(), R_OK) != 0)
    return Fail("no PPD at " + ppd + "; tessaly cups ppd FILE writes one");
  std::printf("%s\n", ppd.c_str());
  return 0;
}

// lpadmin -p NAME -E -v URI -P PPD, run with an argument vector.
int AddQueue(const std::string& name, const std::string& uri) {
  cli::InstallPaths paths;
  std::string error;
  if (!cli::FindInstallPaths(paths, error)) return Fail(error);
  const std::string ppd = InstalledPpd(paths.prefix);
  // Each value is its own argument with no shell in between, so a name or URI with spaces or shell
  // characters reaches lpadmin unchanged.
  std::vector<std::string> words = {"lpadmin", "-p", name, "-E", "-v", uri, "-P", ppd};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp looks lpadmin up on PATH and returns the error number instead of setting errno.
  const int spawned = posix_spawnp(&child, "lpadmin", nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) return Fail(std::string("cannot run lpadmin: ") + std::strerror(spawned));
  int status = 0;
  // Waits again when a signal interrupts the wait.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An lpadmin killed by a signal counts as a failure, as does a nonzero exit.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Fail("lpadmin could not add the queue " + name);
  std::printf("tessaly: queue %s added for %s\n", name.c_str(), uri.c_str());
  return 0;
}

}  // namespace

void AddCupsCommand(CLI::App& app, CupsCommand& request) {
  request.command = app.add_subcommand(
      "cups", "The driver as a CUPS driver: its PPD, a queue that uses it, and the filter.");
  // Exactly one of ppd, ppd-path, add-queue or filter must be given.
  request.command->require_subcommand(1);
  request.ppd = request.command->add_subcommand(
      "ppd",
      "Write the PPD made from the feature description to FILE (default -: standard "
      "output).");
  request.ppd->add_option("file", request.ppdOutput, "The PPD file, or - for standard output");
  request.ppdPath = request.command->add_subcommand(
      "ppd-path", "Print where the installed PPD is (for lpadmin -P).");
  request.addQueue = request.command->add_subcommand(
      "add-queue",
      "Add a CUPS queue NAME printing to DEVICE-URI with the installed PPD "
      "(runs lpadmin; socket://HOST[:PORT] for the printer's raw port).");
  request.addQueue->add_option("name", request.queueName, "The queue's name")->required();
  request.addQueue->add_option("device-uri", request.deviceUri, "The printer's device URI")
      ->required();
  request.filter = request.command->add_subcommand(
      "filter",
      "Run as CUPS' filter: job-id user title copies options [file]; the device job goes to "
      "standard output (CUPS runs this through tessaly-cups-filter).");
  // tessaly-cups-filter puts the arguments after --. Their count is checked with the rest of
  // them, so that CUPS sees an ERROR: line.
  request.filter->add_option("arguments", request.filterArguments, "The filter's arguments")
      ->expected(1, 64);
}

// The filter subcommand is not handled here; a request that reaches the end gets status 1.
int RunCupsCommand(const CupsCommand& request) {
  if (*request.ppd) return WritePpd(request.ppdOutput);
  if (*request.ppdPath) return PrintPpdPath();
  if (*request.addQueue) return AddQueue(request.queueName, request.deviceUri);
  return Fail("tessaly cups: no such command");
}

}  // namespace cupsdriver
