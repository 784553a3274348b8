// Tests of the job writer and the transmit queue: file typing, job assembly, section insertion,
// page-size respooling (run in Ghostscript), imaging plug-ins and delivery to file, standard
// output and TCP.
#include "host/output/job_writer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/output/imaging_plugin.h"
#include "host/output/transmit_queue.h"

namespace {

using host::JobWriter;

// ---- helpers ----

class TempFolder {
 public:
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder with mode 0700, which is
  // why a test that changes user must widen it first.
  TempFolder() {
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/job-writer-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // Every step takes an error_code, so the destructor does not throw even when part of the folder
  // is already gone.
  ~TempFolder() {
    std::error_code ignored;
    // Folders a test made read-only must be writable again to be removed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      if (entry.is_directory(ignored)) chmod(entry.path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  // Only forms a path inside the folder; nothing is created.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An ASSERT here only returns from this helper, though the failure still counts against the
// running test.
void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened reads as an empty string rather than failing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Names are sorted so comparisons do not depend on directory order; tests use this to show that no
// temporary file was left beside a target.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The texts this component logged since the last call.
std::vector<std::string> WriterLog() {
  std::vector<std::string> texts;
  // Taking the lines drains them, so each call sees only what was logged since the previous one;
  // lines of other categories are discarded.
  for (const host::LogLine& line : host::TakeLogLines()) {
    if (line.category == "PDLOutput") texts.push_back(line.text);
  }
  return texts;
}

// Runs `body` in a child process; its exit code, or 128 + signal, and its peak memory.
struct ChildResult {
  int status;
  long maxResidentKb;
};
ChildResult RunInChild(const std::function<int()>& body) {
  // Buffered output is flushed before fork so that text pending in the parent is not written a
  // second time by the child.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Stays 100 when body throws instead of returning.
    int code = 100;
    try {
      code = body();
    } catch (...) {
    }
    // _exit ends the child without exit handlers or static destructors, so it does not run
    // teardown from the test framework it copied.
    _exit(code);
  }
  int status = 0;
  rusage usage{};
  // wait4 also reports the child's resource usage; ru_maxrss gives its peak resident size in
  // kilobytes.
  wait4(pid, &status, 0, &usage);
  int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {result, usage.ru_maxrss};
}

class JobWriterTest : public ::testing::Test {
 protected:
  // Drains log lines left by earlier tests, so the first WriterLog call in a test sees only its
  // own.
  void SetUp() override { WriterLog(); }

  // Writes `content` as the print input and opens it in `writer`.
  void OpenInput(JobWriter& writer, std::string_view content) {
    WriteFile(folder_.File("input"), content);
    // Every test writes to the same file name, so a later call replaces the earlier input.
    ASSERT_TRUE(writer.OpenPrintInput(folder_.File("input")));
  }

  // The job as it would be delivered.
  std::string Job(JobWriter& writer) {
    std::string target = folder_.File("job.prn");
    // A failed send prints the writer's log beside the failure; the file is read regardless and
    // yields an empty string if it was never created.
    EXPECT_TRUE(writer.SendTo(target)) << ::testing::PrintToString(WriterLog());
    return ReadFile(target);
  }

  TempFolder folder_;
};

// Names table-driven tests after their row.
struct {
  // gtest uses the returned text as the test name suffix, so row names must be unique and made of
  // letters, digits and underscores.
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
    return row.param.name;
  }
} CaseName;

// ---- file typing ----

struct TypingCase {
  const char* name;
  std::string content;
  int expected;
};
void PrintTo(const TypingCase& row, std::ostream* out) { *out << row.name; }

// The reserve makes the whole result in one allocation.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Writes four prefix bytes, then six 32-bit fields least significant byte first (offset, length
// and four zeros), then two more bytes: 30 bytes in all. DosEpsHeader(30, n) therefore puts the
// PostScript section right after the header; offset 30 becomes the bytes 1E 00 00 00.
std::string DosEpsHeader(std::uint32_t offset, std::uint32_t length) {
  std::string header = "\xc5\xd0\xd3\xc6";
  for (std::uint32_t value : {offset, length, 0u, 0u, 0u, 0u}) {
    for (int k = 0; k < 4; ++k) header += static_cast<char>((value >> (8 * k)) & 0xff);
  }
  header += "\xff\xff";
  return header;
}

// A later "%PDF" line does not override a first line beginning "%!", whether or not it carries a
// DSC version. Rows with a NUL, an escape byte that does not start the input, a C1 control encoded
// as C2 85, or a binary file expect 0.
const std::vector<TypingCase>& TypingCases() {
  static const std::vector<TypingCase> cases = {
      {"UniversalExit", "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE = POSTSCRIPT\n%!PS\n", 1},
      {"PjlWithoutExit", "@PJL SET COPIES=2\n", 1},
      {"PdfBehindUniversalExit", "\x1b%-12345X@PJL ENTER LANGUAGE=PDF\n%PDF-1.7\n", 1},
      {"PdfAtStart", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", 5},
      {"PdfWithinFirstKilobyte", Repeat("junk\n", 200) + "%PDF-1.4\n", 5},
      {"PdfMarkerTooLate", Repeat("junk\n", 206) + "%PDF-1.4\n", 4},
      {"DscPostScript", "%!PS-Adobe-3.0\n%%Pages: 1\n", 2},
      {"DscEps", "%!PS-Adobe-3.0 EPSF-3.0\n", 2},
      {"DscMentioningPdfInItsHeader", "%!PS-Adobe-3.0\n%%Title: (%PDF-1.4 export)\n", 2},
      {"PostScriptMentioningPdf", "%!PS\n% converted from %PDF-1.7\n", 3},
      {"OtherPostScript", "%!PS\n/Times-Roman findfont\n", 3},
      {"BarePostScriptMagic", "%!", 3},
      {"DosEpsBinaryHeader", DosEpsHeader(30, 15) + "%!PS-Adobe-3.0\n", 3},
      {"AsciiText", "Hello printer\n\tindented\r\n\fnext page\n", 4},
      {"Utf8Text",
       "Gr\xc3\xbc\xc3\x9f"
       "e aus K\xc3\xb6ln \xe2\x82\xac\n",
       4},
      {"Latin1Text",
       "Gr\xfc\xdf"
       "e aus K\xf6ln\n",
       4},
      {"Utf8CutAtSampleEnd", Repeat("a", 4095) + "\xc3\xa9" + "tail\n", 4},
      {"SinglePercent", "%", 4},
      {"ShortPjlPrefix", "@PJ", 4},
      {"Empty", "", 0},
      {"NulInText", std::string("text\0more", 9), 0},
      {"EscapeInText", "text \x1b[1m bold\n", 0},
      {"C1ControlInUtf8", "line\xc2\x85next\n", 0},
      {"ElfBinary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       0},
  };
  return cases;
}

class InputTypingTest : public JobWriterTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(InputTypingTest, ClassifiesByFirstBytes) {
  JobWriter writer;
  OpenInput(writer, GetParam().content);
  // The typing reads the file opened just before; nothing has been passed through yet.
  EXPECT_EQ(writer.InputFileType(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, InputTypingTest, ::testing::ValuesIn(TypingCases()), CaseName);

TEST_F(JobWriterTest, TypingWithoutInputIsUnknownAndLogged) {
  JobWriter writer;
  // A writer with no input answers 0 and logs exactly one line.
  EXPECT_EQ(writer.InputFileType(), 0);
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"No print input is open"});
}

// ---- opening the input ----

TEST_F(JobWriterTest, InputThatIsNotAReadableFileIsRefused) {
  // The fifo has no writer, so a blocking open for reading would wait forever; the case checks
  // that the open is refused without waiting.
  ASSERT_EQ(mkdir(folder_.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(folder_.File("fifo").c_str(), 0644), 0);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {folder_.File("missing.ps"), "No such file or directory"},
      {folder_.File("folder"), "Is a directory"},
      {folder_.File("fifo"), "not a regular file"},  // and the open does not wait for a writer
      {"/dev/null", "not a regular file"},
  };
  // Each case uses a new writer and expects exactly one logged line giving the path and the
  // reason.
  for (const Case& c : cases) {
    JobWriter writer;
    EXPECT_FALSE(writer.OpenPrintInput(c.path));
    EXPECT_EQ(WriterLog(),
              std::vector<std::string>{"Cannot open print input " + c.path + ": " + c.reason});
  }
}

TEST_F(JobWriterTest, SpooledInputPathStandsInForTheTitle) {
  WriteFile(folder_.File("spooled"), "%!PS\nspooled\n");
  host::SetSpooledInputPath(folder_.File("spooled"));
  JobWriter writer;
  // The argument is a job title, not a file; with a spooled input path set, the writer opens that
  // file instead.
  bool opened = writer.OpenPrintInput("Quarterly report: draft");
  // Reset before the assertion so a failed open cannot leave the setting behind for later tests.
  host::SetSpooledInputPath("");
  ASSERT_TRUE(opened);
  writer.PassInputThrough(0);
  EXPECT_EQ(Job(writer), "%!PS\nspooled\n");
}

// ---- assembling the job ----

TEST_F(JobWriterTest, PassThroughIsByteIdentical) {
  std::string content;
  // Every byte value appears, NUL and high bytes included, followed by mixed line ends and no
  // final line end.
  for (int i = 0; i < 3 * 256; ++i) content += static_cast<char>(i % 256);
  content += "\r\n\r no final line end";
  JobWriter writer;
  OpenInput(writer, content);
  writer.PassInputThrough(0);
  EXPECT_EQ(Job(writer), content);
}

TEST_F(JobWriterTest, DosEpsContributesItsPostScriptSection) {
  std::string postscript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
  // The 30-byte header puts the section at offset 30, and its length field covers the PostScript
  // text only.
  std::string header = DosEpsHeader(30, static_cast<std::uint32_t>(postscript.size()));
  JobWriter writer;
  OpenInput(writer, header + postscript + "preview bytes \x01\x02");
  EXPECT_EQ(writer.InputFileType(), 3);
  writer.PassInputThrough(0);
  // The preview bytes after the section are left out of the job.
  EXPECT_EQ(Job(writer), postscript);
}

// A start text written before the pass-through still reaches the job, behind the one written after
// it, because each new start text goes in front.
TEST_F(JobWriterTest, TextsGoBeforeAndAfterEverything) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\nbody\n");
  writer.WriteText("first-start|", kJobStart);
  writer.PassInputThrough(0);
  writer.WriteText("second-start|", kJobStart);
  writer.WriteText("|first-end", kJobEnd);
  writer.WriteText("|second-end", kJobEnd);
  EXPECT_TRUE(writer.InsertPostScriptSection("% header", "%!PS-Adobe-3.0"));
  EXPECT_EQ(Job(writer),
            "second-start|first-start|%!PS-Adobe-3.0\n% header\nbody\n|first-end|second-end");
}

TEST_F(JobWriterTest, TextsAtStartAndEndAreNotSearchedForMarkers) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\nbody\n");
  writer.PassInputThrough(0);
  writer.WriteText("%%EndSetup\n", kJobStart);
  writer.WriteText("%%EndSetup\n", kJobEnd);
  // Start and end texts are not searched, so this fails and the body keeps no new section.
  EXPECT_FALSE(writer.InsertPostScriptSection("setup", "%%EndSetup"));
  EXPECT_EQ(Job(writer), "%%EndSetup\n%!PS-Adobe-3.0\nbody\n%%EndSetup\n");
}

TEST_F(JobWriterTest, FlushKeepsTheBytesAndJoinsWhatInsertionsSplit) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\n%%EndProlog\n%%EndSetup\npage\n");
  writer.PassInputThrough(0);
  ASSERT_TRUE(writer.InsertPostScriptSection("A", "%%EndSetup"));
  ASSERT_TRUE(writer.InsertPostScriptSection("B", "%%EndSetup"));
  // Each insertion splits the body, so the segment count before the flush is higher than after.
  std::size_t before = writer.BodySegmentCount();
  writer.FlushPendingOutput(0);
  EXPECT_LT(writer.BodySegmentCount(), before);
  EXPECT_EQ(Job(writer), "%!PS-Adobe-3.0\n%%EndProlog\nA\nB\n%%EndSetup\npage\n");
}

TEST_F(JobWriterTest, UnknownModesAndPositionsAreLoggedAndIgnored) {
  JobWriter writer;
  OpenInput(writer, "%!PS\n");
  // Mode 1 is ignored, so no body is made; the two following calls are ignored likewise.
  writer.PassInputThrough(1);
  writer.WriteText("x", 5);
  writer.FlushPendingOutput(2);
  EXPECT_EQ(WriterLog(), (std::vector<std::string>{"PassInputThrough: unknown mode 1",
                                                   "WriteText: unknown position 5",
                                                   "FlushPendingOutput: unknown mode 2"}));
  // Nothing was assembled, so the send fails before any target is touched.
  EXPECT_FALSE(writer.SendTo(folder_.File("job.prn")));
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"There is no job to send"});
}

