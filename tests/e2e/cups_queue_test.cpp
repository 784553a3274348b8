// Printing through a real CUPS: the driver installed into a private prefix with cmake --install,
// a private cupsd on a free loopback port whose ServerBin links the system's backends and
// filters plus the installed filter, a queue added by tessaly cups add-queue with the installed
// PPD, and a socket:// listener of the test as the printer. Jobs are printed with lp.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

#include "tests/e2e/cups_job_checks.h"
#include "tests/support/plugin_fixture.h"

namespace {

namespace fs = std::filesystem;
using cups_checks::AttributeValue;
using cups_checks::CheckDeviceJob;
using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::SourcePath;
using testing_support::WriteFile;

// The limit for both waits, the printer's WaitForJobs and WaitForJobEnd; when it runs out, each
// returns whatever it has seen so far.
constexpr auto kJobWait = std::chrono::seconds(60);

// A loopback socket bound to a free port; -1 when none could be had.
int BoundSocket(int& port) {
  // SOCK_CLOEXEC keeps the descriptor out of the cupsd child and the commands started after fork
  // and exec.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zero-initialised address leaves sin_port at 0, so bind takes a free port from the kernel
  // and getsockname reads back which one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // When socket failed, fd < 0 short-circuits, so bind and getsockname never see an invalid
  // descriptor.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  // getsockname gives the port in network byte order.
  port = ntohs(address.sin_port);
  return fd;
}

// The printer: takes each connection's bytes to its end as one job.
class SocketPrinter {
 public:
  // False when no port could be bound or listen fails (backlog 4). port() is valid only after a
  // true return, and the serving thread starts only then.
  bool Start() {
    listener_ = BoundSocket(port_);
    if (listener_ < 0 || listen(listener_, 4) != 0) return false;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }
  // Serve notices stop_ within one 100 ms poll timeout. The thread is joined before the listener
  // is closed, so it never polls a closed descriptor.
  ~SocketPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  int port() const { return port_; }
  // Waits for `count` jobs; returns those received.
  std::vector<std::string> WaitForJobs(std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + kJobWait;
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (jobs_.size() >= count) return jobs_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
  }

 private:
  // The 100 ms poll timeout lets the loop check stop_ even when nothing connects. Connections are
  // served one at a time, each read until the peer closes (read returns 0) or read fails. Every
  // accepted connection is recorded as a job, even an empty one.
  void Serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) continue;
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string job;
      char buffer[65536];
      for (ssize_t got; (got = read(connection, buffer, sizeof buffer)) > 0;)
        job.append(buffer, static_cast<std::size_t>(got));
      close(connection);
      // The lock covers only the push, so WaitForJobs is never blocked while a connection is being
      // read.
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(job);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it on the test's thread while Serve reads it on its own.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> jobs_;
};

