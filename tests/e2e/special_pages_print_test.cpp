// Special pages from the command line: covers through -s, inserts and exception pages through
// --insert and --exception, in a ticket that validates against the DTD and a job Ghostscript
// runs; a range the dialog refuses is refused with its message, exit 2 and no job.
#include <gtest/gtest.h>
#include <unistd.h>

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

// Six pages with page comments, so the ranges and inserts used below fall inside the document and
// Ghostscript can count the pages.
const std::string kDocument =
    "%!PS-Adobe-3.0\n%%Pages: 6\n%%EndComments\n%%BeginSetup\n%%EndSetup\n"
    "%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n%%Page: 3 3\nshowpage\n"
    "%%Page: 4 4\nshowpage\n%%Page: 5 5\nshowpage\n%%Page: 6 6\nshowpage\n%%EOF\n";

class SpecialPagesPrintTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_.File("doc.ps"), kDocument); }

  // Removing any earlier job first means a refused run cannot pass the no-job check on a file left
  // by a previous call.
  int Print(const std::string& options, std::string& output) {
    unlink(Job().c_str());
    return RunCommand(BuildPath("tessaly") + " print --log " + dir_.File("log") + " --queue " +
                          dir_.File("q") + " --output " + Job() + " " + options + " " +
                          dir_.File("doc.ps"),
                      &output);
  }

  std::string Ticket() { return testing_support::TicketOfJob(ReadFile(Job())); }

  std::string Job() const { return dir_.File("job.prn"); }

  TempDir dir_;
};

// The lines of the ticket from the one naming `attribute` to its closing line, blanks dropped.
std::string Attribute(const std::string& ticket, const std::string& attribute) {
  // Finds the attribute by its name="..." text, then starts at the beginning of that line; with no
  // earlier newline rfind gives npos, and npos + 1 wraps to 0.
  const std::size_t begin = ticket.find("name=\"" + attribute + "\"");
  if (begin == std::string::npos) return "";
  // depth counts open attributes: a line that opens one without closing it adds 1, a line starting
  // with </attribute> takes 1 off, and one-line attributes leave it unchanged; the loop stops when
  // depth is back to 0, so a one-line attribute yields just its own line.
  int depth = 0;
  std::string out;
  for (std::size_t at = ticket.rfind('\n', begin) + 1; at < ticket.size();) {
    const std::size_t end = ticket.find('\n', at);
    std::string line = ticket.substr(at, end - at);
    // Leading spaces are removed so the expected text can be written without indentation.
    line.erase(0, line.find_first_not_of(' '));
    out += line + "\n";
    if (line.starts_with("</attribute>"))
      --depth;
    else if (!line.ends_with("</attribute>") && !line.ends_with("/>"))
      ++depth;
    at = end + 1;
    if (depth == 0) break;
  }
  return out;
}