// ---- inserting sections ----

struct InsertionCase {
  const char* name;
  std::string body;
  // A marker beginning "%!PS" matches the first line by prefix and the section follows that line;
  // "%%EndSetup" puts the section just before the first line starting with it; "%%EndProlog" puts
  // it after that line, wrapped in %%BeginSetup and %%EndSetup. A marker must begin its line.
  std::string marker;
  // The section gains a line end when it has none, and a body whose last line has none gets one
  // before the section.
  std::string section;
  // Every row with false expects the body unchanged.
  bool found;
  std::string expected;  // the body afterwards
};
void PrintTo(const InsertionCase& row, std::ostream* out) { *out << row.name; }

const std::vector<InsertionCase>& InsertionCases() {
  // Without an %%EndProlog outside embedded documents, the setup section goes after %%EndComments
  // or, lacking that, after the leading comment lines, but only in a body starting with "%!".
  // Lines between %%BeginDocument and its matching %%EndDocument, nested ones included, never
  // match. Lines ending in CR or CRLF keep their ends, while the inserted text ends in LF.
  static const std::vector<InsertionCase> cases = {
      {"HeaderMarkerAfterFirstLine", "%!PS-Adobe-3.0\n%%Title: t\n%%EndComments\n",
       "%!PS-Adobe-3.0", "H\n", true, "%!PS-Adobe-3.0\nH\n%%Title: t\n%%EndComments\n"},
      {"AnyMagicMarkerGoesAfter", "%!PS-Adobe-3.0 EPSF-3.0\nx\n", "%!PS", "H", true,
       "%!PS-Adobe-3.0 EPSF-3.0\nH\nx\n"},
      {"CrLfLineKeepsItsEnd", "%!PS-Adobe-3.0\r\n%%EndComments\r\n", "%!PS-Adobe-3.0", "H", true,
       "%!PS-Adobe-3.0\r\nH\n%%EndComments\r\n"},
      {"CrOnlyLines", "%!PS\r%%EndSetup\rpage\r", "%%EndSetup", "S", true,
       "%!PS\rS\n%%EndSetup\rpage\r"},
      {"EndSetupGoesBefore", "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n%%Page: 1 1\n",
       "%%EndSetup", "S", true, "%!PS-Adobe-3.0\n%%BeginSetup\nS\n%%EndSetup\n%%Page: 1 1\n"},
      {"EndPrologGetsItsOwnSetup", "%!PS-Adobe-3.0\n%%BeginProlog\n%%EndProlog\n%%Page: 1 1\n",
       "%%EndProlog", "S", true,
       "%!PS-Adobe-3.0\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\nS\n%%EndSetup\n%%Page: 1 1\n"},
      {"NoPrologSetupAfterEndComments",
       "%!PS-Adobe-3.0\n%%Title: x\n%%EndComments\n% a comment\n/x 1 def\n", "%%EndProlog", "S",
       true,
       "%!PS-Adobe-3.0\n%%Title: x\n%%EndComments\n%%BeginSetup\nS\n%%EndSetup\n% a comment\n"
       "/x 1 def\n"},
      {"NoPrologSetupAfterLeadingComments", "%!PS\n%%Creator: me\n% note\n/x 1 def\n",
       "%%EndProlog", "S", true,
       "%!PS\n%%Creator: me\n% note\n%%BeginSetup\nS\n%%EndSetup\n/x 1 def\n"},
      {"NoPrologOnlyComments", "%!PS\n%%Creator: me", "%%EndProlog", "S", true,
       "%!PS\n%%Creator: me\n%%BeginSetup\nS\n%%EndSetup\n"},
      {"NoPrologNotPostScript", "plain\n%%EndComments\n", "%%EndProlog", "S", false,
       "plain\n%%EndComments\n"},
      {"MissingEndSetup", "%!PS-Adobe-3.0\n%%EndProlog\n", "%%EndSetup", "S", false,
       "%!PS-Adobe-3.0\n%%EndProlog\n"},
      {"MissingHeaderMarker", "%!PS-Adobe-2.0\nx\n", "%!PS-Adobe-3.0", "H", false,
       "%!PS-Adobe-2.0\nx\n"},
      {"MarkerMustStartTheLine", "%!PS\n% see %%EndSetup\n", "%%EndSetup", "S", false,
       "%!PS\n% see %%EndSetup\n"},
      {"EmbeddedDocumentIgnored",
       "%!PS\n%%BeginDocument: a.eps\n%%EndSetup\n%%EndDocument\n%%EndSetup\n", "%%EndSetup", "S",
       true, "%!PS\n%%BeginDocument: a.eps\n%%EndSetup\n%%EndDocument\nS\n%%EndSetup\n"},
      {"NestedEmbeddedDocumentsIgnored",
       "%!PS\n%%BeginDocument: a\n%%BeginDocument: b\n%%EndDocument\n%%EndSetup\n"
       "%%EndDocument\n%%EndSetup\n",
       "%%EndSetup", "S", true,
       "%!PS\n%%BeginDocument: a\n%%BeginDocument: b\n%%EndDocument\n%%EndSetup\n"
       "%%EndDocument\nS\n%%EndSetup\n"},
      {"MarkerOnlyInsideEmbeddedDocument", "%!PS\n%%BeginDocument: a\n%%EndSetup\n%%EndDocument\n",
       "%%EndSetup", "S", false, "%!PS\n%%BeginDocument: a\n%%EndSetup\n%%EndDocument\n"},
      {"EndPrologOnlyEmbeddedFallsBackToHeader",
       "%!PS\n%%EndComments\n%%BeginDocument: a\n%%EndProlog\n%%EndDocument\n", "%%EndProlog", "S",
       true,
       "%!PS\n%%EndComments\n%%BeginSetup\nS\n%%EndSetup\n%%BeginDocument: a\n%%EndProlog\n"
       "%%EndDocument\n"},
      {"LastLineWithoutLineEnd", "%!PS-Adobe-3.0", "%!PS-Adobe-3.0", "H", true,
       "%!PS-Adobe-3.0\nH\n"},
  };
  return cases;
}

