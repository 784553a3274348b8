// Delivering the job: to a file, a numbered name, standard output and a TCP printer.
#include "host/output/transmit_queue.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <thread>

#include "tests/host/job_writer_fixture.h"

namespace {

using namespace job_writer_testing;

// The kJobStart text comes before the passed-through input and the kJobEnd text after it, giving
// "<...>". The replaced file keeps mode 0640, and the folder listing shows that no temporary file
// is left behind.
TEST_F(JobWriterTest, FileTargetIsReplacedWithItsPermissionsKept) {
  std::string target = folder_.File("job.prn");
  WriteFile(target, "old job");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  JobWriter writer;
  OpenInput(writer, "%!PS\nnew\n");
  writer.PassInputThrough(0);
  writer.WriteText("<", kJobStart);
  writer.WriteText(">", kJobEnd);
  ASSERT_TRUE(writer.SendTo(target));
  EXPECT_EQ(ReadFile(target), "<%!PS\nnew\n>");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(folder_.path()), (std::vector<std::string>{"input", "job.prn"}));
}

TEST_F(JobWriterTest, ANumberedDestinationTakesTheFirstFreeNameAndReplacesNothing) {
  // Taken names: a job, a link leading nowhere and a FIFO; none of them is written through.
  std::string target = folder_.File("job.prn");
  WriteFile(target, "old job");
  ASSERT_EQ(symlink("elsewhere.prn", folder_.File("job-2.prn").c_str()), 0);
  ASSERT_EQ(mkfifo(folder_.File("job-3.prn").c_str(), 0600), 0);
  JobWriter writer;
  OpenInput(writer, "%!PS\nnew\n");
  writer.PassInputThrough(0);
  host::output::TransmitOptions numbered;
  numbered.numbered = true;
  ASSERT_TRUE(writer.SendTo(target, numbered)) << ::testing::PrintToString(WriterLog());
  // Delivered reports the path actually written, which differs from the requested target when
  // numbering is used.
  EXPECT_EQ(writer.Delivered(), folder_.File("job-4.prn"));
  EXPECT_EQ(ReadFile(folder_.File("job-4.prn")), "%!PS\nnew\n");
  EXPECT_EQ(ReadFile(target), "old job");
  EXPECT_EQ(FolderEntries(folder_.path()),
            (std::vector<std::string>{"input", "job-2.prn", "job-3.prn", "job-4.prn", "job.prn"}));
  // The same destination without numbering replaces the job.
  ASSERT_TRUE(writer.SendTo(target));
  EXPECT_EQ(writer.Delivered(), target);
  EXPECT_EQ(ReadFile(target), "%!PS\nnew\n");
}

TEST_F(JobWriterTest, ATargetNameAsLongAsTheFolderTakesStillGetsATemporaryName) {
  // The name plus ".prn" is exactly as long as the folder allows, so any temporary name built from
  // it has to be shortened. The test checks that the job still arrives and that nothing else is
  // left.
  std::string name(host::output::MaxFileNameLength(folder_.path()) - 4, 'n');
  std::string target = folder_.File(name + ".prn");
  JobWriter writer;
  OpenInput(writer, "%!PS\nnew\n");
  writer.PassInputThrough(0);
  ASSERT_TRUE(writer.SendTo(target)) << ::testing::PrintToString(WriterLog());
  EXPECT_EQ(ReadFile(target), "%!PS\nnew\n");
  EXPECT_EQ(FolderEntries(folder_.path()), (std::vector<std::string>{"input", name + ".prn"}));
}

TEST(FileNameTest, CutsNeverSplitACharacter) {
  const std::string euro = "\xe2\x82\xac", face = "\xf0\x9f\x99\x82";
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  } cases[] = {
      {"report", 10, "report"},
      {"report", 3, "rep"},
      {"caf\xc3\xa9", 4, "caf"},
      {"caf\xc3\xa9", 5, "caf\xc3\xa9"},
      {euro + euro, 5, euro},
      {euro + euro, 4, euro},
      {"a" + face, 4, "a"},
      {"a" + face, 5, "a" + face},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::output::CutAtCharacterBoundary(c.text, c.max), c.expected)
        << ::testing::PrintToString(c.text) << " cut to " << c.max;
  }
}

TEST_F(JobWriterTest, UnwritableFolderKeepsTheOldTarget) {
  std::string out = folder_.File("out");
  std::string target = out + "/job.prn";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  WriteFile(target, "old job");
  WriteFile(folder_.File("input"), "%!PS\nnew\n");
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder_.File("input").c_str(), 0644), 0);
  // The output folder is read-only, so no temporary file can be made next to the target.
  ASSERT_EQ(chmod(out.c_str(), 0555), 0);
  // The identity change runs in a child process, so it never reaches the test process. Each return
  // code 20-23 marks the step that went wrong, and 0 means every expectation held.
  ChildResult child = RunInChild([&] {
    // The superuser writes anywhere; as another user the folder is closed.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 20;
    JobWriter writer;
    if (!writer.OpenPrintInput(folder_.File("input"))) return 21;
    writer.PassInputThrough(0);
    if (writer.SendTo(target)) return 22;
    std::vector<std::string> log = WriterLog();
    return log == std::vector<std::string>{"Cannot create a temporary file in " + out +
                                           ": Permission denied"}
               ? 0
               : 23;
  });
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(ReadFile(target), "old job");
  EXPECT_EQ(FolderEntries(out), std::vector<std::string>{"job.prn"});
}

