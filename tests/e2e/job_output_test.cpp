// Where `tessaly print` puts the job and what it leaves behind: numbered default job files under
// parallel prints and long titles, FIFOs, devices and links named by --output, an idle printer,
// a closed standard output, the spooled copy of standard input, and the job's name.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::SourcePath;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kUel = "\x1b%-12345X";
const std::string kTrailer = kUel + "@PJL EOJ\n" + kUel + "\n";

std::string Tessaly() { return BuildPath("tessaly"); }
std::string Document() { return SourcePath("examples/three-pages.ps"); }

// How often `needle` occurs in `text`.
std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

// Empty when `job` is one whole job of the three-page sample, else what is wrong with it.
std::string JobFault(const std::string& job) {
  if (job.rfind(kUel + "@PJL JOB\n", 0) != 0) return "no PJL job line at the start";
  if (job.size() < kTrailer.size() ||
      job.compare(job.size() - kTrailer.size(), kTrailer.size(), kTrailer) != 0)
    return "no PJL trailer at the end";
  if (Count(job, "@PJL JOB\n") != 1) return "more than one PJL job line";
  if (job.find("%%Page: 3 3") == std::string::npos) return "the last page is missing";
  return "";
}

// The path after "tessaly: job written to " in `output`, empty when there is none.
std::string WrittenTo(const std::string& output) {
  const std::string head = "tessaly: job written to ";
  std::size_t at = output.find(head);
  if (at == std::string::npos) return "";
  at += head.size();
  return output.substr(at, output.find('\n', at) - at);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The ticket lines of a job, without their "@PJL PTKT " prefix.
std::string TicketOf(const std::string& job) {
  std::string ticket;
  std::istringstream lines(job);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("@PJL PTKT ", 0) == 0) ticket += line.substr(10) + "\n";
  return ticket;
}

TEST(JobOutputTest, ParallelPrintsIntoOneQueueLeaveOneJobEach) {
  TempDir dir;
  constexpr int kPrints = 10;
  const std::string queue = dir.File("q");
  // All start at once; each records its output and exit status.
  std::string script;
  for (int i = 0; i < kPrints; ++i) {
    const std::string n = std::to_string(i);
    script += "(" + Tessaly() + " print --log " + dir.File("log" + n) + " --queue " + queue +
              " --title report " + Document() + " > " + dir.File("out" + n) + " 2>&1; echo $? > " +
              dir.File("status" + n) + ") & ";
  }
  std::string output;
  ASSERT_EQ(0, RunCommand(script + "wait", &output)) << output;

  std::set<std::string> reported;
  for (int i = 0; i < kPrints; ++i) {
    const std::string n = std::to_string(i);
    const std::string printed = ReadFile(dir.File("out" + n));
    EXPECT_EQ("0\n", ReadFile(dir.File("status" + n))) << printed;
    const std::string path = WrittenTo(printed);
    EXPECT_EQ(JobFault(ReadFile(path)), "") << path;
    reported.insert(path);
  }
  // Ten different names were reported, and they are exactly the files in the folder.
  std::set<std::string> files;
  for (const std::string& name : Entries(queue + "/jobs")) files.insert(queue + "/jobs/" + name);
  EXPECT_EQ(static_cast<std::size_t>(kPrints), reported.size());
  EXPECT_EQ(reported, files);
  EXPECT_TRUE(files.count(queue + "/jobs/report.prn"));
  EXPECT_TRUE(files.count(queue + "/jobs/report-10.prn"));
}