class InsertionTest : public JobWriterTest, public ::testing::WithParamInterface<InsertionCase> {};

TEST_P(InsertionTest, PlacesSectionByMarker) {
  const InsertionCase& c = GetParam();
  JobWriter writer;
  OpenInput(writer, c.body);
  writer.PassInputThrough(0);
  // The result must match the row even when the marker is not found, which checks that a failed
  // search leaves the body alone.
  EXPECT_EQ(writer.InsertPostScriptSection(c.section, c.marker), c.found);
  EXPECT_EQ(Job(writer), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, InsertionTest, ::testing::ValuesIn(InsertionCases()), CaseName);

TEST_F(JobWriterTest, LaterInsertionsSeeEarlierSections) {
  // The order the print pipeline uses: header section, setup section, then a page at the end
  // of the setup; the page lands inside the setup section the writer created.
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%Page: 1 1\n");
  writer.PassInputThrough(0);
  // The flush comes before any insertion, so the insertions work on an already joined body.
  writer.FlushPendingOutput(0);
  // The header section goes after the first line.
  EXPECT_TRUE(writer.InsertPostScriptSection("K0", "%!PS-Adobe-3.0"));
  // No %%EndSetup exists yet, so this fails and changes nothing.
  EXPECT_FALSE(writer.InsertPostScriptSection("K1", "%%EndSetup"));
  // With a prolog present, this creates a %%BeginSetup and %%EndSetup pair after %%EndProlog
  // holding K1.
  EXPECT_TRUE(writer.InsertPostScriptSection("K1", "%%EndProlog"));
  // Now finds the %%EndSetup made by the step before and lands in front of it, after K1.
  EXPECT_TRUE(writer.InsertPostScriptSection("COVER", "%%EndSetup"));
  writer.FlushPendingOutput(0);
  EXPECT_EQ(Job(writer),
            "%!PS-Adobe-3.0\nK0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\nK1\n"
            "COVER\n%%EndSetup\n%%Page: 1 1\n");
}

// Bodies larger than the writer's search window, where lines, embedded documents and long
// lines cross window edges. `insertAt` is where the section must land.
struct LargeBodyCase {
  const char* name;
  // Builds the body lazily, so only one multi-megabyte body exists at a time.
  std::function<std::string()> body;
  std::function<std::size_t(const std::string&)> insertAt;
};

// The line numbers make every line different; the loop stops once the size reaches bytes, so the
// result can overshoot by one line, which the 64 extra reserved bytes cover.
std::string Filler(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (int n = 0; text.size() < bytes; ++n) text += "% filler line " + std::to_string(n) + "\n";
  return text;
}

TEST_F(JobWriterTest, MarkerSearchCrossesWindowEdges) {
  // 3 << 20 is 3 MiB and 3 << 19 is 1.5 MiB. In each case the last "%%EndSetup" is the one to
  // find: the earlier one lies inside an embedded document or follows 3 MiB of 'x' on the same
  // line, so it does not begin a line.
  const LargeBodyCase cases[] = {
      {"MarkerAfterSeveralWindows",
       [] { return "%!PS-Adobe-3.0\n" + Filler(3 << 20) + "%%EndSetup\n%%Trailer\n"; },
       [](const std::string& body) { return body.rfind("%%EndSetup"); }},
      {"EmbeddedDocumentAcrossWindows",
       [] {
         return "%!PS\n%%BeginDocument: big\n" + Filler(3 << 19) + "%%EndSetup\n" +
                Filler(3 << 19) + "%%EndDocument\n%%EndSetup\n";
       },
       [](const std::string& body) { return body.rfind("%%EndSetup"); }},
      {"LongLineWithoutLineEnd",
       [] { return "%!PS\n" + std::string(3 << 20, 'x') + "%%EndSetup\n%%EndSetup\n"; },
       [](const std::string& body) { return body.rfind("%%EndSetup"); }},
  };
  for (const LargeBodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = c.body();
    JobWriter writer;
    OpenInput(writer, body);
    writer.PassInputThrough(0);
    EXPECT_TRUE(writer.InsertPostScriptSection("SECTION", "%%EndSetup"));
    std::string expected = body;
    // The expected job is the body with the section placed at the offset the row names.
    expected.insert(c.insertAt(body), "SECTION\n");
    std::string job = Job(writer);
    // Sizes are compared first, and the bodies only through ==, so a failure does not print
    // megabytes of text.
    EXPECT_EQ(job.size(), expected.size());
    EXPECT_TRUE(job == expected) << "the section is not where it belongs";
  }
}

// ---- respooling to the driver's paper, checked in Ghostscript ----

struct GhostscriptRun {
  int status;
  std::string out;
  std::string err;
};

// -dSAFER restricts what the job may do to files; output and errors go to files that are read
// back, and an abnormal exit gives status -1.
GhostscriptRun RunGhostscript(const TempFolder& folder, const std::string& device,
                              const std::string& file) {
  std::string out = folder.File("gs.out"), err = folder.File("gs.err");
  std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=" + device + " '" + file +
                        "' >'" + out + "' 2>'" + err + "'";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

struct Box {
  double x0, y0, x1, y1;
};

// "%%%%" in the format matches a literal "%%"; lines that do not yield four numbers are skipped.
// The tests pass Ghostscript's error output here, where the bbox device's per-page lines arrive.
std::vector<Box> HiResBoxes(const std::string& text) {
  std::vector<Box> boxes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    Box box{};
    if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box.x0, &box.y0,
                    &box.x1, &box.y1) == 4) {
      boxes.push_back(box);
    }
  }
  return boxes;
}