TEST_F(JobWriterTest, FailedWriteLeavesNoPartialJob) {
  std::string target = folder_.File("job.prn");
  WriteFile(target, "old job");
  // The 1 MB input is far past the 64 KB file-size limit set in the child.
  std::string big = Filler(1 << 20);
  WriteFile(folder_.File("input"), big);
  ChildResult child = RunInChild([&] {
    // Files may not grow past 64 KB: the write fails in the middle of the job.
    rlimit limit{64 * 1024, 64 * 1024};
    // SIGXFSZ is ignored, so a write past the limit fails with "File too large" instead of the
    // signal ending the child.
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 20;
    JobWriter writer;
    if (!writer.OpenPrintInput(folder_.File("input"))) return 21;
    writer.PassInputThrough(0);
    writer.WriteText("header\n", kJobStart);
    if (writer.SendTo(target)) return 22;
    return WriterLog() ==
                   std::vector<std::string>{"Cannot write job to " + target + ": File too large"}
               ? 0
               : 23;
  });
  EXPECT_EQ(child.status, 0);
  // The old job survives the failed write, and no partial or temporary file is left in the folder.
  EXPECT_EQ(ReadFile(target), "old job");
  EXPECT_EQ(FolderEntries(folder_.path()), (std::vector<std::string>{"input", "job.prn"}));
}

TEST_F(JobWriterTest, UnusableDestinationsAreReported) {
  ASSERT_EQ(mkdir(folder_.File("folder").c_str(), 0755), 0);
  struct Case {
    std::string destination;
    std::string message;
  } cases[] = {
      {"", "No destination for the job"},
      {folder_.File("folder"),
       "Cannot write job to " + folder_.File("folder") + ": Is a directory"},
      {folder_.File("none/job.prn"),
       "Cannot create a temporary file in " + folder_.File("none") + ": No such file or directory"},
      {"socket://", "Bad printer address socket://"},
      {"socket://printer:0", "Bad port in printer address socket://printer:0"},
      {"socket://printer:70000", "Bad port in printer address socket://printer:70000"},
      {"socket://[::1", "Bad printer address socket://[::1"},
  };
  // One writer handles every case, and each failure has to leave its message as the log's only
  // entry. Ports 0 and 70000 fall outside 1-65535, and "[::1" lacks its closing bracket.
  JobWriter writer;
  OpenInput(writer, "%!PS\n");
  writer.PassInputThrough(0);
  for (const Case& c : cases) {
    EXPECT_FALSE(writer.SendTo(c.destination)) << c.destination;
    EXPECT_EQ(WriterLog(), std::vector<std::string>{c.message});
  }
}

