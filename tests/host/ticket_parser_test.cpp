// The host's ticket parser: search by name at the top and inside collections, walking members,
// and the files it refuses, each with one line and the ticket parsed before kept.
#include "host/ticket/ticket_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/plugin_fixture.h"

namespace {

using host::TicketParser;
using testing_support::TempDir;
using testing_support::WriteFile;

// The name x-side1-image-shift appears twice: inside the page-overrides set with 11, and at the
// top of the job section with 254. The nested one comes first in document order.
const std::string kTicket =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE otif SYSTEM \"otif-v02076.dtd\">\n"
    "<otif version=\"2.07\">\n"
    "<operation-attributes>\n"
    "<attribute name=\"job-name\" syntax=\"name\">a &amp; b</attribute>\n"
    "</operation-attributes>\n"
    "<job-attributes>\n"
    "<attribute name=\"page-overrides\" syntax=\"1setOf\">\n"
    "<attribute name=\"value\" syntax=\"collection\">\n"
    "<attribute name=\"x-side1-image-shift\" syntax=\"integer\">11</attribute>\n"
    "<attribute name=\"sides\" syntax=\"keyword\">one-sided</attribute>\n"
    "</attribute>\n"
    "</attribute>\n"
    "<attribute name=\"x-side1-image-shift\" syntax=\"integer\">254</attribute>\n"
    "<attribute name=\"empty\" syntax=\"text\"/>\n"
    "</job-attributes>\n"
    "</otif>\n";

// Gets a node's name through the parser. A false return is recorded as a test failure, but out is
// still returned, so the caller's comparison also runs.
std::string Name(const TicketParser& parser, const XMLNode* node) {
  std::string out;
  EXPECT_TRUE(parser.NameOfNode(node, out));
  return out;
}

// Same pattern as Name, for the node's text. An empty element must succeed with an empty string.
std::string Value(const TicketParser& parser, const XMLNode* node) {
  std::string out;
  EXPECT_TRUE(parser.ValueOfNode(node, out));
  return out;
}

TEST(TicketParserTest, SearchPrefersTheTopAndReachesIntoCollections) {
  TicketParser parser;
  std::string error;
  ASSERT_TRUE(parser.Parse(kTicket, "t", error)) << error;
  // The result is 254, not 11: the top-level attribute wins although the nested one is met first.
  EXPECT_EQ("254", Value(parser, parser.FindAttributeByName("x-side1-image-shift")));
  // sides exists only inside the collection, so the search has to descend to find it.
  EXPECT_EQ("one-sided", Value(parser, parser.FindAttributeByName("sides")));
  // The escaped &amp; in the ticket comes back as one ampersand.
  EXPECT_EQ("a & b", Value(parser, parser.FindAttributeByName("job-name")));
  EXPECT_EQ("", Value(parser, parser.FindAttributeByName("empty")));
  EXPECT_EQ(nullptr, parser.FindAttributeByName("value-that-is-not-there"));

  // Members in order, then nothing.
  XMLNode* overrides = parser.FindAttributeByName("page-overrides");
  // page-overrides holds one member, the value collection, so that member has no next sibling.
  XMLNode* value = parser.FirstChild(overrides);
  EXPECT_EQ("value", Name(parser, value));
  EXPECT_EQ(nullptr, parser.NextSibling(value));
  XMLNode* shift = parser.FirstChild(value);
  EXPECT_EQ("11", Value(parser, shift));
  EXPECT_EQ("sides", Name(parser, parser.NextSibling(shift)));
  EXPECT_EQ(nullptr, parser.NextSibling(parser.NextSibling(shift)));
  // A valued attribute has no children.
  EXPECT_EQ(nullptr, parser.FirstChild(shift));
  EXPECT_EQ(nullptr, parser.FirstChild(nullptr));
}

TEST(TicketParserTest, RefusedFilesSayWhyInOneLineAndKeepTheTicketParsedBefore) {
  TempDir dir;
  const std::string good = dir.File("good.xml");
  WriteFile(good, kTicket);
  ASSERT_TRUE(ParseJobTicket(good));
  // The instance left by the good parse. Each refused file below must leave this same pointer in
  // place.
  XMLParser* before = FetchXMLParserInstance();
  ASSERT_NE(nullptr, before);

  std::string huge = kTicket;
  // Padding before the closing root tag keeps the XML well-formed, so only the size check can
  // refuse the file. The file exceeds kTicketSizeLimit by the size of kTicket.
  huge.insert(huge.find("</otif>"), std::string(host::kTicketSizeLimit, ' '));
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // The expected texts are prefixes of the error after the path. The truncated case stops at the
  // opening parenthesis, so the parser's own reason is not fixed.
  const Case cases[] = {
      {"malformed", "<otif><job-attributes></otif>",
       " is not a job ticket: not well-formed XML (Start-end tags mismatch at byte 24)"},
      {"truncated", kTicket.substr(0, kTicket.size() / 2),
       " is not a job ticket: not well-formed XML ("},
      {"huge", huge, " is not a job ticket: it is larger than 16 MB"},
      {"foreign", "<?xml version=\"1.0\"?>\n<svg><attribute name=\"copies\">2</attribute></svg>\n",
       " is not a job ticket: its root element is <svg>, not <otif>"},
      {"empty", "", " is not a job ticket: not well-formed XML (No document element found"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    WriteFile(path, c.text);
    EXPECT_FALSE(ParseJobTicket(path)) << c.name;
    const std::string& error = host::LastTicketError();
    // Position zero means the message starts with the file path followed by the expected text.
    EXPECT_EQ(0u, error.find(path + c.error)) << c.name << ": " << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << c.name;
    EXPECT_EQ(before, FetchXMLParserInstance()) << c.name;
  }
  // A file that cannot be read fails before parsing. Its message is matched exactly, ending with
  // the system's reason.
  EXPECT_FALSE(ParseJobTicket(dir.File("missing")));
  EXPECT_EQ("cannot read the ticket " + dir.File("missing") + ": No such file or directory",
            host::LastTicketError());
}

// Entities a DTD declares are never expanded: their references stay as text, so a ticket cannot
// grow itself or pull in a file.
TEST(TicketParserTest, DeclaredEntitiesAreNotExpanded) {
  // b would expand to four copies of a, and file names an external resource. Neither reference may
  // be replaced.
  const std::string ticket =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE otif [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">"
      "<!ENTITY file SYSTEM \"/etc/passwd\">]>\n"
      "<otif version=\"2.07\"><job-attributes>"
      "<attribute name=\"job-name\" syntax=\"name\">&b;&file;</attribute>"
      "</job-attributes></otif>\n";
  TicketParser parser;
  std::string error;
  ASSERT_TRUE(parser.Parse(ticket, "t", error)) << error;
  EXPECT_EQ("&b;&file;", Value(parser, parser.FindAttributeByName("job-name")));
}

}  // namespace