// A two-page DSC document of width x height points; each page fills `mark` (x y w h). The
// hostile form asks for its own page size, saves and restores around pages, and on page 2
// resets the graphics state and installs a BeginPage of its own.
std::string TwoPageDocument(int width, int height, const std::string& mark, bool hostile) {
  std::string size = std::to_string(width) + " " + std::to_string(height);
  std::string text = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 " + size +
                     "\n%%Pages: 2\n%%EndComments\n%%BeginProlog\n/Mark { " + mark +
                     " rectfill } bind def\n%%EndProlog\n%%BeginSetup\n";
  if (hostile) text += "<< /PageSize [" + size + "] >> setpagedevice\n";
  text += "%%EndSetup\n";
  for (int page = 1; page <= 2; ++page) {
    text += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    if (hostile) text += "save\n";
    if (hostile && page == 2) {
      text +=
          "initgraphics matrix defaultmatrix setmatrix\n<< /BeginPage { pop } >> setpagedevice\n";
    }
    // Each page prints its PageSize with ==, so standard output shows the size every page sees,
    // one line per page.
    text += "currentpagedevice /PageSize get ==\nMark\nshowpage\n";
    if (hostile) text += "restore\n";
  }
  return text + "%%Trailer\n%%EOF\n";
}

struct RespoolCase {
  const char* name;
  // Rows with rotate 1 expect a quarter turn: the application's x runs up the paper and its y runs
  // leftwards from the right edge, as the corner rows show, where a 10 by 20 mark at the origin
  // ends up 20 wide and 10 tall against the right edge.
  int appWidth, appHeight, paperWidth, paperHeight, rotate;
  const char* mark;  // in the application's coordinates
  Box expected;      // where the mark lands on the paper
  bool hostile;
};
void PrintTo(const RespoolCase& row, std::ostream* out) { *out << row.name; }

// Pages are scaled by the smaller ratio and centred. LetterOnA4: min(595/612, 842/792) = 0.9722,
// so 792 becomes 770 and the gap (842 - 770) / 2 = 36 goes above and below. A4OnLetter:
// min(612/595, 792/842) = 0.9406, so 595 becomes 559.66 and each side margin is 26.17.
const RespoolCase kRespoolCases[] = {
    {"LetterOnA4", 612, 792, 595, 842, 0, "0 0 612 792", {0, 36, 595, 806}, false},
    {"A4OnLetter", 595, 842, 612, 792, 0, "0 0 595 842", {26.17, 0, 585.83, 792}, false},
    {"A5ScaledUpOnA4", 420, 595, 595, 842, 0, "0 0 420 595", {0.32, 0, 594.68, 842}, false},
    {"LandscapeLetterTurnedOnLetter", 792, 612, 612, 792, 1, "0 0 10 20", {592, 0, 612, 10}, false},
    {"LandscapeA4TurnedOnLetter",
     842,
     595,
     612,
     792,
     1,
     "0 0 842 595",
     {26.17, 0, 585.83, 792},
     false},
    {"LandscapeA4TurnedCorner",
     842,
     595,
     612,
     792,
     1,
     "0 0 10 20",
     {567.02, 0, 585.83, 9.41},
     false},
    {"HostileDocumentOnA4", 612, 792, 595, 842, 0, "0 0 612 792", {0, 36, 595, 806}, true},
    {"HostileDocumentTurned", 792, 612, 612, 792, 1, "0 0 10 20", {592, 0, 612, 10}, true},
};

// A5ScaledUpOnA4 scales up by min(595/420, 842/595) = 1.4151, so 420 becomes 594.35 with margins
// of 0.32. LandscapeA4TurnedCorner turns 842x595 into 595x842, scales by 0.9406 and maps the 10 by
// 20 mark to 9.41 tall and 18.81 wide, ending at 585.83 on the right.
class RespoolTest : public JobWriterTest, public ::testing::WithParamInterface<RespoolCase> {};