TEST(JobOutputTest, ALongTitleIsCutOnACharacterBoundaryAndStillNumbered) {
  TempDir dir;
  std::string title;
  for (int i = 0; i < 300; ++i) title += "\xe2\x82\xac";  // the euro sign, three bytes in UTF-8
  std::vector<std::string> names;
  for (int print = 0; print < 2; ++print) {
    std::string output;
    ASSERT_EQ(0, RunCommand(Tessaly() + " print --log " + dir.File("log") + " --queue " +
                                dir.File("q") + " --title '" + title + "' " + Document(),
                            &output))
        << output;
    const std::string path = WrittenTo(output);
    EXPECT_EQ(JobFault(ReadFile(path)), "") << path;
    names.push_back(path.substr(path.rfind('/') + 1));
    // The whole title still names the job in its ticket.
    EXPECT_NE(TicketOf(ReadFile(path)).find(">" + title + "</attribute>"), std::string::npos);
  }
  ASSERT_EQ(names.size(), 2u);
  const std::string stem = names[0].substr(0, names[0].size() - 4);
  EXPECT_EQ(names[0], stem + ".prn");
  EXPECT_EQ(names[1], stem + "-2.prn");
  // The stem is the title's start, made of whole characters, short enough for any number.
  EXPECT_EQ(title.compare(0, stem.size(), stem), 0);
  EXPECT_EQ(stem.size() % 3, 0u) << stem.size();
  EXPECT_GT(stem.size(), 200u);
  EXPECT_LE(stem.size() + std::string("-999999.prn").size(), 255u);
}

// Runs `command` as an unprivileged user when the tests run as the superuser, so that a fault
// that replaced a device node could not replace the system's own.
std::string Unprivileged(const std::string& command) {
  return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " + command : command;
}

TEST(JobOutputTest, OutputKeepsTheKindOfNodeItNames) {
  TempDir dir;
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0777));
  struct Case {
    const char* name;
    std::function<std::string()> make;  // makes the node; returns the --output argument
    mode_t type;                        // the node's type afterwards, links not followed
    std::string jobFile;                // where the job can be read afterwards, if anywhere
    std::string failure;                // the one line of a refused destination
  };
  const std::string folder = dir.File("folder");
  const Case cases[] = {
      {"fifo",
       [&] {
         mkfifo(dir.File("fifo").c_str(), 0666);
         chmod(dir.File("fifo").c_str(), 0666);
         return dir.File("fifo");
       },
       S_IFIFO, "", ""},
      {"character device", [] { return std::string("/dev/null"); }, S_IFCHR, "", ""},
      {"link to a file",
       [&] {
         WriteFile(dir.File("old.prn"), "old job");
         symlink("old.prn", dir.File("link").c_str());
         return dir.File("link");
       },
       S_IFLNK, dir.File("old.prn"), ""},
      {"dangling link",
       [&] {
         symlink("new.prn", dir.File("dangling").c_str());
         return dir.File("dangling");
       },
       S_IFLNK, dir.File("new.prn"), ""},
      {"directory",
       [&] {
         mkdir(folder.c_str(), 0777);
         return folder;
       },
       S_IFDIR, "", "tessaly: Cannot write job to " + folder + ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = c.make();
    std::string link;
    link.resize(256);
    ssize_t length = readlink(output.c_str(), link.data(), link.size());
    link.resize(length > 0 ? static_cast<std::size_t>(length) : 0);

    // A FIFO gets a reader; a second descriptor open for writing keeps its end of file until
    // the command is over, whether or not the command wrote into it.
    std::string fromFifo;
    std::thread reader;
    int keeper = -1;
    if (c.type == S_IFIFO) {
      keeper = open(output.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(keeper, 0);
      reader = std::thread([&] {
        int fd = open(output.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[65536];
        ssize_t got;
        while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0)
          fromFifo.append(buffer, static_cast<std::size_t>(got));
        if (fd >= 0) close(fd);
      });
    }
    std::string printed;
    const int status =
        RunCommand(Unprivileged(Tessaly() + " print --log " + dir.File("log") + " --queue " +
                                dir.File("q") + " --output " + output + " " + Document()),
                   &printed);
    if (keeper >= 0) {
      close(keeper);
      reader.join();
    }

    if (c.failure.empty()) {
      EXPECT_EQ(0, status) << printed;
      EXPECT_EQ(output, WrittenTo(printed)) << printed;
    } else {
      EXPECT_EQ(1, status);
      EXPECT_EQ(c.failure, printed);
    }
    struct stat info {};
    ASSERT_EQ(0, lstat(output.c_str(), &info));
    EXPECT_EQ(c.type, info.st_mode & S_IFMT);
    if (c.type == S_IFLNK) {
      std::string now(256, '\0');
      now.resize(static_cast<std::size_t>(readlink(output.c_str(), now.data(), now.size())));
      EXPECT_EQ(link, now);
    }
    if (c.type == S_IFIFO) {
      EXPECT_EQ(JobFault(fromFifo), "");
    }
    if (!c.jobFile.empty()) {
      EXPECT_EQ(JobFault(ReadFile(c.jobFile)), "") << c.jobFile;
    }
  }
  // Nothing was left under a temporary name.
  for (const std::string& name : Entries(dir.path()))
    EXPECT_EQ(name.find(".XXXXXX"), std::string::npos) << name;
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"dangling", "fifo", "folder", "link",
                                                           "log", "new.prn", "old.prn", "q"}));
}

