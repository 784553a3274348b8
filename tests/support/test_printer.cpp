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

extern char** environ;

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Trays 1 to 4, the bypass tray, the high capacity feeder and the inserter; five markers with
// one unknown level; the device's own option collection, model identifier and profiles.
constexpr char kAttributes[] =
    R"(ATTR mimeMediaType document-format-supported application/postscript,application/pdf,application/octet-stream
ATTR mimeMediaType document-format-default application/octet-stream
ATTR text printer-make-and-model "Tessaly R4420"
ATTR text sys-obj-id "1.3.6.1.4.1.4242.8.62.1.31.3.2"
ATTR uri web-link-support "http://127.0.0.1:9/support"
ATTR keyword media-source-supported auto,tray-1,tray-2,tray-3,tray-4,bypass-tray,tray-6,tray-8
ATTR boolean job-account-id-supported true
ATTR octetString printer-input-tray "type=other;mediafeed=0;mediaxfeed=0;maxcapacity=-2;level=-2;status=0;name=auto;","type=sheetFeedAutoRemovableTray;mediafeed=0;mediaxfeed=0;maxcapacity=500;level=250;status=0;name=tray-1;","type=sheetFeedAutoRemovableTray;mediafeed=0;mediaxfeed=0;maxcapacity=500;level=500;status=0;name=tray-2;","type=sheetFeedAutoRemovableTray;mediafeed=0;mediaxfeed=0;maxcapacity=500;level=0;status=0;name=tray-3;","type=sheetFeedAutoRemovableTray;mediafeed=0;mediaxfeed=0;maxcapacity=500;level=100;status=19;name=tray-4;","type=sheetFeedManual;mediafeed=0;mediaxfeed=0;maxcapacity=100;level=-2;status=0;name=bypass-tray;","type=sheetFeedAutoNonRemovableTray;mediafeed=0;mediaxfeed=0;maxcapacity=2000;level=1500;status=0;name=tray-6;","type=sheetFeedAutoRemovableTray;mediafeed=0;mediaxfeed=0;maxcapacity=50;level=-3;status=0;name=tray-8;"
ATTR collection media-col-ready {MEMBER collection media-size {MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940} MEMBER keyword media-source "tray-1" MEMBER keyword media-type "stationery" MEMBER keyword media-color "white"},{MEMBER collection media-size {MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700} MEMBER keyword media-source "tray-2" MEMBER keyword media-type "stationery-coated" MEMBER keyword media-color "blue"},{MEMBER collection media-size {MEMBER integer x-dimension 27940 MEMBER integer y-dimension 43180} MEMBER keyword media-source "tray-3" MEMBER keyword media-type "cardstock" MEMBER keyword media-color "white"},{MEMBER collection media-size {MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940} MEMBER keyword media-source "tray-4" MEMBER keyword media-type "stationery" MEMBER keyword media-color "white"},{MEMBER keyword media-size-name "iso_a3_297x420mm" MEMBER keyword media-source "bypass-tray" MEMBER keyword media-type "transparency" MEMBER keyword media-color "no-color"},{MEMBER collection media-size {MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700} MEMBER keyword media-source "tray-6" MEMBER keyword media-type "stationery" MEMBER keyword media-color "white"},{MEMBER collection media-size {MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940} MEMBER keyword media-source "tray-8" MEMBER keyword media-type "tab-stock" MEMBER keyword media-color "yellow"}
ATTR keyword media-ready na_letter_8.5x11in,iso_a4_210x297mm,na_ledger_11x17in,na_letter_8.5x11in,iso_a3_297x420mm,iso_a4_210x297mm,na_letter_8.5x11in
ATTR name marker-names "Cyan Toner","Magenta Toner","Yellow Toner","Black Toner","Waste Toner Container"
ATTR name marker-colors "#00FFFF","#FF00FF","#FFFF00","#000000","none"
ATTR keyword marker-types toner,toner,toner,toner,waste-toner
ATTR integer marker-levels 80,55,-1,100,30
ATTR integer marker-low-levels 10,10,10,10,90
ATTR integer marker-high-levels 100,100,100,100,100
ATTR collection installable-options-actual-col {MEMBER keyword installable-fax-out-actual "installed" MEMBER keyword installable-high-capacity-feeder-actual "hcf-oversized" MEMBER keyword installable-tri-fold-actual "not-installed" MEMBER keyword installable-hole-punch-unit-actual "punch-2-and-4-hole-sheet" MEMBER keyword installable-coil-punch-unit-actual "sparta-ansi" MEMBER keyword installable-square-fold-trimmer-actual "installed" MEMBER keyword installable-output-delivery-unit-actual "pr-finisher-ftm" MEMBER keyword installable-lower-trays-actual "installed" MEMBER keyword installable-ppi-actual "installed" MEMBER keyword installable-jba-actual "user"}
ATTR name dfa-profiles-supported "Booklet Trim","Perfect Bind","Saddle Stitch 2"
)";

