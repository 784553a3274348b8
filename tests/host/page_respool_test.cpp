// Respooling pages to the driver's paper (checked in Ghostscript) and the application's
// orientation.
#include "host/output/page_respool.h"

#include "tests/host/job_writer_fixture.h"

namespace {

using namespace job_writer_testing;

// The exit status of one Ghostscript run, with its stdout and stderr text read back from files.
struct GhostscriptRun {
  int status;
  std::string out;
  std::string err;
};

// stdout and stderr are redirected into files in the test folder and read after the run. The
// status is gs's exit code, or -1 when the process did not exit normally.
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

// In the sscanf format each %% matches one literal %, so "%%%%" matches the two that start the
// bbox device's comment. Only lines that yield all four numbers become boxes, and all other lines
// are skipped.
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
  // One size string serves both the BoundingBox and, in the hostile form, the document's own
  // PageSize request.
  std::string size = std::to_string(width) + " " + std::to_string(height);
  std::string text = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 " + size +
                     "\n%%Pages: 2\n%%EndComments\n%%BeginProlog\n/Mark { " + mark +
                     " rectfill } bind def\n%%EndProlog\n%%BeginSetup\n";
  if (hostile) text += "<< /PageSize [" + size + "] >> setpagedevice\n";
  text += "%%EndSetup\n";
  for (int page = 1; page <= 2; ++page) {
    text += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    if (hostile) text += "save\n";
    // Page 2 puts the default matrix back and replaces BeginPage. Since the hostile rows expect
    // the same boxes as the plain ones, the fit must survive both.
    if (hostile && page == 2) {
      text +=
          "initgraphics matrix defaultmatrix setmatrix\n<< /BeginPage { pop } >> setpagedevice\n";
    }
    // == prints the page's PageSize on Ghostscript's stdout, so the test can compare what each
    // page saw.
    text += "currentpagedevice /PageSize get ==\nMark\nshowpage\n";
    if (hostile) text += "restore\n";
  }
  return text + "%%Trailer\n%%EOF\n";
}

// rotate 1 turns a landscape page a quarter turn, and 0 leaves it as is. In
// LandscapeLetterTurnedOnLetter the scale is 1: application x becomes paper y, and application y
// becomes paper x counted back from the right edge. A 10x20 mark at the origin therefore lands at
// x 592..612 and y 0..10.
struct RespoolCase {
  const char* name;
  int appWidth, appHeight, paperWidth, paperHeight, rotate;
  const char* mark;  // in the application's coordinates
  Box expected;      // where the mark lands on the paper
  bool hostile;
};
void PrintTo(const RespoolCase& row, std::ostream* out) { *out << row.name; }

// Pages are scaled by the smaller ratio and centred. LetterOnA4: min(595/612, 842/792) = 0.972, so
// the height is 770 and the page is offset by (842−770)/2 = 36. A4OnLetter: 792/842 = 0.9406 gives
// a width of 559.66 and an offset of 26.17. A5: 842/595 = 1.4151 gives a width of 594.36 and an
// offset of 0.32. LandscapeA4TurnedCorner: at 0.9406, mark x 0..10 becomes y 0..9.41, and mark y
// 0..20 becomes x 585.83−18.81 = 567.02 up to 585.83.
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