// A printer that takes the connection and never reads: a small receive buffer, so that a job
// of a few megabytes fills the connection at once.
class DeafPrinter {
 public:
  DeafPrinter() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int small = 4096;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd_, 1) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { connection_ = accept(fd_, nullptr, nullptr); });
  }
  ~DeafPrinter() {
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    if (connection_ >= 0) close(connection_);
    close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  int connection_ = -1;
  std::thread thread_;
};

TEST(JobOutputTest, APrinterThatStopsReadingFailsTheJobAfterTheIdleTimeOut) {
  TempDir dir;
  {
    std::ofstream document(dir.File("big.ps"), std::ios::binary);
    document << "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%EndProlog\n%%Page: 1 1\n";
    for (int n = 0; n < 400000; ++n) document << "% filler line " << n << "\n";
    document << "showpage\n%%EOF\n";
  }
  ASSERT_GT(std::filesystem::file_size(dir.File("big.ps")), 6u << 20);
  DeafPrinter printer;
  ASSERT_NE(0, printer.port());
  const std::string address = "socket://127.0.0.1:" + std::to_string(printer.port());
  std::string output;
  const auto start = std::chrono::steady_clock::now();
  // `timeout` ends a run that would hang, so a fault fails the test instead of stalling it.
  const int status = RunCommand("timeout 60 " + Tessaly() + " print --log " + dir.File("log") +
                                    " --queue " + dir.File("q") + " --idle-timeout 1 --output " +
                                    address + " " + dir.File("big.ps"),
                                &output);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
          .count();
  EXPECT_EQ(1, status);
  EXPECT_EQ("tessaly: Cannot write job to " + address + ": the printer took no data for 1 second\n",
            output);
  EXPECT_LT(seconds, 20);
}

TEST(JobOutputTest, AClosedStandardOutputIsNeverTheLog) {
  TempDir dir;
  struct Case {
    std::string output;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"-", 1, "tessaly: cannot write the job to standard output: it is closed\n"},
      {dir.File("job.prn"), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::string printed;
    // The subshell runs the command with descriptor 1 closed; its standard error is caught.
    EXPECT_EQ(c.status, RunCommand("(" + Tessaly() + " print --log " + dir.File("log") +
                                       " --log-level 4 --queue " + dir.File("q") + " --output " +
                                       c.output + " " + Document() + " >&-)",
                                   &printed));
    if (c.status != 0) {
      EXPECT_EQ(c.message, printed);
    }
    const std::string log = ReadFile(dir.File("log"));
    EXPECT_EQ(log.find("@PJL"), std::string::npos) << log.substr(0, 500);
    EXPECT_EQ(log.find("%!PS"), std::string::npos) << log.substr(0, 500);
    EXPECT_EQ(log.find("tessaly: job written"), std::string::npos) << log.substr(0, 500);
  }
  EXPECT_EQ(JobFault(ReadFile(dir.File("job.prn"))), "");
}

// The spooled copies of standard input in a queue folder.
std::vector<std::string> SpooledCopies(const std::string& queue) {
  std::vector<std::string> copies;
  for (const std::string& name : Entries(queue))
    if (name.rfind(".stdin", 0) == 0) copies.push_back(name);
  return copies;
}