// Every test gets its own install, cupsd, queue and printer. SetUp builds them and TearDown stops
// cupsd; printer_ is destroyed after that, and before temp_.
class CupsQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Filters run as lp: everything they read must be reachable by others.
    root_ = temp_.path();
    // cupsd drops to lp (see cups-files.conf), so the temporary folder must be readable and
    // searchable by others.
    chmod(root_.c_str(), 0755);
    std::string output;
    // `BuildPath("")` names the build tree; the installed copy, not the build tree, is what cupsd
    // and add-queue use.
    ASSERT_EQ(0, RunCommand("cmake --install " + BuildPath("") + " --prefix " + root_ + "/prefix",
                            &output))
        << output;
    ASSERT_TRUE(printer_.Start());
    WriteConfiguration();
    StartCupsd();
    // The installed program adds the queue with the installed PPD.
    ASSERT_EQ(
        0, RunCommand(Cups(root_ + "/prefix/bin/tessaly cups add-queue r4410 socket://127.0.0.1:" +
                           std::to_string(printer_.port())),
                      &output))
        << output << ErrorLog();
    EXPECT_NE(std::string::npos, output.find("tessaly: queue r4410 added")) << output;
  }

  void TearDown() override {
    if (cupsd_ > 0) {
      kill(cupsd_, SIGTERM);
      int status = 0;
      waitpid(cupsd_, &status, 0);
    }
  }

  void WriteConfiguration() {
    // Every folder named in cups-files.conf and cupsd.conf must exist before cupsd reads them.
    for (const char* folder : {"etc/ppd", "spool/tmp", "cache", "state", "run", "log"})
      fs::create_directories(root_ + "/" + folder);
    // A world-writable sticky folder, so lp's filters can make temporary files there but not
    // remove others'.
    chmod((root_ + "/spool/tmp").c_str(), 01777);
    // Each ServerBin kind links every entry of the system's /usr/lib/cups folder of that kind.
    // Because of the error_code, a missing system folder leaves that kind empty instead of
    // throwing.
    for (const char* kind :
         {"backend", "filter", "cgi-bin", "daemon", "driver", "monitor", "notifier"}) {
      const fs::path folder = root_ + "/serverbin/" + kind;
      fs::create_directories(folder);
      const fs::path system = fs::path("/usr/lib/cups") / kind;
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(system, ignored))
        fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
    // Adds the installed filter next to the system's, so cupsd finds it under this ServerBin.
    fs::create_symlink(root_ + "/prefix/lib/cups/filter/tessaly-cups-filter",
                       root_ + "/serverbin/filter/tessaly-cups-filter");
    // Asks the kernel for a free port and releases it, leaving only the number for cupsd's Listen
    // line.
    int port = 0;
    const int probe = BoundSocket(port);
    ASSERT_GE(probe, 0);
    close(probe);
    port_ = port;
    // All paths point inside the temporary folder. User and Group lp are why the chmod calls above
    // are needed, and DataDir still uses the system's shared data.
    WriteFile(root_ + "/etc/cups-files.conf",
              "ServerRoot " + root_ + "/etc\nRequestRoot " + root_ + "/spool\nTempDir " + root_ +
                  "/spool/tmp\nCacheDir " + root_ + "/cache\nStateDir " + root_ +
                  "/state\nServerBin " + root_ + "/serverbin\nAccessLog " + root_ +
                  "/log/access_log\nErrorLog " + root_ + "/log/error_log\nPageLog " + root_ +
                  "/log/page_log\nDataDir /usr/share/cups\nUser lp\nGroup lp\nSystemGroup "
                  "root\nFileDevice No\n");
    // cupsd listens on two endpoints: the loopback port, which ipptool in WaitForJobEnd uses, and
    // the local socket, which Cups() uses. Both Locations allow only 127.0.0.1.
    WriteFile(root_ + "/etc/cupsd.conf",
              "LogLevel debug\nListen 127.0.0.1:" + std::to_string(port_) + "\nListen " + root_ +
                  "/run/cups.sock\nBrowsing Off\nWebInterface No\n<Location />\n  Order "
                  "allow,deny\n  Allow 127.0.0.1\n</Location>\n<Location /admin>\n  Order "
                  "allow,deny\n  Allow 127.0.0.1\n</Location>\n");
    // An ipptool test: $uri comes from the URI on the command line, $job from `-d job=` and $user
    // is ipptool's own. It displays the two attributes that WaitForJobEnd parses.
    WriteFile(root_ + "/job.test",
              "{\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n ATTR charset "
              "attributes-charset utf-8\n ATTR naturalLanguage attributes-natural-language en\n "
              "ATTR uri printer-uri $uri\n ATTR integer job-id $job\n ATTR name "
              "requesting-user-name $user\n STATUS successful-ok\n "
              "DISPLAY job-state\n DISPLAY job-printer-state-message\n}\n");
  }

  void StartCupsd() {
    cupsd_ = fork();
    if (cupsd_ == 0) {
      const std::string log = root_ + "/log/cupsd.out";
      // "w" truncates the log for standard output, and standard error then appends to the same
      // file, so both streams end up in one file.
      freopen(log.c_str(), "w", stdout);
      freopen(log.c_str(), "a", stderr);
      // `-f` keeps cupsd in the foreground, so this pid is cupsd itself and TearDown's SIGTERM and
      // waitpid reach it. `-c` and `-s` name the two configuration files.
      execlp("cupsd", "cupsd", "-f", "-c", (root_ + "/etc/cupsd.conf").c_str(), "-s",
             (root_ + "/etc/cups-files.conf").c_str(), nullptr);
      // Reached only when exec failed; 127 is the exit status of the child that cupsd would have
      // replaced.
      std::perror("cupsd");
      _exit(127);
    }
    ASSERT_GT(cupsd_, 0);
    // Polls `lpstat -r`, which succeeds once the scheduler answers on the local socket, for at
    // most 20 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RunCommand(Cups("lpstat -r")) != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), end)
          << "cupsd did not start\n"
          << ReadFile(root_ + "/log/cupsd.out") << ErrorLog();
      int status = 0;
      // WNOHANG returns 0 while the child still runs; any other value means cupsd already ended,
      // so further waiting is pointless.
      ASSERT_EQ(0, waitpid(cupsd_, &status, WNOHANG)) << "cupsd ended\n"
                                                      << ReadFile(root_ + "/log/cupsd.out");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  // A command run against the private cupsd, over its local socket (which CUPS trusts as the
  // administrator for root).
  std::string Cups(const std::string& command) const {
    // The variable assignment prefixes the shell command, so only that command talks to the
    // private cupsd.
    return "CUPS_SERVER=" + root_ + "/run/cups.sock " + command;
  }
  std::string ErrorLog() const { return ReadFile(root_ + "/log/error_log"); }

  // Prints with lp; returns the job id (0 when lp refused).
  int Print(const std::string& options, const std::string& file) {
    std::string output;
    if (RunCommand(Cups("lp -d r4410 " + options + " " + file), &output) != 0) {
      ADD_FAILURE() << output;
      return 0;
    }
    std::smatch match;
    // lp's reply carries the job id after the queue name; that number is what WaitForJobEnd passes
    // to ipptool.
    if (!std::regex_search(output, match, std::regex("request id is r4410-([0-9]+)"))) {
      ADD_FAILURE() << output;
      return 0;
    }
    return std::stoi(match[1]);
  }

  // The job's state and state message once it has ended (or stopped), through IPP.
  struct JobState {
    std::string state;
    std::string message;
    std::string answer;  // ipptool's last output
  };
  JobState WaitForJobEnd(int job) {
    JobState state;
    const auto end = std::chrono::steady_clock::now() + kJobWait;
    while (std::chrono::steady_clock::now() < end) {
      std::string output;
      // ipptool's exit status is ignored; the state comes only from its verbose output, and a
      // failed query just leaves the fields as they were.
      RunCommand("ipptool -tv -d job=" + std::to_string(job) + " ipp://127.0.0.1:" +
                     std::to_string(port_) + "/printers/r4410 " + root_ + "/job.test",
                 &output);
      state.answer = output;
      std::smatch match;
      if (std::regex_search(output, match, std::regex("job-state \\(enum\\) = ([a-z-]+)")))
        state.state = match[1];
      if (std::regex_search(output, match,
                            std::regex("job-printer-state-message \\([a-zA-Z]+\\) = (.*)")))
        state.message = match[1];
      // Only these states end the wait; pending, held and processing keep it polling every 250 ms
      // until kJobWait runs out.
      if (state.state == "completed" || state.state == "aborted" || state.state == "canceled" ||
          state.state == "processing-stopped")
        return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return state;
  }

  testing_support::TempDir temp_;
  std::string root_;
  SocketPrinter printer_;
  int port_ = 0;
  pid_t cupsd_ = -1;
};

TEST_F(CupsQueueTest, PostScriptAndPdfReachThePrinterWithTheirOptions) {
  const std::string options =
      "-n 2 -o sides=two-sided-long-edge -o media=A4 -o finishings=20 -o job-password=4711";
  struct Document {
    std::string file;
    const char* ticketCopies;  // PostScript: CUPS' pstops asks for the copies in the PostScript
  };
  const Document documents[] = {{SourcePath("examples/three-pages.ps"), "1"},
                                {SourcePath("examples/three-pages.pdf"), "2"}};
  // `printed` counts jobs sent so far. WaitForJobs waits for that cumulative number, so
  // jobs.back() is the latest job, and its title index is `printed` before the increment.
  std::size_t printed = 0;
  for (const Document& document : documents) {
    const int job = Print(options + " -t 'Budget " + std::to_string(printed) + "'", document.file);
    ASSERT_GT(job, 0);
    const JobState end = WaitForJobEnd(job);
    EXPECT_EQ("completed", end.state) << document.file << ": " << end.message << "\n" << ErrorLog();
    const std::vector<std::string> jobs = printer_.WaitForJobs(++printed);
    ASSERT_EQ(printed, jobs.size()) << ErrorLog();

    const cups_checks::CheckedJob checked =
        CheckDeviceJob(jobs.back(), temp_.path(), document.file);
    EXPECT_EQ("Budget " + std::to_string(printed - 1), AttributeValue(checked.ticket, "job-name"));
    // The ticket's user is the one lp ran as; this expects root.
    EXPECT_EQ("root", AttributeValue(checked.ticket, "requesting-user-name"));
    EXPECT_EQ("two-sided-long-edge", AttributeValue(checked.ticket, "sides"));
    EXPECT_EQ("21000", AttributeValue(checked.ticket, "x-dimension"));
    EXPECT_EQ("29700", AttributeValue(checked.ticket, "y-dimension"));
    // A secure job: the passcode travels in its encoded form only.
    EXPECT_FALSE(AttributeValue(checked.ticket, "job-password").empty()) << checked.ticket;
    EXPECT_EQ(std::string::npos, checked.ticket.find("4711")) << checked.ticket;
    // PostScript expects 1 copy because pstops puts the copies into the PostScript itself; PDF
    // expects the ticket to carry the 2 copies.
    EXPECT_EQ(document.ticketCopies, AttributeValue(checked.ticket, "copies"));
    // The staple reaches the ticket's finishings.
    const std::size_t finishings = checked.ticket.find("name=\"finishings\" syntax=\"1setOf\">");
    ASSERT_NE(std::string::npos, finishings) << checked.ticket;
    // The first enum of the finishings must be 20, found within 200 characters after the
    // attribute's opening.
    EXPECT_NE(std::string::npos, checked.ticket.substr(finishings, 200).find("syntax=\"enum\">20<"))
        << checked.ticket;
  }
  // CUPS turned finishings=20 into the PPD's staple choice for the filter.
  EXPECT_NE(std::string::npos, ErrorLog().find("SingleStaple=SingleStapleTopLeft"));
  // PostScript went through pstops, not through a PDF conversion.
  EXPECT_EQ(std::string::npos,
            ErrorLog().find("Started filter " + root_ + "/serverbin/filter/gstopdf"));
}

TEST_F(CupsQueueTest, ABrokenPdfStopsTheJobWithTheFiltersMessage) {
  WriteFile(temp_.File("broken.pdf"), "%PDF-1.4\nthis is no PDF\n");
  const int job = Print("", temp_.File("broken.pdf"));
  ASSERT_GT(job, 0);
  const JobState end = WaitForJobEnd(job);
  // A filter failure may leave the job stopped or aborted; either one is accepted, with ipptool's
  // output in the failure message.
  EXPECT_TRUE(end.state == "processing-stopped" || end.state == "aborted") << end.answer;
  EXPECT_NE(std::string::npos, end.message.find("the PDF is damaged")) << end.message;
  std::string status;
  // lpstat's exit status is ignored; the check is only that the job listing shows the filter's
  // message.
  RunCommand(Cups("lpstat -l -o r4410"), &status);
  EXPECT_NE(std::string::npos, status.find("the PDF is damaged")) << status;
  // WaitForJobs(0) returns at once, so this checks that no connection had reached the printer by
  // the time the job ended.
  EXPECT_TRUE(printer_.WaitForJobs(0).empty());
}

}  // namespace