TEST_P(RespoolTest, PagesLandScaledCentredAndTurnedInGhostscript) {
  const RespoolCase& c = GetParam();
  JobWriter writer;
  OpenInput(writer, TwoPageDocument(c.appWidth, c.appHeight, c.mark, c.hostile));
  writer.PassInputThrough(0);
  ASSERT_TRUE(
      writer.RespoolToPageSize(c.appWidth, c.appHeight, c.paperWidth, c.paperHeight, c.rotate));
  std::string job = Job(writer);
  WriteFile(folder_.File("job.ps"), job);

  // The nullpage device renders nothing; exit status 0 shows the job ran without PostScript
  // errors.
  GhostscriptRun plain = RunGhostscript(folder_, "nullpage", folder_.File("job.ps"));
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;

  GhostscriptRun bbox = RunGhostscript(folder_, "bbox", folder_.File("job.ps"));
  ASSERT_EQ(bbox.status, 0) << bbox.out << bbox.err;
  std::string paper =
      "[" + std::to_string(c.paperWidth) + " " + std::to_string(c.paperHeight) + "]\n";
  // Every page must see the paper size, including hostile pages that asked for their own in their
  // setup.
  EXPECT_EQ(bbox.out, paper + paper) << "the page size a page sees";
  std::vector<Box> boxes = HiResBoxes(bbox.err);
  ASSERT_EQ(boxes.size(), 2u) << bbox.err;
  // Both pages must land in the same box within half a point, so the hostile second page's
  // graphics reset and its own BeginPage do not undo the fit.
  for (const Box& box : boxes) {
    EXPECT_NEAR(box.x0, c.expected.x0, 0.5);
    EXPECT_NEAR(box.y0, c.expected.y0, 0.5);
    EXPECT_NEAR(box.x1, c.expected.x1, 0.5);
    EXPECT_NEAR(box.y1, c.expected.y1, 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RespoolTest, ::testing::ValuesIn(kRespoolCases), CaseName);

TEST_F(JobWriterTest, RespooledJobWithDriverSectionsRunsInGhostscript) {
  // The whole pipeline's edits on one document: page-device requests in the header and setup
  // (including a request the interpreter does not know), then the fit to A4.
  JobWriter writer;
  OpenInput(writer, TwoPageDocument(612, 792, "0 0 612 792", true));
  writer.PassInputThrough(0);
  writer.FlushPendingOutput(0);
  // The request runs inside stopped, so the error from the unknown operator clears the stack and
  // the job goes on.
  const std::string request =
      "mark {\n<<\n\t/PageSize [595 841]\n\t/MediaType (stationery)\n>> setpagedevice\n"
      "(tray-1) ormel$MediaInputTray\n} stopped { cleartomark } { pop } ifelse\n";
  ASSERT_TRUE(writer.InsertPostScriptSection(request, "%!PS-Adobe-3.0"));
  ASSERT_TRUE(writer.InsertPostScriptSection(request, "%%EndSetup"));
  ASSERT_TRUE(writer.RespoolToPageSize(612, 792, 595, 842, 0));
  writer.FlushPendingOutput(0);
  WriteFile(folder_.File("job.ps"), Job(writer));
  GhostscriptRun run = RunGhostscript(folder_, "bbox", folder_.File("job.ps"));
  EXPECT_EQ(run.status, 0) << run.err;
  // Although both inserted requests ask for 595x841, every page sees the fitted 595x842.
  EXPECT_EQ(run.out, "[595 842]\n[595 842]\n");
  EXPECT_EQ(HiResBoxes(run.err).size(), 2u) << run.err;
}

TEST_F(JobWriterTest, EqualSizesLeaveThePagesAlone) {
  std::string document = TwoPageDocument(595, 842, "0 0 595 842", false);
  JobWriter writer;
  OpenInput(writer, document);
  writer.PassInputThrough(0);
  // With equal sizes the call still succeeds and the job comes out byte for byte as the document.
  EXPECT_TRUE(writer.RespoolToPageSize(595, 842, 595, 842, 0));
  EXPECT_EQ(Job(writer), document);
}

TEST_F(JobWriterTest, RespoolRefusals) {
  JobWriter writer;
  OpenInput(writer, "%PDF-1.4\n");
  writer.PassInputThrough(0);
  // This call fails on the zero height although the job is also PDF, so the sizes are checked
  // before the job type; neither call changes the job.
  EXPECT_FALSE(writer.RespoolToPageSize(612, 0, 595, 842, 0));
  EXPECT_FALSE(writer.RespoolToPageSize(612, 792, 595, 842, 0));
  EXPECT_EQ(WriterLog(),
            (std::vector<std::string>{
                "Cannot fit pages of 612x0 points onto paper of 595x842 points: sizes must be "
                "positive",
                "Cannot fit pages of 612x792 points onto paper of 595x842 points: the job is not "
                "PostScript"}));
  EXPECT_EQ(Job(writer), "%PDF-1.4\n");
}

TEST_F(JobWriterTest, PrologueGoesAfterTheSetupSectionThatEndsTheHeader) {
  // A document without a prolog gets its setup section where the header ends; the page-fitting
  // prologue placed there later follows it, whether the header ends at %%EndComments or not.
  for (const char* header : {"%!PS-Adobe-3.0\n%%EndComments\n", "%!PS-Adobe-3.0\n%%Pages: 1\n"}) {
    SCOPED_TRACE(header);
    JobWriter writer;
    OpenInput(writer, std::string(header) + "/x 1 def\n");
    writer.PassInputThrough(0);
    ASSERT_TRUE(writer.InsertPostScriptSection("SETUP", "%%EndProlog"));
    ASSERT_TRUE(writer.RespoolToPageSize(612, 792, 595, 842, 0));
    std::string job = Job(writer);
    // The page-fitting prologue follows directly after the setup section that the first insertion
    // created.
    EXPECT_TRUE(job.starts_with(std::string(header) +
                                "%%BeginSetup\nSETUP\n%%EndSetup\n%%BeginResource: procset "
                                "RespoolToPaper"))
        << job;
    // The rest of the body keeps its place at the end of the job.
    EXPECT_TRUE(job.ends_with("\n/x 1 def\n")) << job;
  }
}

// ---- application orientation ----

TEST_F(JobWriterTest, OrientationComesFromTheDocumentHeader) {
  struct Case {
    const char* name;
    std::string document;
    bool found;
    host::PageOrientation orientation;
  } cases[] = {
      {"Portrait", "%!PS-Adobe-3.0\n%%Orientation: Portrait\n%%EndComments\n", true,
       host::PageOrientation::kPortrait},
      {"Landscape", "%!PS-Adobe-3.0\r\n%%Orientation:  Landscape \r\n%%EndComments\r\n", true,
       host::PageOrientation::kLandscape},
      {"DeferredToTrailer",
       "%!PS-Adobe-3.0\n%%Orientation: (atend)\n%%EndComments\n" + Filler(100000) +
           "%%Trailer\n%%Orientation: Landscape\n%%EOF\n",
       true, host::PageOrientation::kLandscape},
      {"NotDeclared", "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n", false,
       host::PageOrientation::kUnknown},
      {"OnlyAfterHeader", "%!PS-Adobe-3.0\n%%EndComments\n%%Orientation: Landscape\n", false,
       host::PageOrientation::kUnknown},
      {"UnknownValue", "%!PS-Adobe-3.0\n%%Orientation: Sideways\n", false,
       host::PageOrientation::kUnknown},
  };
  // A value may carry extra blanks and CRLF line ends; "(atend)" is resolved from the trailer
  // 100000 filler bytes later; a declaration after %%EndComments or with an unknown value leaves
  // the orientation unknown and returns false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder_.File("app.ps"), c.document);
    JobWriter writer;
    EXPECT_EQ(writer.TakeApplicationOrientation(folder_.File("app.ps"), 0), c.found);
    EXPECT_EQ(writer.ApplicationOrientation(), c.orientation);
  }
  // None of these cases logs anything; only a file that cannot be opened does.
  EXPECT_TRUE(WriterLog().empty());

  JobWriter writer;
  EXPECT_FALSE(writer.TakeApplicationOrientation(folder_.File("gone.ps"), 0));
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"Cannot open " + folder_.File("gone.ps") +
                                                  ": No such file or directory"});
}

