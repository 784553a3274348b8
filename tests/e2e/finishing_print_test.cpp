// Finishing from the command line reaches the printed job: a stapled booklet with square fold
// and trim through the booklet maker, and staples, punches and offset as finishings enums. Each
// ticket validates against the DTD and the job's PostScript runs in Ghostscript.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/device_job.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::DataPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kDocument =
    "%!PS-Adobe-3.0\n%%Pages: 4\n%%EndComments\n%%BeginSetup\n%%EndSetup\n"
    "%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n%%Page: 3 3\nshowpage\n"
    "%%Page: 4 4\nshowpage\n%%EOF\n";

class FinishingPrintTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_.File("doc.ps"), kDocument); }

  // Prints the document with `options`; the ticket of the job, validated against the DTD.
  std::string PrintedTicket(const std::string& options) {
    std::string output;
    EXPECT_EQ(0, RunCommand(BuildPath("tessaly") + " print --log " + dir_.File("log") +
                                " --queue " + dir_.File("q") + " --output " + Job() + " " +
                                options + " " + dir_.File("doc.ps"),
                            &output))
        << output << ReadFile(dir_.File("log"));
    const std::string ticket = testing_support::TicketOfJob(ReadFile(Job()));
    WriteFile(dir_.File("ticket.xml"), ticket);
    EXPECT_EQ(0, RunCommand("xmllint --noout --dtdvalid " + DataPath("otif-v02076.dtd") + " " +
                                dir_.File("ticket.xml"),
                            &output))
        << output << ticket;
    return ticket;
  }

  // The job's PostScript runs in Ghostscript; the number of pages it printed.
  int PagesPrinted() {
    const std::optional<std::string> postScript = testing_support::PostScriptOfJob(ReadFile(Job()));
    if (!postScript) {
      ADD_FAILURE() << "no PostScript in the job";
      return -1;
    }
    WriteFile(dir_.File("body.ps"), *postScript);
    std::string output;
    const int pages = testing_support::GhostscriptPages(dir_.File("body.ps"), output);
    EXPECT_NE(-1, pages) << output;
    return pages;
  }

  std::string Job() const { return dir_.File("job.prn"); }

  TempDir dir_;
};

// The ticket's lines from the one naming `attribute` to its closing line, indentation dropped,
// joined by blanks.
std::string Attribute(const std::string& ticket, const std::string& attribute) {
  const std::size_t begin = ticket.find("name=\"" + attribute + "\"");
  if (begin == std::string::npos) return "";
  int depth = 0;
  std::string out;
  for (std::size_t at = ticket.rfind('\n', begin) + 1; at < ticket.size();) {
    const std::size_t end = ticket.find('\n', at);
    std::string line = ticket.substr(at, end - at);
    line.erase(0, line.find_first_not_of(' '));
    out += (out.empty() ? "" : " ") + line;
    if (line.starts_with("</attribute>"))
      --depth;
    else if (!line.ends_with("</attribute>") && !line.ends_with("/>"))
      ++depth;
    at = end + 1;
    if (depth == 0) break;
  }
  return out;
}

std::string Value(const std::string& name, const std::string& syntax, const std::string& value) {
  return "<attribute name=\"" + name + "\" syntax=\"" + syntax + "\">" + value + "</attribute>";
}
std::string Open(const std::string& name, const std::string& syntax) {
  return "<attribute name=\"" + name + "\" syntax=\"" + syntax + "\">";
}
const std::string kClose = "</attribute>";

TEST_F(FinishingPrintTest, AStapledBookletWithSquareFoldAndTrim) {
  // A trim the Letter sheet allows (119.7 to 137.7 mm), given after the paper is chosen: 5.2 in
  // in single precision is 13207 hundredths.
  const std::string ticket = PrintedTicket(
      "-s PageLayout=LayoutBooklet -s BookletFinishing=BookletFoldStaple -s SquareFold=1 "
      "-s SquareFoldOptions=SquareFoldHigh -s TrimOutsideEdge=1 -s TrimPaperUnits=TrimInches "
      "-s TrimLengthInches=5.2");
  EXPECT_EQ(Open("finishings-col", "collection") + " " + Open("booklet-making", "collection") +
                " " + Value("booklet-fold-type", "keyword", "short-edge-n-sheet-convex") + " " +
                Value("booklet-staple-type", "keyword", "standard") + " " +
                Value("booklet-square-fold-type", "keyword", "high") + " " +
                Value("booklet-trim-width", "integer", "13207") + " " + kClose + " " + kClose,
            Attribute(ticket, "finishings-col"));
  EXPECT_EQ(std::string::npos, ticket.find("name=\"finishings\"")) << ticket;
  // Four pages imposed two a side: one sheet, two sides.
  EXPECT_EQ(2, PagesPrinted());
}

TEST_F(FinishingPrintTest, TwoStaplesFourHolesAndOffset) {
  const std::string ticket = PrintedTicket(
      "-s DualStaple=DualStapleLeft -s FourHolePunch=FourHolePunchTop "
      "-s JobOffset=OffsetSetAndSubset -s SubsetValue=10");
  EXPECT_EQ(Open("finishings", "1setOf") + " " + Value("value", "enum", "28") + " " +
                Value("value", "enum", "92") + " " + Value("value", "enum", "94") + " " + kClose,
            Attribute(ticket, "finishings"));
  EXPECT_EQ(Open("job-offset", "1setOf") + " " + Value("value", "keyword", "offset-set") + " " +
                Value("value", "keyword", "offset-subset") + " " + kClose,
            Attribute(ticket, "job-offset"));
  EXPECT_EQ(
      Open("pages-per-subset", "1setOf") + " " + Value("value", "integer", "10") + " " + kClose,
      Attribute(ticket, "pages-per-subset"));
  EXPECT_EQ(std::string::npos, ticket.find("name=\"finishings-col\"")) << ticket;
  EXPECT_EQ(4, PagesPrinted());
}

TEST_F(FinishingPrintTest, NoFinishingIsSaidSo) {
  const std::string ticket = PrintedTicket("");
  EXPECT_EQ(Open("finishings", "1setOf") + " " + Value("value", "enum", "3") + " " + kClose,
            Attribute(ticket, "finishings"));
  EXPECT_EQ(4, PagesPrinted());
}

}  // namespace
