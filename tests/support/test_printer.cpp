// The ippeveprinter test device: started with our attributes file and a private D-Bus, stopped
// with the fixture.
#include "tests/support/test_printer.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// The process environment, which Spawn copies so each child inherits it beside its extra
// variables.
extern char** environ;

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// The print command: writes the lines the test chose, then holds the job while asked.
constexpr char kCommand[] = R"(#!/bin/sh
dir=$(dirname "$0")
[ -f "$dir/device-lines" ] && cat "$dir/device-lines" >&2
i=0
while [ -f "$dir/hold" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
exit 0
)";

// Binds a loopback socket to port 0 so the kernel picks a free port. It reads that port back and
// closes the socket before returning, so the printer can bind the same port. Gives 0 when bind or
// getsockname fails.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// argv and envp point into the strings of arguments and environment, which stay alive and
// unchanged until posix_spawn returns.
bool Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv,
           const std::string& logPath, int& pid, std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The extra variables are placed ahead of the inherited ones.
  std::vector<std::string> environment(extraEnv);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output is opened on logPath for appending (created with mode 0600). dup2
  // then copies it onto standard error, so both streams of the child end in the log.
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  // posix_spawn does no PATH search, so arguments[0] must be a full path, as FindProgram gives. It
  // returns an error number instead of setting errno, hence strerror(failure).
  int failure =
      posix_spawn(&child, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) {
    error = "cannot start " + arguments[0] + ": " + std::strerror(failure);
    return false;
  }
  // pid is written only on success.
  pid = child;
  return true;
}

// Sends SIGTERM and polls for up to 50 rounds of 100 ms (5 s), then sends SIGKILL with a blocking
// wait. waitpid reaps the child either way. A pid of 0 or below means nothing runs, and pid ends
// at 0, so a second Stop does nothing.
void Stop(int& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = 0;
}

// Deleter that lets unique_ptr close a CUPS connection on every return path.
struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};

}  // namespace

std::string TestPrinterAttributes() { return ReadFile(SourcePath(kAttributesFile)); }