TEST(DestinationTest, ParsesPrinterAddresses) {
  struct Case {
    const char* text;
    host::output::Destination::Kind kind;
    const char* path;
    const char* host;
    const char* port;
  } cases[] = {
      {"-", host::output::Destination::Kind::kStandardOutput, "", "", ""},
      {"out/job.prn", host::output::Destination::Kind::kFile, "out/job.prn", "", ""},
      {"socket://printer", host::output::Destination::Kind::kSocket, "", "printer", "9100"},
      {"socket://10.0.0.7:9101/", host::output::Destination::Kind::kSocket, "", "10.0.0.7", "9101"},
      {"socket://[fe80::1]:9102", host::output::Destination::Kind::kSocket, "", "fe80::1", "9102"},
      {"socket://[::1]", host::output::Destination::Kind::kSocket, "", "::1", "9100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host::output::Destination destination;
    std::string error;
    ASSERT_TRUE(host::output::ParseDestination(c.text, destination, error)) << error;
    EXPECT_EQ(destination.kind, c.kind);
    EXPECT_EQ(destination.path, c.path);
    EXPECT_EQ(destination.host, c.host);
    EXPECT_EQ(destination.port, c.port);
  }
}

TEST_F(JobWriterTest, HostInstanceSendsToStandardOutput) {
  // Destroying first means the test starts from no host instance, whatever an earlier test left.
  host::DestroyJobWriter();
  EXPECT_EQ(FetchPDLOutputInstance(), nullptr);
  host::CreateJobWriter();
  PDLWriter* writer = FetchPDLOutputInstance();
  ASSERT_NE(writer, nullptr);
  WriteFile(folder_.File("input"), "%!PS-Adobe-3.0\nbody\n");
  ASSERT_TRUE(writer->OpenPrintInput(folder_.File("input")));
  writer->PassInputThrough(0);
  writer->WriteText("\x1b%-12345X@PJL JOB\n", kJobStart);
  writer->WriteText("\x1b%-12345X\n", kJobEnd);
  host::SetTransmitDestination("-");

  // Standard output goes to a file while the job is sent.
  std::string captured = folder_.File("stdout");
  int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  // Buffered output is flushed first so it does not land in the capture file. The real standard
  // output is saved with dup and restored right after sending.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  dup2(file, STDOUT_FILENO);
  bool sent = SendJobToTransmitQueue();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(file);
  EXPECT_TRUE(sent);
  EXPECT_EQ(ReadFile(captured), "\x1b%-12345X@PJL JOB\n%!PS-Adobe-3.0\nbody\n\x1b%-12345X\n");

  // Once the instance is destroyed, sending fails and logs. The destination is then reset so "-"
  // does not carry over into later tests.
  host::DestroyJobWriter();
  EXPECT_EQ(FetchPDLOutputInstance(), nullptr);
  EXPECT_FALSE(SendJobToTransmitQueue());
  EXPECT_EQ(WriterLog(),
            std::vector<std::string>{"SendJobToTransmitQueue: there is no job writer"});
  host::SetTransmitDestination("");
}

// A TCP listener on 127.0.0.1 that takes one connection and reads it to the end, or closes it
// at once when `hangUp`.
class Listener {
 public:
  // The zeroed address leaves port 0, so the system picks a free port, and getsockname reads it
  // back. The thread accepts one connection; with hangUp it closes it without reading, so the
  // sender meets a closed peer.
  explicit Listener(bool hangUp) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, hangUp] {
      int connection = accept(fd_, nullptr, nullptr);
      if (connection < 0) return;
      char buffer[65536];
      ssize_t got;
      while (!hangUp && (got = read(connection, buffer, sizeof buffer)) > 0) {
        received_.append(buffer, static_cast<std::size_t>(got));
      }
      close(connection);
    });
  }
  // If Received never joined the thread, shutdown wakes a pending accept so the join cannot hang.
  ~Listener() {
    if (thread_.joinable()) {
      shutdown(fd_, SHUT_RDWR);
      thread_.join();
    }
    close(fd_);
  }
  std::string Address() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  // Waits for the connection to end and returns what arrived.
  const std::string& Received() {
    thread_.join();
    return received_;
  }

 private:
  int fd_;
  int port_ = 0;
  std::thread thread_;
  std::string received_;
};

TEST_F(JobWriterTest, SocketReceivesTheWholeJob) {
  std::string body = Filler(3 << 20);
  JobWriter writer;
  OpenInput(writer, body);
  writer.PassInputThrough(0);
  writer.WriteText("start\n", kJobStart);
  writer.WriteText("end\n", kJobEnd);
  Listener listener(false);
  ASSERT_TRUE(writer.SendTo(listener.Address())) << ::testing::PrintToString(WriterLog());
  const std::string& received = listener.Received();
  // The 3 MB body plus "start\n" (6 bytes) and "end\n" (4 bytes) makes 10 extra bytes. Comparing
  // with EXPECT_TRUE keeps a failure from printing both multi-megabyte strings.
  EXPECT_EQ(received.size(), body.size() + 10);
  EXPECT_TRUE(received == "start\n" + body + "end\n");
}

TEST_F(JobWriterTest, SocketFailuresAreReportedNotFatal) {
  // A port nobody listens on: take a free one and give it back.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int closedPort = ntohs(address.sin_port);
  close(probe);

  JobWriter writer;
  // 16 MB is far more than the socket buffers hold, so the writer is still sending when the
  // listener hangs up.
  OpenInput(writer, Filler(16 << 20));
  writer.PassInputThrough(0);
  std::string refused = "socket://127.0.0.1:" + std::to_string(closedPort);
  EXPECT_FALSE(writer.SendTo(refused));
  EXPECT_EQ(WriterLog(),
            std::vector<std::string>{"Cannot connect to 127.0.0.1:" + std::to_string(closedPort) +
                                     ": Connection refused"});

  // A printer that hangs up in the middle: the write fails instead of SIGPIPE ending us.
  Listener listener(true);
  EXPECT_FALSE(writer.SendTo(listener.Address()));
  std::vector<std::string> log = WriterLog();
  ASSERT_EQ(log.size(), 1u);
  std::string prefix = "Cannot write job to " + listener.Address() + ": ";
  // Either error can come back, depending on whether the peer's reset arrives before or after the
  // failing write.
  EXPECT_TRUE(log[0] == prefix + "Broken pipe" || log[0] == prefix + "Connection reset by peer")
      << log[0];
}

}  // namespace