// ---- imaging plug-ins ----

// A plug-in that records its calls in the file named by the layout parameter "EventLog". The
// converter stage puts a PostScript header in front of its input; the imposition stage appends
// a line naming its tag. Compiled with OMIT_RUN it lacks a function; with ABI_VERSION it claims
// another interface version.
constexpr const char* kTestPluginSource = R"(
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "host/output/imaging_plugin.h"

#ifndef ABI_VERSION
#define ABI_VERSION IMAGING_PLUGIN_ABI_VERSION
#endif

typedef struct { char tag[64]; char log[512]; char mode[32]; char margin[32]; } State;

static const char* Find(const ImagingParameterList* list, const char* name) {
  for (size_t i = 0; i < list->count; ++i)
    if (strcmp(list->items[i].name, name) == 0) return list->items[i].value;
  return "";
}

static void Event(const State* state, const char* text) {
  FILE* log = fopen(state->log, "a");
  if (log) { fprintf(log, "%s %s\n", state->tag, text); fclose(log); }
}

int imaging_plugin_abi_version(void) { return ABI_VERSION; }

int imaging_plugin_prepare(const ImagingParameterList* layout,
                           const ImagingParameterList* placement, void** out, char* message,
                           size_t size) {
  if (strcmp(Find(layout, "Mode"), "refuse") == 0) {
    snprintf(message, size, "bad layout");
    return IMAGING_PLUGIN_FAILED;
  }
  State* state = calloc(1, sizeof *state);
  snprintf(state->tag, sizeof state->tag, "%s", Find(layout, "Tag"));
  snprintf(state->log, sizeof state->log, "%s", Find(layout, "EventLog"));
  snprintf(state->mode, sizeof state->mode, "%s", Find(layout, "Mode"));
  snprintf(state->margin, sizeof state->margin, "%s", Find(placement, "DestXMargPoints"));
  Event(state, "prepare");
  *out = state;
  return IMAGING_PLUGIN_OK;
}

#ifndef OMIT_RUN
int imaging_plugin_run(void* opaque, int stage, const char* input, const char* output,
                       char* message, size_t size) {
  State* state = opaque;
  char text[64];
  snprintf(text, sizeof text, "run %d", stage);
  Event(state, text);
  if (strcmp(state->mode, "fail-run") == 0) {
    snprintf(message, size, "cannot impose");
    return IMAGING_PLUGIN_FAILED;
  }
  FILE* in = fopen(input, "rb");
  FILE* out = fopen(output, "wb");
  if (!in || !out) return IMAGING_PLUGIN_FAILED;
  if (stage == IMAGING_PLUGIN_STAGE_PRE_TICKETING)
    fprintf(out, "%%!PS-Adobe-3.0\n%%%%Converted-By: %s margin %s\n", state->tag, state->margin);
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, got, out);
  if (stage == IMAGING_PLUGIN_STAGE_POST_TICKETING)
    fprintf(out, "%%%%Imposed-By: %s\n", state->tag);
  fclose(in);
  return fclose(out) == 0 ? IMAGING_PLUGIN_OK : IMAGING_PLUGIN_FAILED;
}
#endif

void imaging_plugin_release(void* opaque) {
  Event(opaque, "release");
  free(opaque);
}
)";

// Every test starts with convert.so compiled from the source above, and events_ is the file each
// plug-in instance appends its "<tag> <event>" lines to.
class ImagingPluginTest : public JobWriterTest {
 protected:
  void SetUp() override {
    JobWriterTest::SetUp();
    WriteFile(folder_.File("plugin.c"), kTestPluginSource);
    Build("convert.so", "");
    events_ = folder_.File("events");
  }
  // Puts the process-wide plug-in directory back, so later relative names do not point into this
  // test's deleted folder.
  void TearDown() override { host::SetImagingPluginDirectory(""); }