TEST_F(SpecialPagesPrintTest, CoversAnInsertAndAnExceptionReachTheTicket) {
  std::string output;
  ASSERT_EQ(0, Print("-s CoverOptions=CoversBothOwn -s CFPrinting=print-front -s CFSize=iso-a4 "
                     "-s CBColor=blue --insert 2:3:iso-a3 "
                     "--exception 3-5:cardstock+pink:one-sided",
                     output))
      << output << ReadFile(dir_.File("log"));
  const std::string ticket = Ticket();
  WriteFile(dir_.File("ticket.xml"), ticket);
  // The ticket is checked against the bundled DTD with xmllint before its contents are compared,
  // so a structural error is reported on its own.
  EXPECT_EQ(0, RunCommand("xmllint --noout --dtdvalid " + DataPath("otif-v02076.dtd") + " " +
                              dir_.File("ticket.xml"),
                          &output))
      << output << ticket;

  // a builds a one-line leaf attribute, open the first line of a collection or set, and close its
  // last line; each ends in a newline, as Attribute's lines do.
  auto a = [](const std::string& name, const std::string& syntax, const std::string& value) {
    return "<attribute name=\"" + name + "\" syntax=\"" + syntax + "\">" + value + "</attribute>\n";
  };
  auto open = [](const std::string& name, const std::string& syntax) {
    return "<attribute name=\"" + name + "\" syntax=\"" + syntax + "\">\n";
  };
  const std::string close = "</attribute>\n";
  // iso-a4 is 210 by 297 mm and comes out as 21000 by 29700, hundredths of a millimetre; iso-a3
  // below follows the same rule at 29700 by 42000.
  EXPECT_EQ(open("cover-front", "collection") + a("cover-type", "keyword", "print-front") +
                open("media-col", "collection") + a("media-size-name", "keyword", "iso-a4") +
                open("media-size", "collection") + a("x-dimension", "integer", "21000") +
                a("y-dimension", "integer", "29700") + close + close + close,
            Attribute(ticket, "cover-front"));
  // Only CBColor is given for the back cover, so its cover-type is print-none and its media-col
  // holds just the colour.
  EXPECT_EQ(open("cover-back", "collection") + a("cover-type", "keyword", "print-none") +
                open("media-col", "collection") + a("media-color", "keyword", "blue") + close +
                close,
            Attribute(ticket, "cover-back"));
  // --insert 2:3:iso-a3 reads as after page 2, 3 sheets, of A3 paper.
  EXPECT_EQ(open("insert-sheet", "1setOf") + open("value", "collection") +
                a("insert-after-page-number", "integer", "2") + a("insert-count", "integer", "3") +
                open("media-col", "collection") + a("media-size-name", "keyword", "iso-a3") +
                open("media-size", "collection") + a("x-dimension", "integer", "29700") +
                a("y-dimension", "integer", "42000") + close + close + close + close,
            Attribute(ticket, "insert-sheet"));
  // --exception 3-5:cardstock+pink:one-sided covers pages 3 to 5 of document 1; type and colour,
  // joined by '+' in the option, become separate media-type and media-color attributes.
  EXPECT_EQ(open("page-overrides", "1setOf") + open("value", "collection") +
                open("input-documents", "1setOf") + open("value", "rangeOfInteger") +
                a("lower-bound", "integer", "1") + a("upper-bound", "integer", "1") + close +
                close + open("pages", "1setOf") + open("value", "rangeOfInteger") +
                a("lower-bound", "integer", "3") + a("upper-bound", "integer", "5") + close +
                close + a("sides", "keyword", "one-sided") + open("media-col", "collection") +
                a("media-type", "keyword", "cardstock") + a("media-color", "keyword", "pink") +
                close + close + close,
            Attribute(ticket, "page-overrides"));

  // The PostScript of the job runs in Ghostscript.
  const std::optional<std::string> postScript = testing_support::PostScriptOfJob(ReadFile(Job()));
  ASSERT_TRUE(postScript);
  WriteFile(dir_.File("body.ps"), *postScript);
  // The job's PostScript must still run in Ghostscript and give the document's six pages.
  EXPECT_EQ(6, testing_support::GhostscriptPages(dir_.File("body.ps"), output)) << output;
}

TEST_F(SpecialPagesPrintTest, ARefusedRangeIsRefusedWithTheDialogsMessageAndNoJob) {
  struct Case {
    const char* options;
    const char* message;
  };
  // 4294967297 is 2^32 + 1, which is 1 if cut to 32 bits, so it must meet the 65000 limit rather
  // than be read as page 1; "2-4" then "3" overlaps an exception already added; "2::sideways"
  // leaves the media field empty so only the sides name is wrong; each message follows the quoted
  // option.
  const Case cases[] = {
      {"--exception 5-3",
       "--exception \"5-3\": Please enter page ranges whose first page is not greater than their "
       "last page, for example 3-5."},
      {"--insert 4294967297",
       "--insert \"4294967297\": Please enter page number(s) that are less than or equal to "
       "65000"},
      {"--insert 0", "--insert \"0\": The minimum page number allowed is 1."},
      {"--exception 2-4 --exception 3",
       "--exception \"3\": The pages specified conflict with one or more existing exception "
       "pages."},
      {"--insert 1-251", "--insert \"1-251\": You have reached the limit of special page entries."},
      {"--insert 2:1:glitter",
       "--insert \"2:1:glitter\": no paper size, type or colour named "
       "\"glitter\""},
      {"--exception 2::sideways",
       "--exception \"2::sideways\": no sides named \"sideways\" (one-sided, "
       "two-sided-long-edge, two-sided-short-edge)"},
      {"--exception x", "--exception \"x\": no page number in it"},
  };
  for (const Case& c : cases) {
    std::string output;
    // Exit status 2 for each refused option, its message in the output, and no job file
    // afterwards.
    EXPECT_EQ(2, Print(c.options, output)) << c.options << "\n" << output;
    EXPECT_NE(std::string::npos, output.find(c.message)) << c.options << "\n" << output;
    EXPECT_NE(0, access(Job().c_str(), F_OK)) << c.options;
  }
}

}  // namespace