TEST(JobOutputTest, EveryEndOfARunFromStandardInputRemovesItsSpooledCopy) {
  TempDir dir;
  struct Case {
    std::string input;  // what standard input holds
    std::string options;
    int status;
    std::string message;  // the start of what the command printed
  };
  const Case cases[] = {
      {Document(), "", 0, "tessaly: job written to " + dir.File("q") + "/jobs/stdin.prn\n"},
      {Document(), "-s Nope=1", 2, "tessaly: no setting named \"Nope\""},
      {"/dev/null", "", 1, "tessaly: the document is empty: nothing came on standard input\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options + " < " + c.input);
    std::string printed;
    EXPECT_EQ(c.status, RunCommand(Tessaly() + " print --log " + dir.File("log") + " --queue " +
                                       dir.File("q") + " " + c.options + " - < " + c.input,
                                   &printed));
    EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
    EXPECT_EQ(SpooledCopies(dir.File("q")), std::vector<std::string>{});
  }
  // The empty document made no job: the only job is the first row's.
  EXPECT_EQ(Entries(dir.File("q/jobs")), std::vector<std::string>{"stdin.prn"});
}

TEST(JobOutputTest, AnInterruptedRunFromStandardInputRemovesItsSpooledCopyAndDies) {
  TempDir dir;
  const std::string queue = dir.File("q");
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    // Standard input is a pipe that stays open, so the run is still spooling when signalled.
    int pipeFds[2];
    ASSERT_EQ(0, pipe2(pipeFds, O_CLOEXEC));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(pipeFds[0], STDIN_FILENO);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      // A signal the test runner ignores would be ignored by the command too.
      signal(signalNumber, SIG_DFL);
      execl(Tessaly().c_str(), "tessaly", "print", "--log", dir.File("log").c_str(), "--queue",
            queue.c_str(), "-", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[0]);
    ASSERT_EQ(write(pipeFds[1], "%!PS-Adobe-3.0\n", 15), 15);
    const std::string copy = ".stdin-" + std::to_string(child);
    for (int waited = 0; waited < 400 && SpooledCopies(queue) != std::vector<std::string>{copy};
         ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(SpooledCopies(queue), std::vector<std::string>{copy});
    kill(child, signalNumber);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    close(pipeFds[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
    EXPECT_EQ(SpooledCopies(queue), std::vector<std::string>{});
  }
}

TEST(JobOutputTest, TheJobIsNamedAfterItsTitleElseItsDocument) {
  TempDir dir;
  WriteFile(dir.File("report.ps"), ReadFile(Document()));
  struct Case {
    std::string arguments;
    std::string name;     // job-name and save-name in the ticket
    std::string jobFile;  // the default job file
  };
  const Case cases[] = {
      {dir.File("report.ps"), "report.ps", "report.prn"},
      {"- < " + dir.File("report.ps"), "stdin", "stdin.prn"},
      {"--title 'Q3 plan' " + dir.File("report.ps"), "Q3 plan", "Q3 plan.prn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string printed;
    // A saved job carries its saved-file name in the ticket.
    ASSERT_EQ(0, RunCommand(Tessaly() + " print --log " + dir.File("log") + " --queue " +
                                dir.File("q") + " -s JobType=4 " + c.arguments,
                            &printed))
        << printed;
    const std::string path = WrittenTo(printed);
    EXPECT_EQ(dir.File("q") + "/jobs/" + c.jobFile, path);
    const std::string ticket = TicketOf(ReadFile(path));
    EXPECT_NE(ticket.find("<attribute name=\"job-name\" syntax=\"name\">" + c.name + "</"),
              std::string::npos)
        << ticket;
    EXPECT_NE(ticket.find("<attribute name=\"save-name\" syntax=\"name\">" + c.name + "</"),
              std::string::npos)
        << ticket;
    EXPECT_EQ(ticket.find(".stdin"), std::string::npos) << ticket;
  }
}

}  // namespace