  // Compiles the test plug-in into `name` with extra compiler `flags`.
  void Build(const std::string& name, const std::string& flags) {
    std::string command = "cc -shared -fPIC -fvisibility=hidden -I'" TESSALY_SOURCE_DIR "' " +
                          flags + " -o '" + folder_.File(name) + "' '" + folder_.File("plugin.c") +
                          "'";
    // A failure here stops only Build, so tests that must not go on after it wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Leaving mode empty sets no "Mode" entry, so the plug-in neither refuses its parameters nor
  // fails its run.
  AttributeMap Layout(const std::string& tag, const std::string& mode = "") {
    AttributeMap layout;
    layout["Tag"] = tag;
    layout["EventLog"] = events_;
    if (!mode.empty()) layout["Mode"] = mode;
    return layout;
  }

  std::string events_;
};

TEST_F(ImagingPluginTest, ConvertersRunBeforeAndImpositionAfterTheTicket) {
  ASSERT_NO_FATAL_FAILURE(Build("impose.so", ""));
  JobWriter writer;
  OpenInput(writer, "Hello\n");
  writer.PassInputThrough(0);
  host::SetImagingPluginDirectory(folder_.path());
  // true puts a plug-in before the ticket and false after it; "convert.so" is found through the
  // directory just set, and its full path loads it a second time as another entry.
  ASSERT_TRUE(writer.LoadImagingPlugins(
      {{"convert.so", true}, {"impose.so", false}, {folder_.File("convert.so"), false}}));
  AttributeMap layout = Layout("T"), placement;
  placement["DestXMargPoints"] = "12";
  EXPECT_TRUE(writer.SetPluginParameterMaps(&layout, &placement));
  ASSERT_TRUE(writer.PreparePlugins(layout, placement));
  ASSERT_TRUE(writer.RunPreTicketingPlugins());
  writer.FlushPendingOutput(0);
  writer.WriteText("START\n", kJobStart);
  // The converter's own first line is the marker's match, so the section lands between it and the
  // "Converted-By" line.
  ASSERT_TRUE(writer.InsertPostScriptSection("% header section", "%!PS-Adobe-3.0"));
  writer.WriteText("END\n", kJobEnd);
  ASSERT_TRUE(writer.RunPostTicketingPlugins());
  // The imposition plug-ins saw the body with its inserted section, not the texts around it;
  // both ran, in list order.
  EXPECT_EQ(Job(writer),
            "START\n%!PS-Adobe-3.0\n% header section\n%%Converted-By: T margin 12\nHello\n"
            "%%Imposed-By: T\n%%Imposed-By: T\nEND\n");
  // One prepare for each of the three entries, then one run at stage 1 for the converter and one
  // at stage 2 for each imposition entry.
  EXPECT_EQ(ReadFile(events_), "T prepare\nT prepare\nT prepare\nT run 1\nT run 2\nT run 2\n");
  EXPECT_TRUE(WriterLog().empty());
}

TEST_F(ImagingPluginTest, StatesAreReleasedWhenTheWriterGoes) {
  {
    JobWriter writer;
    ASSERT_TRUE(writer.LoadImagingPlugins({{folder_.File("convert.so"), true}}));
    AttributeMap layout = Layout("R"), placement;
    ASSERT_TRUE(writer.PreparePlugins(layout, placement));
    // The second preparation releases the first state before it makes another; leaving the block
    // destroys the writer, which releases the last.
    ASSERT_TRUE(writer.PreparePlugins(layout, placement));
  }
  EXPECT_EQ(ReadFile(events_), "R prepare\nR release\nR prepare\nR release\n");
}

TEST_F(ImagingPluginTest, LoadFailuresNameThePlugin) {
  ASSERT_NO_FATAL_FAILURE(Build("norun.so", "-DOMIT_RUN"));
  ASSERT_NO_FATAL_FAILURE(Build("future.so", "-DABI_VERSION=7"));
  struct Case {
    std::string path;
    std::string message;  // the start of the logged text
  } cases[] = {
      {folder_.File("missing.so"),
       "Cannot load imaging plug-in " + folder_.File("missing.so") + ": "},
      {folder_.File("norun.so"), "Imaging plug-in " + folder_.File("norun.so") +
                                     " does not export the imaging plug-in functions"},
      {folder_.File("future.so"), "Imaging plug-in " + folder_.File("future.so") +
                                      " was built for interface version 7, not 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    JobWriter writer;
    // The working converter comes first and the broken plug-in second; the load fails as a whole
    // and drops the converter as well.
    EXPECT_FALSE(writer.LoadImagingPlugins({{folder_.File("convert.so"), true}, {c.path, false}}));
    std::vector<std::string> log = WriterLog();
    ASSERT_EQ(log.size(), 1u);
    // Only the start is compared, so the reason after the colon in the missing-file case is not
    // checked.
    EXPECT_EQ(log[0].substr(0, c.message.size()), c.message);
    // Nothing stays loaded, so preparing reaches no plug-in.
    AttributeMap layout = Layout("L"), placement;
    EXPECT_TRUE(writer.PreparePlugins(layout, placement));
  }
  // No plug-in was prepared, so the event file never came into being and reads as empty.
  EXPECT_EQ(ReadFile(events_), "");
}

TEST_F(ImagingPluginTest, FailuresLeaveTheBodyAlone) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\nbody\n");
  writer.PassInputThrough(0);
  ASSERT_TRUE(writer.LoadImagingPlugins({{folder_.File("convert.so"), false}}));
  std::string path = folder_.File("convert.so");

  // The run is refused before any preparation succeeded, and no plug-in is called.
  EXPECT_FALSE(writer.RunPostTicketingPlugins());
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"The imaging plug-ins were not prepared"});

  AttributeMap refuse = Layout("F", "refuse"), placement;
  // The plug-in's own message "bad layout" ends the logged line.
  EXPECT_FALSE(writer.PreparePlugins(refuse, placement));
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"Imaging plug-in " + path +
                                                  " refused its parameters: bad layout"});

  AttributeMap failing = Layout("F", "fail-run");
  // After the refusal a new preparation with other parameters succeeds.
  ASSERT_TRUE(writer.PreparePlugins(failing, placement));
  EXPECT_TRUE(writer.RunPreTicketingPlugins());  // no converter in the list: nothing to do
  // The plug-in reports failure before opening any file, so the body below is unchanged.
  EXPECT_FALSE(writer.RunPostTicketingPlugins());
  EXPECT_EQ(WriterLog(),
            std::vector<std::string>{"Imaging plug-in " + path + " failed: cannot impose"});
  EXPECT_EQ(Job(writer), "%!PS-Adobe-3.0\nbody\n");
}

// ---- delivery ----

TEST_F(JobWriterTest, FileTargetIsReplacedWithItsPermissionsKept) {
  std::string target = folder_.File("job.prn");
  WriteFile(target, "old job");
  // The target starts with 0640, which the replacement must keep.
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
  // Masking with 07777 keeps the permission and special bits and drops the file type.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Only the input and the target remain, so no temporary file was left behind.
  EXPECT_EQ(FolderEntries(folder_.path()), (std::vector<std::string>{"input", "job.prn"}));
}

TEST_F(JobWriterTest, UnwritableFolderKeepsTheOldTarget) {
  std::string out = folder_.File("out");
  std::string target = out + "/job.prn";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  WriteFile(target, "old job");
  WriteFile(folder_.File("input"), "%!PS\nnew\n");
  // mkdtemp made the test folder 0700; opening it and the input to others lets the child read the
  // input after changing user, while out at 0555 refuses new files.
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder_.File("input").c_str(), 0644), 0);
  ASSERT_EQ(chmod(out.c_str(), 0555), 0);
  // Each return code from 20 up names the step that went wrong and 0 means everything went as
  // expected; the privilege change happens only in the child.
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
  // The failed send left the old target as it was and put no temporary file into out.
  EXPECT_EQ(FolderEntries(out), std::vector<std::string>{"job.prn"});
}