std::string FindProgram(const std::string& program) {
  // The system folders are appended after PATH, so PATH entries are tried first.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::size_t start = 0;
  // start <= size lets the last entry be tried, and empty entries (end == start) are skipped. For
  // example, PATH "/a::/b" tries "/a/prog", then "/b/prog", then the system folders.
  while (start <= path.size()) {
    std::size_t end = std::min(path.find(':', start), path.size());
    std::string candidate = path.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// The hold file goes first, so a print command waiting on it can end. Then the printer is stopped
// before the bus it was given. dir_ and its files are removed after this body.
TestPrinter::~TestPrinter() {
  HoldJobs(false);
  Stop(printerPid_);
  Stop(busPid_);
}

bool TestPrinter::Start(std::string& error, bool tls) {
  const std::string printer = FindProgram("ippeveprinter");
  const std::string bus = FindProgram("dbus-daemon");
  if (printer.empty() || bus.empty()) {
    error = printer.empty() ? "ippeveprinter is not installed (package cups-ipp-utils)"
                            : "dbus-daemon is not installed (package dbus)";
    return false;
  }
  // The print command is made executable with 0700; the spool folder is where the printer is told
  // to keep jobs.
  WriteFile(dir_.File("attributes.conf"), TestPrinterAttributes());
  WriteFile(dir_.File("print-command"), kCommand);
  chmod(dir_.File("print-command").c_str(), 0700);
  mkdir(dir_.File("spool").c_str(), 0700);

  // The bus socket is a path inside the fixture's folder, so the bus is private to this printer.
  const std::string busAddress = "unix:path=" + dir_.File("bus");
  // --nofork keeps the daemon in the spawned process, so busPid_ is the process Stop signals.
  if (!Spawn({bus, "--session", "--nofork", "--address=" + busAddress}, {}, dir_.File("bus.log"),
             busPid_, error))
    return false;
  // Waits up to 50 rounds of 20 ms (1 s) for the socket file. It goes on even if the file never
  // appears, and the printer's start check then decides.
  for (int i = 0; i < 50 && access(dir_.File("bus").c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // port_ is chosen here, before the printer starts, and every later request and address() use it.
  port_ = FreeLoopbackPort();
  std::vector<std::string> arguments = {printer,
                                        "-r",
                                        "off",
                                        "-n",
                                        "localhost",
                                        "-p",
                                        std::to_string(port_),
                                        "-a",
                                        dir_.File("attributes.conf"),
                                        "-c",
                                        dir_.File("print-command"),
                                        "-d",
                                        dir_.File("spool")};
  // The printer keeps its credentials in a folder of the fixture, never in the system's: a
  // folder it can write gives https with a self-signed certificate, a missing one no https.
  if (tls) mkdir(dir_.File("keys").c_str(), 0700);
  // The "no-keys" folder is never created.
  arguments.insert(arguments.end(), {"-K", dir_.File(tls ? "keys" : "no-keys")});
  // The printer's name, given last.
  arguments.push_back("Tessaly Test");
  // Both bus variables point at the private bus, so the printer reaches no bus of the system.
  if (!Spawn(arguments,
             {"DBUS_SYSTEM_BUS_ADDRESS=" + busAddress, "DBUS_SESSION_BUS_ADDRESS=" + busAddress},
             dir_.File("printer.log"), printerPid_, error))
    return false;

  // Up when it answers a Get-Printer-Attributes.
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  // Each round connects with a 500 ms timeout and asks for the printer attributes; an OK status
  // means the printer is up. A printer that has exited is reaped and printerPid_ set to 0, so the
  // destructor signals nothing. Otherwise the loop sleeps 100 ms until the 15 s deadline.
  while (Clock::now() < deadline) {
    std::unique_ptr<http_t, HttpClose> http(httpConnect2(
        "127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 500, nullptr));
    if (http) {
      ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                   ("ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print").c_str());
      // cupsDoRequest frees the request itself, so only the answer is deleted here.
      ipp_t* answer = cupsDoRequest(http.get(), request, "/ipp/print");
      bool up = answer && ippGetStatusCode(answer) == IPP_STATUS_OK;
      ippDelete(answer);
      if (up) return true;
    }
    int status = 0;
    if (waitpid(printerPid_, &status, WNOHANG) == printerPid_) {
      printerPid_ = 0;
      error = "ippeveprinter ended at start: " + ReadFile(dir_.File("printer.log"));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  error = "ippeveprinter did not answer within 15 s: " + ReadFile(dir_.File("printer.log"));
  return false;
}

// The print command copies this file to its standard error at every job, so the lines hold for
// each later job until replaced.
void TestPrinter::SetDeviceLines(const std::string& lines) {
  WriteFile(dir_.File("device-lines"), lines);
}

// The hold file's existence is the flag. The print command polls it every 0.1 s, up to 300 times
// (30 s). Unlinking an absent file just fails.
void TestPrinter::HoldJobs(bool hold) {
  if (hold)
    WriteFile(dir_.File("hold"), "");
  else
    unlink(dir_.File("hold").c_str());
}

// Writes a fixed one-page document into the fixture folder and sends it with a 5 s connection
// timeout. Any status up to successful-ok-events-complete counts as accepted. A missing job-id
// leaves 0 and takes its error from cupsLastErrorString.
int TestPrinter::PrintJob(const std::string& name, std::string& error) {
  const std::string document = dir_.File("job.ps");
  WriteFile(document, "%!PS-Adobe-3.0\n%%Pages: 1\n%%Page: 1 1\nshowpage\n%%EOF\n");
  std::unique_ptr<http_t, HttpClose> http(httpConnect2(
      "127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr));
  if (!http) {
    error = "cannot connect to the test printer";
    return 0;
  }
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               ("ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print").c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "tester");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/postscript");
  ipp_t* answer = cupsDoFileRequest(http.get(), request, "/ipp/print", document.c_str());
  int jobId = 0;
  if (answer && ippGetStatusCode(answer) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* id = ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER))
      jobId = ippGetInteger(id, 0);
  }
  if (!jobId) error = std::string("Print-Job failed: ") + cupsLastErrorString();
  ippDelete(answer);
  return jobId;
}

bool TestPrinter::WaitForJobState(int jobId, int state, double seconds) {
  // Seconds become whole milliseconds, truncated: 2.5 gives 2500 ms.
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  std::unique_ptr<http_t, HttpClose> http(httpConnect2(
      "127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr));
  // One connection serves every poll; if it cannot be made, the result is false at once. The state
  // is compared exactly at each poll, 100 ms apart, so a state held only between two polls is not
  // seen.
  while (http && Clock::now() < deadline) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 ("ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print").c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ipp_t* answer = cupsDoRequest(http.get(), request, "/ipp/print");
    ipp_attribute_t* current = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM);
    const bool reached = current && ippGetInteger(current, 0) == state;
    ippDelete(answer);
    if (reached) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace testing_support
