// Finding marker lines in the body and inserting sections there.
#include "host/output/body_scan.h"

#include "tests/host/job_writer_fixture.h"

namespace {

using namespace job_writer_testing;

// One row: the input body, the marker passed to InsertPostScriptSection, the section, whether the
// call should return true, and the whole job expected afterwards.
struct InsertionCase {
  const char* name;
  std::string body;
  std::string marker;
  std::string section;
  bool found;
  std::string expected;  // the body afterwards
};
// gtest calls this to print a parameter, so a failing row shows its name instead of its bytes.
void PrintTo(const InsertionCase& row, std::ostream* out) { *out << row.name; }

const std::vector<InsertionCase>& InsertionCases() {
  // The rows trace the placement rules. A magic marker such as %!PS matches the first line by
  // prefix, and the section goes after that line. For %%EndSetup the section goes before the
  // marker's line. For %%EndProlog it goes after that line, wrapped in %%BeginSetup and
  // %%EndSetup; with no prolog outside embedded documents, it goes after the header, but only when
  // the body starts with %!PS. Newlines added are LF even in CR LF bodies, and a failed search
  // leaves the body as it was.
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

// Joins the job writer fixture with a row parameter so each row runs as its own test.
class InsertionTest : public JobWriterTest, public ::testing::WithParamInterface<InsertionCase> {};

// Opens and passes the body through before inserting, then checks both the call's result and the
// whole job.
TEST_P(InsertionTest, PlacesSectionByMarker) {
  const InsertionCase& c = GetParam();
  JobWriter writer;
  OpenInput(writer, c.body);
  writer.PassInputThrough(0);
  EXPECT_EQ(writer.InsertPostScriptSection(c.section, c.marker), c.found);
  EXPECT_EQ(Job(writer), c.expected);
}

// CaseName names each instance in the test output.
INSTANTIATE_TEST_SUITE_P(Table, InsertionTest, ::testing::ValuesIn(InsertionCases()), CaseName);

TEST_F(JobWriterTest, LaterInsertionsSeeEarlierSections) {
  // The order the print pipeline uses: header section, setup section, then a page at the end
  // of the setup; the page lands inside the setup section the writer created.
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%Page: 1 1\n");
  writer.PassInputThrough(0);
  writer.FlushPendingOutput(0);
  // K0 goes after the first line. K1 at %%EndSetup fails because the input has none, so K1 goes in
  // at %%EndProlog inside a new setup pair. COVER then finds that pair's %%EndSetup and lands just
  // before it, after K1.
  EXPECT_TRUE(writer.InsertPostScriptSection("K0", "%!PS-Adobe-3.0"));
  EXPECT_FALSE(writer.InsertPostScriptSection("K1", "%%EndSetup"));
  EXPECT_TRUE(writer.InsertPostScriptSection("K1", "%%EndProlog"));
  EXPECT_TRUE(writer.InsertPostScriptSection("COVER", "%%EndSetup"));
  writer.FlushPendingOutput(0);
  EXPECT_EQ(Job(writer),
            "%!PS-Adobe-3.0\nK0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\nK1\n"
            "COVER\n%%EndSetup\n%%Page: 1 1\n");
}

// Bodies larger than the writer's search window, where lines, embedded documents and long
// lines cross window edges. `insertAt` is where the section must land.
struct LargeBodyCase {
  // Runs only when its case runs, building a body of several megabytes.
  const char* name;
  std::function<std::string()> body;
  // Given the built body, returns where SECTION and its newline must be inserted in the expected
  // job.
  std::function<std::size_t(const std::string&)> insertAt;
};

TEST_F(JobWriterTest, MarkerSearchCrossesWindowEdges) {
  // 3 << 20 is 3145728 and 3 << 19 is 1572864. Each answer is the last %%EndSetup. In the second
  // case the earlier one lies inside an embedded document; in the third it follows 3145728 x bytes
  // on the same line, so it does not start a line.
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
    // The section goes before the %%EndSetup line, so it is inserted at that line's start.
    expected.insert(c.insertAt(body), "SECTION\n");
    std::string job = Job(writer);
    // Sizes are compared first and the contents through one boolean, so a failure does not print
    // strings megabytes long.
    EXPECT_EQ(job.size(), expected.size());
    EXPECT_TRUE(job == expected) << "the section is not where it belongs";
  }
}

}  // namespace