TEST_F(JobWriterTest, FailedWriteLeavesNoPartialJob) {
  std::string target = folder_.File("job.prn");
  WriteFile(target, "old job");
  // 1 MiB of input is far beyond the 64 KB limit set in the child.
  std::string big = Filler(1 << 20);
  WriteFile(folder_.File("input"), big);
  // The file size limit is set only in the child, so the test process and later tests keep writing
  // freely.
  ChildResult child = RunInChild([&] {
    // Files may not grow past 64 KB: the write fails in the middle of the job.
    rlimit limit{64 * 1024, 64 * 1024};
    // With SIGXFSZ ignored, a write past the limit fails with "File too large" instead of ending
    // the process.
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
  // The old job survives the failed write, and the folder holds no partial or temporary file.
  EXPECT_EQ(ReadFile(target), "old job");
  EXPECT_EQ(FolderEntries(folder_.path()), (std::vector<std::string>{"input", "job.prn"}));
}

TEST_F(JobWriterTest, InputThatShrankAfterSpoolingFailsTheJob) {
  std::string target = folder_.File("job.prn");
  WriteFile(target, "old job");
  JobWriter writer;
  OpenInput(writer, Filler(100000));
  writer.PassInputThrough(0);
  // The input shrinks from 100000 to 1000 bytes after the pass-through, so the send finds fewer
  // bytes than were spooled and refuses.
  ASSERT_EQ(truncate(folder_.File("input").c_str(), 1000), 0);
  EXPECT_FALSE(writer.SendTo(target));
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"Cannot read " + folder_.File("input") +
                                                  ": the file is shorter than when it was "
                                                  "spooled"});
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
  // One writer serves every case, so each failed send must leave the job in place for the next
  // attempt.
  JobWriter writer;
  OpenInput(writer, "%!PS\n");
  writer.PassInputThrough(0);
  // Ports 0 and 70000 lie outside 1 to 65535, and an IPv6 host missing its closing bracket is
  // refused as a bad address.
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
  // The host writer is process-wide state read by FetchPDLOutputInstance; destroying it first
  // makes sure the test starts without one.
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
  // "-" sends the job to standard output.
  host::SetTransmitDestination("-");

  // Standard output goes to a file while the job is sent.
  std::string captured = folder_.File("stdout");
  int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  // Buffered standard output is flushed before the redirect so that earlier text does not land in
  // the captured file.
  std::fflush(stdout);
  // The saved duplicate restores the real standard output after the send.
  int saved = dup(STDOUT_FILENO);
  dup2(file, STDOUT_FILENO);
  bool sent = SendJobToTransmitQueue();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(file);
  EXPECT_TRUE(sent);
  // The start and end texts surround the body exactly as passed through.
  EXPECT_EQ(ReadFile(captured), "\x1b%-12345X@PJL JOB\n%!PS-Adobe-3.0\nbody\n\x1b%-12345X\n");

  host::DestroyJobWriter();
  EXPECT_EQ(FetchPDLOutputInstance(), nullptr);
  // Without a writer the send fails and logs one line.
  EXPECT_FALSE(SendJobToTransmitQueue());
  EXPECT_EQ(WriterLog(),
            std::vector<std::string>{"SendJobToTransmitQueue: there is no job writer"});
  // Cleared so that later tests do not inherit the destination.
  host::SetTransmitDestination("");
}

// A TCP listener on 127.0.0.1 that takes one connection and reads it to the end, or closes it
// at once when `hangUp`.
class Listener {
 public:
  // Binding to port 0 lets the system pick a free port, which getsockname reads back; a backlog of
  // 1 suffices for the single connection.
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
    // Accepts one connection; with hangUp it closes at once without reading, otherwise it reads
    // until the sender closes.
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
  // If no connection ever came, shutting down the listening socket lets the blocked accept return
  // so the join does not hang; after Received the thread is no longer joinable and this step is
  // skipped.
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
    // Joining a thread twice throws, so this may be called once only.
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
  // The 10 extra bytes are "start\n" (6) and "end\n" (4).
  EXPECT_EQ(received.size(), body.size() + 10);
  // The comparison goes through == so a mismatch does not print 3 MiB of text.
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
  // Closing the probe frees the port again, so nothing listens there when the writer connects.
  close(probe);

  JobWriter writer;
  // 16 MiB of input is much more than socket buffers hold, so the writer is still writing when the
  // listener closes.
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
  // Either error is accepted for the peer's close.
  EXPECT_TRUE(log[0] == prefix + "Broken pipe" || log[0] == prefix + "Connection reset by peer")
      << log[0];
}

// ---- memory does not grow with the document ----

// Prints one job the way the pipeline does and checks the result's size; returns 0 when all
// went as expected.
int PrintLargeJob(const std::string& input, const std::string& target, std::uint64_t inputSize) {
  // Return codes 10 to 16 tell which step failed; 0 means the whole job went through.
  JobWriter writer;
  // The typing table gives 2 for documents that begin "%!PS-Adobe-3.0", which WriteDocument
  // writes.
  if (!writer.OpenPrintInput(input) || writer.InputFileType() != 2) return 10;
  writer.PassInputThrough(0);
  writer.FlushPendingOutput(0);
  writer.WriteText("\x1b%-12345X@PJL JOB\n", kJobStart);
  if (!writer.InsertPostScriptSection("% header", "%!PS-Adobe-3.0")) return 11;
  if (writer.InsertPostScriptSection("% setup", "%%EndSetup")) return 12;  // scans it all
  // %%Trailer is the second-to-last line, so finding it also means reading to the end of the body.
  if (!writer.InsertPostScriptSection("% before trailer", "%%Trailer")) return 13;
  if (!writer.RespoolToPageSize(612, 792, 595, 842, 0)) return 14;
  writer.WriteText("\x1b%-12345X\n", kJobEnd);
  writer.FlushPendingOutput(0);
  // JobSize taken before sending must equal the delivered file's size, and must exceed the input
  // since the edits add text.
  std::uint64_t expected = writer.JobSize();
  if (!writer.SendTo(target)) return 15;
  struct stat info {};
  if (stat(target.c_str(), &info) != 0 || static_cast<std::uint64_t>(info.st_size) != expected ||
      expected <= inputSize) {
    return 16;
  }
  return 0;
}

// Each page holds about 20000 bytes of filler, its %%Page line and showpage; no %%EndSetup is
// written.
void WriteDocument(const std::string& path, std::size_t pages) {
  std::ofstream out(path, std::ios::binary);
  out << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n%%EndProlog\n";
  std::string page = Filler(20000);
  for (std::size_t n = 1; n <= pages; ++n) {
    out << "%%Page: " << n << " " << n << "\n" << page << "showpage\n";
  }
  out << "%%Trailer\n%%EOF\n";
}

TEST_F(JobWriterTest, LargeInputNeedsNoMoreMemoryThanASmallOne) {
  WriteDocument(folder_.File("small.ps"), 1);
  // 2700 pages of about 20000 bytes each give about 54 MB.
  WriteDocument(folder_.File("large.ps"), 2700);  // about 54 MB
  struct stat info {};
  ASSERT_EQ(stat(folder_.File("large.ps").c_str(), &info), 0);
  ASSERT_GT(info.st_size, 50 << 20);
  auto large = static_cast<std::uint64_t>(info.st_size);

  // Each run happens in its own child so its peak is measured apart; both start as copies of the
  // same parent, so subtracting the peaks removes the memory they share.
  ChildResult smallRun = RunInChild(
      [&] { return PrintLargeJob(folder_.File("small.ps"), folder_.File("small.prn"), 0); });
  ChildResult largeRun = RunInChild(
      [&] { return PrintLargeJob(folder_.File("large.ps"), folder_.File("large.prn"), large); });
  ASSERT_EQ(smallRun.status, 0);
  ASSERT_EQ(largeRun.status, 0);
  // The large job may raise the peak by less than 4 * 1024 KB, 4 MiB, over the one-page job.
  EXPECT_LT(largeRun.maxResidentKb - smallRun.maxResidentKb, 4 * 1024)
      << "small job peak " << smallRun.maxResidentKb << " KB, large job peak "
      << largeRun.maxResidentKb << " KB";
}

}  // namespace
