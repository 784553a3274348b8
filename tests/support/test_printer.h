// A real IPP printer for device tests: ippeveprinter on a free loopback port with our own
// attributes file (trays, media, markers, installed options, model identifier, finishing
// profiles), a private D-Bus, and a print command that hands the printer ATTR:/STATE: lines a
// test chooses and can hold a job in processing.
#pragma once

#include <string>

#include "tests/support/plugin_fixture.h"

namespace testing_support {

class TestPrinter {
 public:
  TestPrinter() = default;
  TestPrinter(const TestPrinter&) = delete;
  TestPrinter& operator=(const TestPrinter&) = delete;
  ~TestPrinter();

  // Starts D-Bus and the printer and waits until it answers. False with `error` when a tool is
  // missing or the printer does not come up. With `tls` the printer also answers https, with a
  // self-signed certificate of its own; without, it refuses https at once.
  bool Start(std::string& error, bool tls = false);

  int port() const { return port_; }
  // "127.0.0.1:PORT", the form the driver's device address takes.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Lines the print command writes to its standard error for the next jobs ("ATTR: ...",
  // "STATE: ..."), which the printer applies to itself.
  void SetDeviceLines(const std::string& lines);
  // While held, a job stays processing (up to 30 s).
  void HoldJobs(bool hold);

  // Submits a small PostScript job named `name`; its job-id, or 0 with `error` set.
  int PrintJob(const std::string& name, std::string& error);
  // Waits until the job's state (the IPP enum) is `state`, at most `seconds`.
  bool WaitForJobState(int jobId, int state, double seconds);

  // The attributes file's values that tests compare against.
  static constexpr const char* kModel = "Tessaly R4420";
  static constexpr const char* kModelOid = "1.3.6.1.4.1.4242.8.62.1.31.3.2";

 private:
  TempDir dir_;
  int port_ = 0;
  int printerPid_ = 0;
  int busPid_ = 0;
};

// The attributes file the printer serves (ipptool ATTR syntax), from the source tree.
inline constexpr char kAttributesFile[] = "tests/data/device/test-printer.conf";
std::string TestPrinterAttributes();

// A full path to `program` in PATH or the system folders; empty when there is none.
std::string FindProgram(const std::string& program);

}  // namespace testing_support
