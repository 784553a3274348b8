// Tests of the ticket writer: exact text, escaping, validity against the shipped DTD, refusals.
#include "host/ticket/ticket_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace host {
namespace {

// Absolute path of the DTD in the source tree, built from the compile-time macro
// TESSALY_SOURCE_DIR. xmllint is handed this file directly for every validation.
const std::string kDtdPath = std::string(TESSALY_SOURCE_DIR) + "/data/otif-v02076.dtd";

// ---- Running xmllint on a ticket -------------------------------------------------------------

std::string ShellQuote(const std::string& text) {
  // Inside single quotes the shell takes everything literally, but a quote cannot be escaped
  // there. So each embedded quote closes the run, adds an escaped quote and reopens: it's becomes
  // 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// status holds the command's exit code. It stays -1 when the pipe could not be opened or the
// command did not exit normally.
struct CommandResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  // Redirecting stderr into stdout puts xmllint's diagnostics into the one stream popen can read.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t count = 0;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
  // pclose returns a wait status rather than the exit code, and the macros unpack it.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A ticket text in a temporary file, removed again when the object goes.
class TicketFile {
 public:
  // mkstemp fills in the XXXXXX and creates the file, so the name is unique. On failure path_
  // stays empty and nothing is written. The descriptor is closed and the file reopened in binary
  // mode, so the bytes are written unchanged.
  explicit TicketFile(const std::string& text) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ticket-writer-test-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary) << text;
  }
  // Only a file that was actually created is removed.
  ~TicketFile() {
    if (!path_.empty()) std::filesystem::remove(path_);
  }
  // A copy would remove the same file a second time, so copying is disabled.
  TicketFile(const TicketFile&) = delete;
  TicketFile& operator=(const TicketFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

::testing::AssertionResult ValidatesAgainstDtd(const std::string& text) {
  TicketFile file(text);
  // A file that could not be created fails the check instead of running xmllint on an empty path.
  if (file.Path().empty()) return ::testing::AssertionFailure() << "cannot create a temp file";
  // --noout stops the document from being echoed, so the output holds only diagnostics. Exit
  // status 0 means the ticket is valid against kDtdPath.
  const CommandResult run = RunCommand("xmllint --noout --dtdvalid " + ShellQuote(kDtdPath) + " " +
                                       ShellQuote(file.Path()));
  if (run.status == 0) return ::testing::AssertionSuccess();
  // The failure message carries xmllint's output and the whole ticket, so the offending line can
  // be found.
  return ::testing::AssertionFailure() << "xmllint exit status " << run.status << ":\n"
                                       << run.output << "\nticket:\n"
                                       << text;
}

// What a real XML reader makes of the ticket: the result of an XPath expression, as xmllint
// prints it (its trailing line end removed).
std::string XPath(const std::string& text, const std::string& expression) {
  TicketFile file(text);
  const CommandResult run =
      RunCommand("xmllint --xpath " + ShellQuote(expression) + " " + ShellQuote(file.Path()));
  // A failing xmllint is recorded, but its output is still returned. The caller's comparison then
  // reports the mismatch as well.
  EXPECT_EQ(run.status, 0) << expression << "\n" << run.output;
  std::string value = run.output;
  // Only the one line end xmllint appends is removed.
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// std::getline drops each line end. Text that ends in a line end gives no empty last entry, so a
// nine-line ticket gives nine strings.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Every line one whole element or tag, and none that the PJL wrapper would split.
::testing::AssertionResult LineSafe(const std::string& text) {
  // Checked on the raw text, because Lines cannot show whether the last line was ended.
  if (text.empty() || text.back() != '\n') {
    return ::testing::AssertionFailure() << "text does not end with a line end";
  }
  // getline splits only on line feeds, so a stray carriage return would hide inside a line. It is
  // looked for in the whole text instead.
  if (text.find('\r') != std::string::npos) {
    return ::testing::AssertionFailure() << "text holds a raw carriage return";
  }
  for (const std::string& line : Lines(text)) {
    // A line that starts or ends with text means an element's content ran across a line end.
    if (line.empty() || line.front() != '<' || line.back() != '>') {
      return ::testing::AssertionFailure() << "not one element: [" << line << "]";
    }
    // Two tags sharing one line, such as a container's opening tag followed directly by its first
    // member.
    if (line.find("><") != std::string::npos) {
      return ::testing::AssertionFailure() << "line holds \"><\": " << line;
    }
  }
  return ::testing::AssertionSuccess();
}

// The ticket text as the host writes it, with the default version and document type.
std::string TicketText(const TicketWriter& writer) { return writer.Text("", ""); }

// ---- Exact text ------------------------------------------------------------------------------

TEST(TicketWriterText, SmallTicketIsWrittenExactly) {
  TicketWriter writer;
  // Job attributes first, in the default section; the operation section still comes first.
  TicketCommand* defaults = writer.AddCollection("client-default-attributes-col", "collection", 1);
  // Added to the default job section before any section switch.
  ASSERT_NE(defaults, nullptr);
  ASSERT_NE(writer.AddMember(defaults, "sides", "keyword", "one-sided"), nullptr);
  // A nonzero flag on a valued attribute gives must-honor="true". The collection above was also
  // given 1, yet it is written without it.
  ASSERT_NE(writer.AddAttribute("job-hold-until-time", "dateTime", "2026-12-12T15:05:00+0000", 1),
            nullptr);
  // Switching after job attributes exist: the output order follows the sections, not the order of
  // calls.
  writer.SetSection(TicketSection::Operation);
  ASSERT_NE(writer.AddAttribute("job-name", "name", "demo", 0), nullptr);

  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE otif SYSTEM \"otif-v02076.dtd\">\n"
      "<otif version=\"2.07\">\n"
      "<operation-attributes>\n"
      "<attribute name=\"job-name\" syntax=\"name\">demo</attribute>\n"
      "</operation-attributes>\n"
      "<job-attributes>\n"
      "<attribute name=\"client-default-attributes-col\" syntax=\"collection\">\n"
      "<attribute name=\"sides\" syntax=\"keyword\">one-sided</attribute>\n"
      "</attribute>\n"
      "<attribute name=\"job-hold-until-time\" syntax=\"dateTime\" "
      "must-honor=\"true\">2026-12-12T15:05:00+0000</attribute>\n"
      "</job-attributes>\n"
      "</otif>\n";
  EXPECT_EQ(TicketText(writer), expected);
  EXPECT_TRUE(ValidatesAgainstDtd(TicketText(writer)));
}

// Both sections are written even when empty. The DTD refuses a ticket without a job section.
TEST(TicketWriterText, EmptyTicketKeepsBothSectionsAndEmptyContainersCloseOnTheirOwnLine) {
  TicketWriter writer;
  EXPECT_EQ(TicketText(writer),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE otif SYSTEM \"otif-v02076.dtd\">\n"
            "<otif version=\"2.07\">\n"
            "<operation-attributes>\n"
            "</operation-attributes>\n"
            "<job-attributes>\n"
            "</job-attributes>\n"
            "</otif>\n");
  EXPECT_TRUE(ValidatesAgainstDtd(TicketText(writer)));

  // An empty container is written as an opening line and a closing line, never self-closed as an
  // empty value is.
  ASSERT_NE(writer.AddCollection("recipients-col", "1setOf", 1), nullptr);
  EXPECT_NE(TicketText(writer).find("<job-attributes>\n"
                                    "<attribute name=\"recipients-col\" syntax=\"1setOf\">\n"
                                    "</attribute>\n"
                                    "</job-attributes>\n"),
            std::string::npos)
      << TicketText(writer);
  EXPECT_TRUE(LineSafe(TicketText(writer)));
  EXPECT_TRUE(ValidatesAgainstDtd(TicketText(writer)));
}

// lines[1] is the document type line and lines[2] the root element. Empty strings select the
// defaults.
TEST(TicketWriterText, VersionAndDocumentTypeLines) {
  struct Row {
    const char* label;
    std::string version;
    std::string documentType;
    std::string doctypeLine;
    std::string rootLine;
  };
  const std::vector<Row> rows = {
      {"defaults", "", "", "<!DOCTYPE otif SYSTEM \"otif-v02076.dtd\">", "<otif version=\"2.07\">"},
      {"given", "2.10", "otif-v0210.dtd", "<!DOCTYPE otif SYSTEM \"otif-v0210.dtd\">",
       "<otif version=\"2.10\">"},
      // A quote or line end cannot stand in a system literal or break the line: dropped there,
      // escaped in the version attribute.
      {"awkward", "2\"<\n", "a\"b\nc.dtd", "<!DOCTYPE otif SYSTEM \"abc.dtd\">",
       "<otif version=\"2&quot;&lt;&#10;\">"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TicketWriter writer;
    const std::vector<std::string> lines = Lines(writer.Text(row.version, row.documentType));
    // At least three lines must exist before lines[2] is read.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], row.doctypeLine);
    EXPECT_EQ(lines[2], row.rootLine);
  }
}

// The DTD is a real check: tickets that break its rules are refused.
TEST(TicketWriterText, DtdRefusesMalformedTickets) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE otif SYSTEM \"otif-v02076.dtd\">\n";
  const std::string sections = "<operation-attributes>\n</operation-attributes>\n";
  // Wraps one job-section line in an otherwise valid frame, so each refusal comes from that one
  // line.
  const auto job = [&](const std::string& attribute) {
    return head + "<otif version=\"2.07\">\n" + sections + "<job-attributes>\n" + attribute +
           "\n</job-attributes>\n</otif>\n";
  };
  // Each entry breaks one DTD rule. The rules cover the syntax list, required name and syntax,
  // must-honor only as true, undeclared elements, the version, section order and the job section.
  const std::vector<std::pair<const char*, std::string>> tickets = {
      {"unknown syntax", job("<attribute name=\"a\" syntax=\"string\">x</attribute>")},
      {"no syntax", job("<attribute name=\"a\">x</attribute>")},
      {"no name", job("<attribute syntax=\"text\">x</attribute>")},
      {"must-honor other than true",
       job("<attribute name=\"a\" syntax=\"text\" must-honor=\"false\">x</attribute>")},
      {"unknown element", job("<value>x</value>")},
      {"no version",
       head + "<otif>\n" + sections + "<job-attributes>\n</job-attributes>\n</otif>\n"},
      {"sections swapped", head + "<otif version=\"2.07\">\n<job-attributes>\n</job-attributes>\n" +
                               sections + "</otif>\n"},
      {"job section missing", head + "<otif version=\"2.07\">\n" + sections + "</otif>\n"},
  };
  // Positive control: the same frame with a well-formed attribute passes, so each failure below
  // comes from what differs.
  EXPECT_TRUE(ValidatesAgainstDtd(job("<attribute name=\"a\" syntax=\"text\">x</attribute>")));
  for (const auto& [label, ticket] : tickets) {
    EXPECT_FALSE(ValidatesAgainstDtd(ticket)) << label;
  }
}

// ---- Values and names ------------------------------------------------------------------------

struct ValueCase {
  // label names the row for SCOPED_TRACE. name and value go into AddAttribute, and line is the
  // exact output expected for them.
  const char* label;
  std::string name;
  std::string value;
  std::string line;  // the attribute's line in the ticket
};

// The replacement character, in UTF-8, written in place of bytes that are not valid UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

std::vector<ValueCase> ValueCases() {
  // Every row uses syntax text, so only the name and the content vary between rows.
  const std::string open = "<attribute name=\"v\" syntax=\"text\">";
  const std::string close = "</attribute>";
  // The rows fix the cleaning rules. <, & and " are escaped; > becomes &gt;, so ]]> cannot appear;
  // an apostrophe stays. Line feed, carriage return and tab become character references. Other
  // control bytes below space are dropped, but DEL is kept. An empty or fully dropped value
  // self-closes. A byte that cannot start a valid sequence gets one replacement, while a valid
  // start cut short gets one for the whole. So "\xE2\x82<" gives one replacement then &lt;, and
  // "\xC0\xAF" gives two.
  return {
      {"markup", "v", "a<b&\"c\"", open + "a&lt;b&amp;&quot;c&quot;" + close},
      {"greater and apostrophe", "v", "x>y 'q' ]]>", open + "x&gt;y 'q' ]]&gt;" + close},
      {"empty", "v", "", "<attribute name=\"v\" syntax=\"text\"/>"},
      {"nothing left after cleaning", "v", "\x01\x1F", "<attribute name=\"v\" syntax=\"text\"/>"},
      {"line end", "v", "line1\nline2", open + "line1&#10;line2" + close},
      {"carriage return and tab", "v", "a\r\tb", open + "a&#13;&#9;b" + close},
      {"forbidden control dropped, DEL kept", "v",
       "a\x07"
       "b\x7F",
       open + "ab\x7F" + close},
      {"two-byte character", "v", "caf\xC3\xA9", open + "caf\xC3\xA9" + close},
      {"three- and four-byte characters", "v", "\xE2\x82\xAC \xF0\x9F\x98\x80",
       open + "\xE2\x82\xAC \xF0\x9F\x98\x80" + close},
      {"edges of the valid range", "v", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
       open + "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF" + close},
      {"single high-bit byte", "v", "caf\xE9", open + "caf" + kFffd + close},
      {"high-bit bytes around ASCII", "v", "\xE9t\xE9", open + kFffd + "t" + kFffd + close},
      {"stray continuation byte", "v", "\x80", open + kFffd + close},
      {"sequence cut at the end", "v", "\xE2\x82", open + kFffd + close},
      {"sequence cut by ASCII", "v", "\xE2\x82<", open + kFffd + "&lt;" + close},
      {"overlong two-byte", "v", "\xC0\xAF", open + kFffd + kFffd + close},
      {"overlong three-byte", "v", "\xE0\x80\xAF", open + kFffd + kFffd + kFffd + close},
      {"surrogate", "v", "\xED\xA0\x80", open + kFffd + kFffd + kFffd + close},
      {"above U+10FFFF", "v", "\xF4\x90\x80\x80", open + kFffd + kFffd + kFffd + kFffd + close},
      {"lead byte F5", "v", "\xF5\x80", open + kFffd + kFffd + close},
      {"non-characters FFFE and FFFF", "v", "\xEF\xBF\xBE\xEF\xBF\xBF",
       open + kFffd + kFffd + close},
      {"name escaped like a value", "a\"b<&\n", "x",
       "<attribute name=\"a&quot;b&lt;&amp;&#10;\" syntax=\"text\">x</attribute>"},
  };
}

TEST(TicketWriterValues, EachValueIsWrittenOnOneCleanLine) {
  for (const ValueCase& row : ValueCases()) {
    SCOPED_TRACE(row.label);
    TicketWriter writer;
    // Flag 0 keeps must-honor off, so the line can be compared exactly.
    ASSERT_NE(writer.AddAttribute(row.name, "text", row.value, 0), nullptr);
    const std::vector<std::string> lines = Lines(TicketText(writer));
    // One job attribute makes nine lines, and the attribute is lines[6]. The lines are:
    // declaration, document type, root, operation open and close, job open, the attribute, job
    // close and root close.
    ASSERT_EQ(lines.size(), 9u) << TicketText(writer);
    EXPECT_EQ(lines[6], row.line);
  }
}

// Every value is added twice, at the top level and as a member with syntax name. This shows that
// escaping and cleaning apply to members too.
TEST(TicketWriterValues, AwkwardValuesStillGiveAValidLineSafeTicket) {
  TicketWriter writer;
  TicketCommand* members = writer.AddCollection("awkward-col", "collection", 1);
  ASSERT_NE(members, nullptr);
  for (const ValueCase& row : ValueCases()) {
    ASSERT_NE(writer.AddAttribute(row.name, "text", row.value, 0), nullptr) << row.label;
    ASSERT_NE(writer.AddMember(members, row.name, "name", row.value), nullptr) << row.label;
  }
  const std::string text = TicketText(writer);
  EXPECT_TRUE(LineSafe(text));
  EXPECT_TRUE(ValidatesAgainstDtd(text));
}

// The round trip goes through xmllint, a separate reader. An XML reader normalizes a raw carriage
// return in content, and raw line ends or tabs in an attribute such as name. Only character
// references bring these back unchanged.
TEST(TicketWriterValues, AReaderGetsBackWhatWasAdded) {
  const std::vector<std::pair<std::string, std::string>> attributes = {
      {"markup", "a<b&\"c\" x>y 'q'"},
      {"line structure", "first line\nsecond\r\n\tindented"},
      {"say \"hi\" & <go>", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"blanks", "  lead and trail  "},
  };
  TicketWriter writer;
  for (const auto& [name, value] : attributes) {
    ASSERT_NE(writer.AddAttribute(name, "text", value, 0), nullptr);
  }
  const std::string text = TicketText(writer);
  for (size_t i = 0; i < attributes.size(); ++i) {
    // XPath positions count from 1, hence i + 1.
    const std::string element = "/otif/job-attributes/attribute[" + std::to_string(i + 1) + "]";
    EXPECT_EQ(XPath(text, "string(" + element + "/@name)"), attributes[i].first);
    EXPECT_EQ(XPath(text, "string(" + element + ")"), attributes[i].second);
  }
}

// ---- Flags and sections ----------------------------------------------------------------------

TEST(TicketWriterFlags, OnlyAttributeFlagMarksMustHonor) {
  struct Row {
    int flag;
    bool attributeMustHonor;
  };
  // Any nonzero flag, including 2 and -1, marks the valued attribute. Only 0 leaves it unmarked.
  const std::vector<Row> rows = {{0, false}, {1, true}, {2, true}, {-1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE("flag " + std::to_string(row.flag));
    TicketWriter writer;
    ASSERT_NE(writer.AddAttribute("x-image-shift", "integer", "250", row.flag), nullptr);
    TicketCommand* collection = writer.AddCollection("proof-print", "collection", row.flag);
    ASSERT_NE(collection, nullptr);
    ASSERT_NE(writer.AddMember(collection, "proof-print-copies", "integer", "1"), nullptr);

    const std::vector<std::string> lines = Lines(TicketText(writer));
    // Eight frame lines plus four: the attribute, the collection's opening line, its member and
    // its closing line. lines[6] to lines[8] are the first three of these.
    ASSERT_EQ(lines.size(), 12u) << TicketText(writer);
    EXPECT_EQ(lines[6],
              row.attributeMustHonor
                  ? "<attribute name=\"x-image-shift\" syntax=\"integer\" "
                    "must-honor=\"true\">250</attribute>"
                  : "<attribute name=\"x-image-shift\" syntax=\"integer\">250</attribute>");
    // The collection line is the same for every flag: a collection is written without must-honor.
    EXPECT_EQ(lines[7], "<attribute name=\"proof-print\" syntax=\"collection\">");
    EXPECT_EQ(lines[8], "<attribute name=\"proof-print-copies\" syntax=\"integer\">1</attribute>");
    EXPECT_TRUE(ValidatesAgainstDtd(TicketText(writer)));
  }
}

TEST(TicketWriterSections, TopLevelFollowsTheSectionMembersFollowTheirParent) {
  TicketWriter writer;
  // A fresh writer starts in the job section.
  EXPECT_EQ(writer.Section(), TicketSection::Job);
  TicketCommand* defaults = writer.AddCollection("client-default-attributes-col", "collection", 1);
  ASSERT_NE(defaults, nullptr);

  writer.SetSection(TicketSection::Operation);
  EXPECT_EQ(writer.Section(), TicketSection::Operation);
  ASSERT_NE(writer.AddAttribute("document-format", "mimeMediaType", "application/postscript", 0),
            nullptr);
  // Added while the operation section is current, the member still lands under its parent in the
  // job section.
  ASSERT_NE(writer.AddMember(defaults, "sides", "keyword", "two-sided-long-edge"), nullptr);
  // A new top-level collection follows the current section.
  ASSERT_NE(writer.AddCollection("operation-col", "collection", 1), nullptr);

  writer.SetSection(TicketSection::Job);
  ASSERT_NE(writer.AddAttribute("print-quality-level", "keyword", "high", 0), nullptr);

  const std::string text = TicketText(writer);
  EXPECT_NE(
      text.find("<operation-attributes>\n"
                "<attribute name=\"document-format\" syntax=\"mimeMediaType\">"
                "application/postscript</attribute>\n"
                "<attribute name=\"operation-col\" syntax=\"collection\">\n"
                "</attribute>\n"
                "</operation-attributes>\n"
                "<job-attributes>\n"
                "<attribute name=\"client-default-attributes-col\" syntax=\"collection\">\n"
                "<attribute name=\"sides\" syntax=\"keyword\">two-sided-long-edge</attribute>\n"
                "</attribute>\n"
                "<attribute name=\"print-quality-level\" syntax=\"keyword\">high</attribute>\n"
                "</job-attributes>\n"),
      std::string::npos)
      << text;
}

// ---- Realistic trees, as the ticket callbacks build them --------------------------------------

void BuildOperationAttributes(TicketWriter& writer) {
  // Ends by switching back to the job section, so builders run after it in the same writer add job
  // attributes.
  writer.SetSection(TicketSection::Operation);
  writer.AddAttribute("creator-name-attributes", "keyword", "unix-ps-driver", 0);
  writer.AddAttribute("creator-name-pdl", "name", "unknown", 0);
  writer.AddAttribute("document-format", "mimeMediaType", "application/postscript", 0);
  writer.AddAttribute("job-name", "name", "Budget <2027> & \"plan\"", 0);
  // Byte F6 alone is not valid UTF-8, so the reads expect the replacement character in its place.
  writer.AddAttribute("requesting-user-name", "name", "j\xF6rg", 0);  // Latin-1 from a terminal
  // An empty value is still written as an element, so the reads count one.
  writer.AddAttribute("job-originating-user-name", "name", "", 0);
  writer.SetSection(TicketSection::Job);
}

// Return values are not checked here; the reads and the DTD check show whether each piece landed.
// A 1setOf holds one value collection with five members, one of them an empty octetString.
void BuildSavedJob(TicketWriter& writer) {
  TicketCommand* disposition = writer.AddCollection("job-save-disposition", "collection", 1);
  writer.AddMember(disposition, "save-disposition", "keyword", "save-only");
  TicketCommand* info = writer.AddMemberCollection(disposition, "save-info", "1setOf");
  TicketCommand* value = writer.AddMemberCollection(info, "value", "collection");
  writer.AddMember(value, "save-context", "keyword", "mailbox");
  writer.AddMember(value, "save-location-mailbox-number", "integer", "42");
  writer.AddMember(value, "save-name", "name", "Quarterly <final> & \"draft\"\nv2");
  writer.AddMember(value, "save-password", "octetString", "");
  writer.AddMember(value, "save-password-encryption", "keyword", "ormel-simple-1");
}

// The top collection is flagged 1, yet the fax reads expect no must-honor anywhere. Members take
// no flag, and collections are written without it.
void BuildFax(TicketWriter& writer) {
  TicketCommand* fax = writer.AddCollection("fax-out-col", "collection", 1);
  writer.AddMember(fax, "output-quality", "keyword", "fine");
  writer.AddMember(fax, "send-speed", "keyword", "g3-auto");
  writer.AddMember(fax, "confirmation-sheet", "keyword", "never");
  writer.AddMember(fax, "job-hold-until-time", "dateTime", "2026-12-31T23:59:00+0100");
  TicketCommand* sender = writer.AddMemberCollection(fax, "sender-col", "collection");
  writer.AddMember(sender, "sender-name", "name", "Ana & Bo");
  writer.AddMember(sender, "origin-uri", "uri", "+44 20 7946 0000");
  TicketCommand* recipients = writer.AddMemberCollection(fax, "recipients-col", "1setOf");
  TicketCommand* first = writer.AddMemberCollection(recipients, "value", "collection");
  writer.AddMember(first, "destination-uri", "uri", "9-5550100");
  writer.AddMember(first, "recipient-name", "name", "");
  TicketCommand* second = writer.AddMemberCollection(recipients, "value", "collection");
  writer.AddMember(second, "destination-uri", "uri", "5550199");
  writer.AddMember(second, "recipient-name", "name", "M\xC3\xBCller\tGmbH");
  writer.AddMember(second, "recipient-mailbox-number", "integer", "7");
  TicketCommand* emails = writer.AddMemberCollection(second, "recipient-email-address", "1setOf");
  writer.AddMember(emails, "value", "text", "mueller@example.org");
}

// rangeOfInteger is used as a container with lower-bound and upper-bound members.
// x-side1-image-shift is the only flagged valued attribute, so exactly one must-honor appears.
void BuildExceptionPages(TicketWriter& writer) {
  TicketCommand* overrides = writer.AddCollection("page-overrides", "1setOf", 1);
  TicketCommand* page = writer.AddMemberCollection(overrides, "value", "collection");
  TicketCommand* documents = writer.AddMemberCollection(page, "input-documents", "1setOf");
  TicketCommand* documentRange = writer.AddMemberCollection(documents, "value", "rangeOfInteger");
  writer.AddMember(documentRange, "lower-bound", "integer", "1");
  writer.AddMember(documentRange, "upper-bound", "integer", "1");
  TicketCommand* pages = writer.AddMemberCollection(page, "pages", "1setOf");
  TicketCommand* pageRange = writer.AddMemberCollection(pages, "value", "rangeOfInteger");
  writer.AddMember(pageRange, "lower-bound", "integer", "3");
  writer.AddMember(pageRange, "upper-bound", "integer", "7");
  TicketCommand* finishings = writer.AddCollection("finishings", "1setOf", 1);
  writer.AddMember(finishings, "value", "enum", "3");
  writer.AddAttribute("x-side1-image-shift", "integer", "-150", 1);
  writer.AddAttribute("rgb-monochrome-grayline-mapping", "keyword", "", 0);
}

struct TreeCase {
  const char* label;
  std::function<void(TicketWriter&)> build;
  // Each entry pairs an XPath expression with the exact string xmllint must print for it.
  std::vector<std::pair<std::string, std::string>> reads;  // XPath expression, expected result
};

std::vector<TreeCase> TreeCases() {
  // Path prefixes shared by the deeper reads below.
  const std::string value =
      "/otif/job-attributes/attribute[@name='job-save-disposition']"
      "/attribute[@name='save-info']/attribute[@name='value']";
  const std::string recipients =
      "/otif/job-attributes/attribute[@name='fax-out-col']"
      "/attribute[@name='recipients-col']";
  // The range element is also named value, so it is picked by its syntax.
  const std::string pages =
      "/otif/job-attributes/attribute[@name='page-overrides']"
      "/attribute[@name='value']/attribute[@name='pages']"
      "/attribute[@syntax='rangeOfInteger']";
  // Counts and string values pin down each tree's structure and the round trip of its awkward
  // values.
  return {
      {"operation attributes",
       BuildOperationAttributes,
       {{"count(/otif/operation-attributes/attribute)", "6"},
        {"count(/otif/job-attributes/attribute)", "0"},
        {"string(//attribute[@name='job-name'])", "Budget <2027> & \"plan\""},
        {"string(//attribute[@name='requesting-user-name'])", "j" + kFffd + "rg"},
        {"count(//attribute[@name='job-originating-user-name'])", "1"}}},
      {"saved job",
       BuildSavedJob,
       {{"count(" + value + "/attribute)", "5"},
        {"string(" + value + "/attribute[@name='save-location-mailbox-number'])", "42"},
        {"string(" + value + "/attribute[@name='save-name'])", "Quarterly <final> & \"draft\"\nv2"},
        {"count(" + value + "/attribute[@name='save-password' and @syntax='octetString'])", "1"},
        {"string(" + value + "/attribute[@name='save-password'])", ""}}},
      {"fax",
       BuildFax,
       {{"count(" + recipients + "/attribute[@name='value'])", "2"},
        {"string(" + recipients + "/attribute[1]/attribute[@name='destination-uri'])", "9-5550100"},
        {"string(" + recipients + "/attribute[2]/attribute[@name='recipient-name'])",
         "M\xC3\xBCller\tGmbH"},
        {"string(" + recipients +
             "/attribute[2]/attribute[@name='recipient-email-address']/attribute[@name='value'])",
         "mueller@example.org"},
        {"string(//attribute[@name='sender-col']/attribute[@name='sender-name'])", "Ana & Bo"},
        {"count(//attribute[@must-honor])", "0"}}},
      {"exception pages and flagged attributes",
       BuildExceptionPages,
       {{"string(" + pages + "/attribute[@name='lower-bound'])", "3"},
        {"string(" + pages + "/attribute[@name='upper-bound'])", "7"},
        {"string(//attribute[@name='finishings']/attribute[@name='value' and @syntax='enum'])",
         "3"},
        {"count(//attribute[@must-honor='true'])", "1"},
        {"string(//attribute[@must-honor='true']/@name)", "x-side1-image-shift"}}},
  };
}

TEST(TicketWriterTrees, EachTreeIsValidLineSafeAndReadsBackAsBuilt) {
  // Each tree gets a fresh writer, so the reads see only what that builder added.
  for (const TreeCase& tree : TreeCases()) {
    SCOPED_TRACE(tree.label);
    TicketWriter writer;
    tree.build(writer);
    const std::string text = TicketText(writer);
    EXPECT_TRUE(LineSafe(text));
    EXPECT_TRUE(ValidatesAgainstDtd(text));
    for (const auto& [expression, expected] : tree.reads) {
      EXPECT_EQ(XPath(text, expression), expected) << expression;
    }
  }
}

TEST(TicketWriterTrees, AllTreesInOneTicketAreValid) {
  TicketWriter writer;
  for (const TreeCase& tree : TreeCases()) tree.build(writer);
  const std::string text = TicketText(writer);
  EXPECT_TRUE(LineSafe(text));
  EXPECT_TRUE(ValidatesAgainstDtd(text));
  // Operation attributes stay at six because BuildOperationAttributes switches back to the job
  // section.
  EXPECT_EQ(XPath(text, "count(/otif/operation-attributes/attribute)"), "6");
  // The six top-level job attributes are job-save-disposition, fax-out-col, page-overrides,
  // finishings, x-side1-image-shift and rgb-monochrome-grayline-mapping.
  EXPECT_EQ(XPath(text, "count(/otif/job-attributes/attribute)"), "6");
}

TEST(TicketWriterTrees, EverySyntaxIsAcceptedWhereItBelongsAndValidates) {
  const std::vector<std::string> valued = {
      "keyword",        "name",     "text",        "integer",       "enum",
      "rangeOfInteger", "dateTime", "octetString", "mimeMediaType", "uri"};
  // rangeOfInteger is in both lists: it is accepted as a valued syntax and as a container.
  const std::vector<std::string> containers = {"collection", "1setOf", "rangeOfInteger"};
  TicketWriter writer;
  TicketCommand* holder = writer.AddCollection("holder", "collection", 1);
  ASSERT_NE(holder, nullptr);
  for (const std::string& syntax : valued) {
    EXPECT_NE(writer.AddAttribute("top-" + syntax, syntax, "1", 0), nullptr) << syntax;
    EXPECT_NE(writer.AddMember(holder, "member-" + syntax, syntax, "1"), nullptr) << syntax;
  }
  for (const std::string& syntax : containers) {
    TicketCommand* top = writer.AddCollection("top-" + syntax, syntax, 1);
    TicketCommand* nested = writer.AddMemberCollection(holder, "nested-" + syntax, syntax);
    ASSERT_NE(top, nullptr) << syntax;
    ASSERT_NE(nested, nullptr) << syntax;
    EXPECT_NE(writer.AddMember(top, "value", "integer", "1"), nullptr) << syntax;
    EXPECT_NE(writer.AddMember(nested, "value", "integer", "2"), nullptr) << syntax;
  }
  const std::string text = TicketText(writer);
  EXPECT_TRUE(ValidatesAgainstDtd(text));
  // 14 top-level attributes: holder, ten valued attributes and three containers. holder itself has
  // ten members and three nested containers, 13.
  EXPECT_EQ(XPath(text, "count(/otif/job-attributes/attribute)"), "14");
  EXPECT_EQ(XPath(text, "count(/otif/job-attributes/attribute[@name='holder']/attribute)"), "13");
}

// ---- Handles ---------------------------------------------------------------------------------

TEST(TicketWriterHandles, StayValidWhileTheTicketGrows) {
  TicketWriter writer;
  TicketCommand* first = writer.AddCollection("first", "collection", 1);
  TicketCommand* nested = writer.AddMemberCollection(first, "nested", "1setOf");
  ASSERT_NE(nested, nullptr);
  // Five thousand more top-level additions come between taking the handles and using them again.
  for (int i = 0; i < 5000; ++i) {
    TicketCommand* filler = writer.AddCollection("filler", "collection", 1);
    ASSERT_NE(filler, nullptr);
    ASSERT_NE(writer.AddMember(filler, "n", "integer", std::to_string(i)), nullptr);
  }
  // Late members land at the end of their own parent, inside first, ahead of every filler
  // collection.
  ASSERT_NE(writer.AddMember(first, "late", "integer", "1"), nullptr);
  ASSERT_NE(writer.AddMember(nested, "value", "keyword", "later"), nullptr);

  EXPECT_NE(
      TicketText(writer).find("<job-attributes>\n"
                              "<attribute name=\"first\" syntax=\"collection\">\n"
                              "<attribute name=\"nested\" syntax=\"1setOf\">\n"
                              "<attribute name=\"value\" syntax=\"keyword\">later</attribute>\n"
                              "</attribute>\n"
                              "<attribute name=\"late\" syntax=\"integer\">1</attribute>\n"
                              "</attribute>\n"
                              "<attribute name=\"filler\" syntax=\"collection\">\n"),
      std::string::npos);
}

// ---- Refusals --------------------------------------------------------------------------------

// A handle of some other builder: not something this writer made.
class ForeignCommand : public TicketCommand {};

// One handle of each kind a refusal may be given. The kinds are a collection, a 1setOf, a
// rangeOfInteger member collection, a valued attribute, another writer's collection and an object
// no writer made.
struct Handles {
  TicketCommand* collection;
  TicketCommand* set;
  TicketCommand* range;
  TicketCommand* leaf;
  TicketCommand* otherWritersCollection;
  TicketCommand* foreign;
};

struct RefusalCase {
  const char* label;
  // Performs the one call expected to be refused and returns its result.
  std::function<TicketCommand*(TicketWriter&, const Handles&)> add;
};

TEST(TicketWriterRefusals, FailedAddsReturnNullAndAddNothing) {
  // The cases cover empty names, unknown syntaxes or known ones in another case, and syntaxes of
  // the wrong kind for the call. They also cover parents that are null, valued, another writer's,
  // or not made by a writer.
  const std::vector<RefusalCase> cases = {
      {"attribute, empty name",
       [](TicketWriter& w, const Handles&) { return w.AddAttribute("", "keyword", "x", 0); }},
      {"attribute, unknown syntax",
       [](TicketWriter& w, const Handles&) { return w.AddAttribute("a", "string", "x", 0); }},
      {"attribute, syntax in other case",
       [](TicketWriter& w, const Handles&) { return w.AddAttribute("a", "Keyword", "x", 0); }},
      {"attribute, empty syntax",
       [](TicketWriter& w, const Handles&) { return w.AddAttribute("a", "", "x", 0); }},
      {"attribute, collection syntax",
       [](TicketWriter& w, const Handles&) { return w.AddAttribute("a", "collection", "x", 0); }},
      {"attribute, 1setOf syntax",
       [](TicketWriter& w, const Handles&) { return w.AddAttribute("a", "1setOf", "x", 1); }},
      {"collection, empty name",
       [](TicketWriter& w, const Handles&) { return w.AddCollection("", "collection", 1); }},
      {"collection, valued syntax",
       [](TicketWriter& w, const Handles&) { return w.AddCollection("c", "keyword", 1); }},
      {"collection, unknown syntax",
       [](TicketWriter& w, const Handles&) { return w.AddCollection("c", "sequence", 1); }},
      {"member, null parent",
       [](TicketWriter& w, const Handles&) { return w.AddMember(nullptr, "m", "keyword", "x"); }},
      {"member, parent is a valued attribute",
       [](TicketWriter& w, const Handles& h) { return w.AddMember(h.leaf, "m", "keyword", "x"); }},
      {"member, parent of another writer",
       [](TicketWriter& w, const Handles& h) {
         return w.AddMember(h.otherWritersCollection, "m", "keyword", "x");
       }},
      {"member, parent not made by a writer",
       [](TicketWriter& w, const Handles& h) {
         return w.AddMember(h.foreign, "m", "keyword", "x");
       }},
      {"member, empty name",
       [](TicketWriter& w, const Handles& h) {
         return w.AddMember(h.collection, "", "text", "x");
       }},
      {"member, unknown syntax",
       [](TicketWriter& w, const Handles& h) { return w.AddMember(h.set, "value", "bool", "1"); }},
      {"member, collection syntax",
       [](TicketWriter& w, const Handles& h) {
         // A rangeOfInteger parent accepts valued members, but not a member with collection
         // syntax.
         return w.AddMember(h.range, "value", "collection", "");
       }},
      {"member collection, null parent",
       [](TicketWriter& w, const Handles&) {
         return w.AddMemberCollection(nullptr, "c", "collection");
       }},
      {"member collection, parent is a valued attribute",
       [](TicketWriter& w, const Handles& h) {
         return w.AddMemberCollection(h.leaf, "c", "collection");
       }},
      {"member collection, parent of another writer",
       [](TicketWriter& w, const Handles& h) {
         return w.AddMemberCollection(h.otherWritersCollection, "c", "collection");
       }},
      {"member collection, parent not made by a writer",
       [](TicketWriter& w, const Handles& h) {
         return w.AddMemberCollection(h.foreign, "c", "collection");
       }},
      {"member collection, empty name",
       [](TicketWriter& w, const Handles& h) {
         return w.AddMemberCollection(h.collection, "", "1setOf");
       }},
      {"member collection, valued syntax",
       [](TicketWriter& w, const Handles& h) {
         // integer is a valued syntax, so it cannot name a member collection.
         return w.AddMemberCollection(h.set, "value", "integer");
       }},
  };

  // Fresh writers each round, so one case's effects cannot carry into the next.
  for (const RefusalCase& row : cases) {
    SCOPED_TRACE(row.label);
    TicketWriter writer;
    TicketWriter other;
    ForeignCommand foreign;
    // Value-initialised, so foreign's slot is null until it is set below.
    Handles handles{};
    handles.collection = writer.AddCollection("media-col", "collection", 1);
    handles.set = writer.AddCollection("finishings", "1setOf", 1);
    handles.range = writer.AddMemberCollection(handles.set, "value", "rangeOfInteger");
    handles.leaf = writer.AddAttribute("sides", "keyword", "one-sided", 0);
    // Made by other, so passing it to writer must be refused and must leave other's text unchanged
    // as well.
    handles.otherWritersCollection = other.AddCollection("media-col", "collection", 1);
    handles.foreign = &foreign;
    ASSERT_NE(handles.collection, nullptr);
    ASSERT_NE(handles.set, nullptr);
    ASSERT_NE(handles.range, nullptr);
    ASSERT_NE(handles.leaf, nullptr);
    ASSERT_NE(handles.otherWritersCollection, nullptr);
    // Snapshots taken before the call. Equal text afterwards shows the refused call added nothing,
    // not even part of an element.
    const std::string before = TicketText(writer);
    const std::string otherBefore = TicketText(other);

    EXPECT_EQ(row.add(writer, handles), nullptr);
    EXPECT_EQ(TicketText(writer), before);
    EXPECT_EQ(TicketText(other), otherBefore);
  }
}

}  // namespace
}  // namespace host