// JobWriterTest supplies folder_, OpenInput, Job and the writer log, and each kRespoolCases row
// runs as its own test.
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

  // The nullpage device draws nothing, so this run only proves that the whole job executes and
  // exits with 0.
  GhostscriptRun plain = RunGhostscript(folder_, "nullpage", folder_.File("job.ps"));
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;

  // With the bbox device, stdout carries the PageSize lines printed by == and stderr carries one
  // HiResBoundingBox per page.
  GhostscriptRun bbox = RunGhostscript(folder_, "bbox", folder_.File("job.ps"));
  ASSERT_EQ(bbox.status, 0) << bbox.out << bbox.err;
  std::string paper =
      "[" + std::to_string(c.paperWidth) + " " + std::to_string(c.paperHeight) + "]\n";
  // Both pages must see the paper size, even in hostile documents that request the application
  // size themselves.
  EXPECT_EQ(bbox.out, paper + paper) << "the page size a page sees";
  std::vector<Box> boxes = HiResBoxes(bbox.err);
  ASSERT_EQ(boxes.size(), 2u) << bbox.err;
  for (const Box& box : boxes) {
    // The 0.5-point tolerance covers the expected values, which are rounded to two decimals.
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
  // The request sits inside mark … stopped, so the error from the unknown operator is caught and
  // cleartomark drops what is left on the stack. It asks for 595x841, yet the check below expects
  // 595x842, so the respool's paper wins.
  const std::string request =
      "mark {\n<<\n\t/PageSize [595 841]\n\t/MediaType (stationery)\n>> setpagedevice\n"
      "(tray-1) ormel$MediaInputTray\n} stopped { cleartomark } { pop } ifelse\n";
  ASSERT_TRUE(writer.InsertPostScriptSection(request, "%!PS-Adobe-3.0"));
  ASSERT_TRUE(writer.InsertPostScriptSection(request, "%%EndSetup"));
  // The respool comes after both inserted sections, so the fit must still hold with them in place.
  ASSERT_TRUE(writer.RespoolToPageSize(612, 792, 595, 842, 0));
  writer.FlushPendingOutput(0);
  WriteFile(folder_.File("job.ps"), Job(writer));
  GhostscriptRun run = RunGhostscript(folder_, "bbox", folder_.File("job.ps"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "[595 842]\n[595 842]\n");
  EXPECT_EQ(HiResBoxes(run.err).size(), 2u) << run.err;
}

TEST_F(JobWriterTest, EqualSizesLeaveThePagesAlone) {
  std::string document = TwoPageDocument(595, 842, "0 0 595 842", false);
  JobWriter writer;
  OpenInput(writer, document);
  writer.PassInputThrough(0);
  // Equal sizes with no turn still count as success, and the job must be byte-for-byte the input.
  EXPECT_TRUE(writer.RespoolToPageSize(595, 842, 595, 842, 0));
  EXPECT_EQ(Job(writer), document);
}

TEST_F(JobWriterTest, RespoolRefusals) {
  JobWriter writer;
  OpenInput(writer, "%PDF-1.4\n");
  writer.PassInputThrough(0);
  // A zero height is refused before the input type is checked. Each refusal logs one line and
  // writes nothing.
  EXPECT_FALSE(writer.RespoolToPageSize(612, 0, 595, 842, 0));
  EXPECT_FALSE(writer.RespoolToPageSize(612, 792, 595, 842, 0));
  EXPECT_EQ(WriterLog(),
            (std::vector<std::string>{
                "Cannot fit pages of 612x0 points onto paper of 595x842 points: sizes must be "
                "positive",
                "Cannot fit pages of 612x792 points onto paper of 595x842 points: the job is not "
                "PostScript"}));
  // Neither refusal changed the job.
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
    // The document has no %%EndProlog, yet the insertion succeeds; the expected job shows the
    // setup section placed where the header ends.
    ASSERT_TRUE(writer.InsertPostScriptSection("SETUP", "%%EndProlog"));
    ASSERT_TRUE(writer.RespoolToPageSize(612, 792, 595, 842, 0));
    std::string job = Job(writer);
    EXPECT_TRUE(job.starts_with(std::string(header) +
                                "%%BeginSetup\nSETUP\n%%EndSetup\n%%BeginResource: procset "
                                "RespoolToPaper"))
        << job;
    // The document body stays last, after the inserted setup and prologue.
    EXPECT_TRUE(job.ends_with("\n/x 1 def\n")) << job;
  }
}

// These cases cover a header with CRLF lines and extra spaces, "(atend)" resolved from a trailer
// more than 100000 bytes later, and an Orientation line after %%EndComments, which is ignored. An
// unknown value reports false and kUnknown.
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder_.File("app.ps"), c.document);
    JobWriter writer;
    EXPECT_EQ(writer.TakeApplicationOrientation(folder_.File("app.ps"), 0), c.found);
    EXPECT_EQ(writer.ApplicationOrientation(), c.orientation);
  }
  // None of these cases log anything; only the missing file below does.
  EXPECT_TRUE(WriterLog().empty());

  JobWriter writer;
  EXPECT_FALSE(writer.TakeApplicationOrientation(folder_.File("gone.ps"), 0));
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"Cannot open " + folder_.File("gone.ps") +
                                                  ": No such file or directory"});
}

}  // namespace