// The print command: writes the lines the test chose, then holds the job while asked.
constexpr char kCommand[] = R"(#!/bin/sh
dir=$(dirname "$0")
[ -f "$dir/device-lines" ] && cat "$dir/device-lines" >&2
i=0
while [ -f "$dir/hold" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
exit 0
)";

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

bool Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv,
           const std::string& logPath, int& pid, std::string& error) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment(extraEnv);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  int failure =
      posix_spawn(&child, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) {
    error = "cannot start " + arguments[0] + ": " + std::strerror(failure);
    return false;
  }
  pid = child;
  return true;
}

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

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};

}  // namespace

std::string TestPrinterAttributes() { return kAttributes; }

std::string FindProgram(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find(':', start), path.size());
    std::string candidate = path.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

TestPrinter::~TestPrinter() {
  HoldJobs(false);
  Stop(printerPid_);
  Stop(busPid_);
}

bool TestPrinter::Start(std::string& error) {
  const std::string printer = FindProgram("ippeveprinter");
  const std::string bus = FindProgram("dbus-daemon");
  if (printer.empty() || bus.empty()) {
    error = printer.empty() ? "ippeveprinter is not installed (package cups-ipp-utils)"
                            : "dbus-daemon is not installed (package dbus)";
    return false;
  }
  WriteFile(dir_.File("attributes.conf"), kAttributes);
  WriteFile(dir_.File("print-command"), kCommand);
  chmod(dir_.File("print-command").c_str(), 0700);
  mkdir(dir_.File("spool").c_str(), 0700);

  const std::string busAddress = "unix:path=" + dir_.File("bus");
  if (!Spawn({bus, "--session", "--nofork", "--address=" + busAddress}, {}, dir_.File("bus.log"),
             busPid_, error))
    return false;
  for (int i = 0; i < 50 && access(dir_.File("bus").c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  port_ = FreeLoopbackPort();
  if (!Spawn({printer, "-r", "off", "-n", "localhost", "-p", std::to_string(port_), "-a",
              dir_.File("attributes.conf"), "-c", dir_.File("print-command"), "-d",
              dir_.File("spool"), "Tessaly Test"},
             {"DBUS_SYSTEM_BUS_ADDRESS=" + busAddress, "DBUS_SESSION_BUS_ADDRESS=" + busAddress},
             dir_.File("printer.log"), printerPid_, error))
    return false;

  // Up when it answers a Get-Printer-Attributes.
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < deadline) {
    std::unique_ptr<http_t, HttpClose> http(httpConnect2(
        "127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 500, nullptr));
    if (http) {
      ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                   ("ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print").c_str());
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

void TestPrinter::SetDeviceLines(const std::string& lines) {
  WriteFile(dir_.File("device-lines"), lines);
}

void TestPrinter::HoldJobs(bool hold) {
  if (hold)
    WriteFile(dir_.File("hold"), "");
  else
    unlink(dir_.File("hold").c_str());
}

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
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  std::unique_ptr<http_t, HttpClose> http(httpConnect2(
      "127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr));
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
