// The fax cover page made from its content: the recipient lines, the text conversion and
// escaping, the parameter dictionary, and the page as Ghostscript draws it (the date on the
// 12-hour clock, the texts, and the interpreter's state left as it was).
#include "fax/cover_sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "tests/support/plugin_fixture.h"

namespace {

using plugin::CoverSheetContent;
using plugin::CoverSheetSender;
using plugin::MakeFaxCoverSheet;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

// Fixed-length filler for names and lines whose lengths sit right at a limit.
std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// `count` names of ten characters: "Name000001", "Name000002", ...
std::vector<std::string> TenCharacterNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    // The number is zero-padded to six digits, so every name is ten characters long for the counts
    // used here.
    names.push_back("Name" + std::string(6 - number.size(), '0') + number);
  }
  return names;
}

std::tm Time(int year, int month, int day, int hour, int minute) {
  // Value-initialised, so seconds and the other unset fields are zero. std::tm counts years from
  // 1900 and months from zero, hence the subtractions.
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  return time;
}

CoverSheetContent SampleContent() {
  CoverSheetContent content;
  content.recipientNames = {"Ann", "Bob"};
  content.sender =
      CoverSheetSender{"Sam Sender", "Acme Ltd", "555 0100", "555 0101", "sam@example.com"};
  content.notes = "First line\nSecond line";
  // 14:05 on 7 March 2024; the page tests expect this to show as "03/07/2024 02:05 PM".
  content.time = Time(2024, 3, 7, 14, 5);
  return content;
}

// The line of the parameter dictionary that starts with `key`, or a text saying it is missing.
std::string ParameterLine(const std::string& page, const std::string& key) {
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    // rfind at position 0 tests for a prefix. The key must be followed by a space, so "/Sender"
    // would not match "/SenderName"; the seven-space indent is dropped from the result.
    if (line.rfind("       " + key + " ", 0) == 0) return line.substr(7);
  }
  // A missing key returns a text that matches no expected line, so the failure names the key.
  return "no " + key + " line";
}

TEST(RecipientLinesTest, WrapsNamesIntoAtMostFiveLinesOf42Characters) {
  const std::vector<std::string> many = TenCharacterNames(20);
  // Wrapped lines keep their trailing ", "; when names are cut, the last kept line ends in ",..."
  // instead.
  const struct {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> lines;
  } cases[] = {
      {"TwoShortNames", {"Ann", "Bob"}, {"Ann, Bob"}},
      {"OneName", {"Ann"}, {"Ann"}},
      {"NoNames", {}, {}},
      // "(" + 19 + ", " and the next name with its ", " or ")" make exactly 42: one line.
      {"ExactlyTheLimit",
       {Repeat('a', 19), Repeat('b', 18)},
       {Repeat('a', 19) + ", " + Repeat('b', 18)}},
      {"OneOverTheLimit",
       {Repeat('a', 19), Repeat('b', 19)},
       {Repeat('a', 19) + ", ", Repeat('b', 19)}},
      // Three names of ten a line; five lines hold fifteen, the sixteenth makes the last line
      // end in ",..." and the rest are left out.
      {"FifteenFillFiveLines",
       TenCharacterNames(15),
       {"Name000001, Name000002, Name000003, ", "Name000004, Name000005, Name000006, ",
        "Name000007, Name000008, Name000009, ", "Name000010, Name000011, Name000012, ",
        "Name000013, Name000014, Name000015"}},
      {"MoreThanFiveLinesEndInDots",
       many,
       {"Name000001, Name000002, Name000003, ", "Name000004, Name000005, Name000006, ",
        "Name000007, Name000008, Name000009, ", "Name000010, Name000011, Name000012, ",
        "Name000013, Name000014, Name000015,..."}},
      // A name longer than a line gets a line of its own; no empty line comes before it.
      {"NameLongerThanALine", {Repeat('x', 45), "Bob"}, {Repeat('x', 45) + ", ", "Bob"}},
      {"LongNameAfterShortOne", {"Ann", Repeat('x', 45)}, {"Ann, ", Repeat('x', 45)}},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE labels any failure inside the loop with the case name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plugin::RecipientLines(c.names), c.lines);
  }
}

TEST(Latin1FromUtf8Test, ConvertsToTheFontsEncoding) {
  // The cases show three outcomes. Well-formed characters up to U+00FF become one byte (C3 BC
  // becomes FC), well-formed characters beyond that become '?', and malformed or non-UTF-8 input
  // is passed through byte for byte.
  const struct {
    const char* name;
    std::string utf8;
    std::string latin1;
  } cases[] = {
      {"Ascii", "Ann (Sales)", "Ann (Sales)"},
      {"TwoByteLatin1",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "Gr\xFC\xDF"
       "e"},
      {"EuroIsOutsideLatin1", "10 \xE2\x82\xAC", "10 ?"},
      {"FourByteCharacter", "a\xF0\x9F\x98\x80z", "a?z"},
      {"Latin1InputKept",
       "Gr\xFC\xDF"
       "e",
       "Gr\xFC\xDF"
       "e"},
      {"TruncatedSequenceAtEnd", "caf\xC3", "caf\xC3"},
      {"OverlongSlash", "\xC0\xAF", "\xC0\xAF"},
      {"Surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"BeyondUnicode", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"LoneContinuation",
       "\x80"
       "a",
       "\x80"
       "a"},
      {"NoBreakSpaceAndY", "\xC2\xA0\xC3\xBF", "\xA0\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plugin::Latin1FromUtf8(c.utf8), c.latin1);
  }
}

TEST(PostScriptStringTest, EscapesWhatTheStringSyntaxGivesMeaning) {
  // The literal is wrapped in parentheses, and parentheses and backslashes get a backslash. Bytes
  // outside printable ASCII become three-digit octal: tab is \011, 0x7F is \177, and the NUL is
  // kept by the explicit length 4.
  const struct {
    std::string text;
    std::string literal;
  } cases[] = {
      {"", "()"},
      {"Ann", "(Ann)"},
      {"a(b)c", "(a\\(b\\)c)"},
      {"back\\slash", "(back\\\\slash)"},
      {"tab\tnew\nline", "(tab\\011new\\012line)"},
      {"\xFC\xDF\x7F", "(\\374\\337\\177)"},
      {std::string("nul\0", 4), "(nul\\000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(plugin::PostScriptString(c.text), c.literal);
  }
}

TEST(MakeFaxCoverSheetTest, WritesTheParameterDictionaryBeforeTheTemplate) {
  const std::optional<std::string> page = MakeFaxCoverSheet(SampleContent());
  ASSERT_TRUE(page);
  // Only the prefix up to the details dictionary is compared. The fields come in a fixed order,
  // and the month, day, hour and minute are zero-padded to two digits.
  const std::string expected =
      "\n%!PS-Adobe-3.0\n%%Page: FaxCover 1\n%%BeginPageSetup\n     8 dict begin\n"
      "     /OMLFaxCoverSheetParameters <<\n"
      "       /RecipientName    [(Ann, Bob)]\n"
      "       /SenderName       (Sam Sender)\n"
      "       /SenderCompany    (Acme Ltd)\n"
      "       /SenderPhone      (555 0100)\n"
      "       /SenderFax        (555 0101)\n"
      "       /SenderEmail      (sam@example.com)\n"
      "       /CoverNote        [(First line)(Second line)]\n"
      "       /Year             2024\n"
      "       /Month            03\n"
      "       /MonthDay         07\n"
      "       /Hour             14\n"
      "       /Minute           05\n"
      "     >> def\n"
      "     /OMLFaxCoverSheetDetails <<\n";
  EXPECT_EQ(page->substr(0, expected.size()), expected);
  // The template after the dictionaries must end with the page trailer.
  EXPECT_TRUE(page->ends_with("%%PageTrailer\n%% End Fax Cover Sheet Template\n"));
}

TEST(MakeFaxCoverSheetTest, FillsEachParameterFromItsSetting) {
  // 19 and 18 u-umlauts fit one line, though their UTF-8 takes twice as many bytes.
  std::string u19, u19Octal, u18Octal;
  // Each ü is two UTF-8 bytes but becomes one octal escape, \374, on the page.
  for (int i = 0; i < 19; ++i) u19 += "\xC3\xBC", u19Octal += "\\374";
  // Dropping the first four characters removes one "\374", leaving the escape text for the 18
  // characters of u19.substr(2).
  u18Octal = u19Octal.substr(4);
  const struct {
    const char* name;
    std::function<void(CoverSheetContent&)> change;
    const char* key;
    std::string expected;
  } cases[] = {
      {"NoRecipientText", [](CoverSheetContent& c) { c.recipientDisplay = 1; }, "/RecipientName",
       "/RecipientName    []"},
      {"CustomTextInsteadOfNames",
       [](CoverSheetContent& c) {
         // Display 2 uses the custom text, whose parentheses are escaped like any other string.
         c.recipientDisplay = 2;
         c.customText = "All of Sales (Berlin)";
       },
       "/RecipientName", "/RecipientName    [(All of Sales \\(Berlin\\))]"},
      // 19 and 18 characters make exactly 42 before their escapes: still one line.
      {"NamesEscapedAfterWrapping",
       [](CoverSheetContent& c) {
         // "(x)" plus 16 is 19 characters and "B\\" plus 16 is 18, so they wrap as one line. Their
         // escapes, added afterwards, make the literal longer without causing a wrap.
         c.recipientNames = {"(x)" + Repeat('a', 16), "B\\" + Repeat('b', 16)};
       },
       "/RecipientName",
       "/RecipientName    [(\\(x\\)" + Repeat('a', 16) + ", B\\\\" + Repeat('b', 16) + ")]"},
      {"LengthsCountCharacters",
       [&](CoverSheetContent& c) {
         // substr(2) drops one two-byte ü, leaving 18 characters.
         c.recipientNames = {u19, u19.substr(2)};
       },
       "/RecipientName", "/RecipientName    [(" + u19Octal + ", " + u18Octal + ")]"},
      {"SenderHidden", [](CoverSheetContent& c) { c.sender.reset(); }, "/SenderName",
       "/SenderName       ()"},
      {"SenderHiddenEmail", [](CoverSheetContent& c) { c.sender.reset(); }, "/SenderEmail",
       "/SenderEmail      ()"},
      {"ThreeNoteLinesEscaped",
       [](CoverSheetContent& c) { c.notes = "Pages: 3)\nSee C:\\fax\nThanks"; }, "/CoverNote",
       "/CoverNote        [(Pages: 3\\))(See C:\\\\fax)(Thanks)]"},
      {"NoteWithCrLf", [](CoverSheetContent& c) { c.notes = "one\r\ntwo\r\n"; }, "/CoverNote",
       "/CoverNote        [(one)(two)()]"},
      {"EmptyNote", [](CoverSheetContent& c) { c.notes.clear(); }, "/CoverNote",
       "/CoverNote        [()]"},
      {"Utf8Sender", [](CoverSheetContent& c) { c.sender->name = "J\xC3\xBCrgen \xE2\x82\xAC"; },
       "/SenderName", "/SenderName       (J\\374rgen ?)"},
      {"MidnightHour", [](CoverSheetContent& c) { c.time = Time(987, 12, 31, 0, 30); }, "/Hour",
       "/Hour             00"},
      {"YearPadded", [](CoverSheetContent& c) { c.time = Time(987, 12, 31, 0, 30); }, "/Year",
       "/Year             0987"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes a fresh sample, so only its own field differs from the defaults.
    CoverSheetContent content = SampleContent();
    c.change(content);
    const std::optional<std::string> page = MakeFaxCoverSheet(content);
    ASSERT_TRUE(page);
    EXPECT_EQ(ParameterLine(*page, c.key), c.expected);
  }
}

TEST(MakeFaxCoverSheetTest, MakesNoPageForAnUnknownRecipientDisplay) {
  // Displays outside those the page knows, checked here at -1, 3 and 7, give an empty optional
  // instead of a page.
  for (int display : {-1, 3, 7}) {
    CoverSheetContent content = SampleContent();
    content.recipientDisplay = display;
    EXPECT_FALSE(MakeFaxCoverSheet(content)) << display;
  }
}

// The cover page run alone in Ghostscript, with a check after it that it left the operand and
// dictionary stacks as it found them.
struct RenderedPage {
  // Stays -1 unless the command's status is stored.
  int status = -1;
  std::string output;  // what the interpreter printed (errors, the stack check)
  std::string text;    // the page's text as txtwrite reads it
};

RenderedPage Render(const TempDir& dir, const std::string& page) {
  // The page is wrapped in a check. A marker string is pushed and the dictionary stack depth saved
  // first; afterwards exactly one operand (the marker) must remain and the depth must match, or
  // UNBALANCED is printed.
  WriteFile(dir.File("cover.ps"),
            "%!PS\n(left on the stack) countdictstack /depthBefore exch def\n" + page +
                "count 1 eq countdictstack depthBefore eq and { (BALANCED) } { (UNBALANCED) } "
                "ifelse =\n");
  RenderedPage rendered;
  // -dSAFER and the txtwrite device extract the text without drawing, and 2>&1 puts Ghostscript's
  // errors into the output.
  rendered.status = RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -sOutputFile=" +
                                   dir.File("cover.txt") + " " + dir.File("cover.ps") + " 2>&1",
                               &rendered.output);
  // The extracted text is read back for the label checks.
  rendered.text = ReadFile(dir.File("cover.txt"));
  return rendered;
}

// The text after `label` on the line of the page that holds it (the first such line, or the
// one `skip` lines further), its blanks trimmed.
std::string ValueAfter(const std::string& text, const std::string& label, int skip = 0) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(label);
    // Thanks to the short-circuit, skip only decreases on lines that hold the label, so skip 1
    // picks the second matching line.
    if (at == std::string::npos || skip-- > 0) continue;
    std::string value = line.substr(at + label.size());
    // An all-blank value becomes empty, because npos as a start erases the whole string. The
    // trailing "\r" is trimmed too.
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(" \r") + 1);
    return value;
  }
  return "no line with " + label;
}

TEST(CoverPageInGhostscriptTest, ShowsTheTimeOnThe12HourClock) {
  const struct {
    int hour;
    int minute;
    const char* shown;
  } cases[] = {
      {14, 5, "03/07/2024 02:05 PM"},  {0, 30, "03/07/2024 12:30 AM"},
      {12, 0, "03/07/2024 12:00 PM"},  {9, 7, "03/07/2024 09:07 AM"},
      {23, 59, "03/07/2024 11:59 PM"}, {11, 59, "03/07/2024 11:59 AM"},
  };
  // One folder serves every case; each render overwrites cover.ps and cover.txt.
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    CoverSheetContent content = SampleContent();
    content.time = Time(2024, 3, 7, c.hour, c.minute);
    // The default sample display yields a page, so the optional is dereferenced directly.
    const RenderedPage page = Render(dir, *MakeFaxCoverSheet(content));
    ASSERT_EQ(page.status, 0) << page.output;
    EXPECT_EQ(ValueAfter(page.text, "Date:"), c.shown) << page.text;
  }
}

TEST(CoverPageInGhostscriptTest, DrawsEveryLabelAndValueAndRestoresTheInterpreter) {
  CoverSheetContent content = SampleContent();
  // The names are converted to Latin-1 for the font. txtwrite returns UTF-8, so ü and ß come back
  // intact while the euro comes back as '?'.
  content.recipientNames = {
      "Gr\xC3\xBC\xC3\x9F"
      "e (Ost)",
      "\xE2\x82\xAC"
      "uro\\Desk"};
  content.sender = CoverSheetSender{"J\xC3\xBCrgen", "Acme-Werke", "+49 30 1234", "+49 30 1235",
                                    "j@example.com"};
  content.notes = "Please call (today)\nThree pages follow";
  TempDir dir;
  const RenderedPage page = Render(dir, *MakeFaxCoverSheet(content));
  ASSERT_EQ(page.status, 0) << page.output;
  // The output must be exactly this, so any error text printed by the interpreter also fails the
  // test.
  EXPECT_EQ(page.output, "BALANCED\n");
  const struct {
    const char* label;
    const char* value;
  } lines[] = {
      {"Fax Cover Sheet", ""},
      {"To:", ""},
      {"Name:",
       "Gr\xC3\xBC\xC3\x9F"
       "e (Ost), ?uro\\Desk"},
      {"From:", ""},
      {"Organization:", "Acme-Werke"},
      {"Voice:", "+49 30 1234"},
      {"Fax:", "+49 30 1235"},
      {"E-Mail:", "j@example.com"},
      {"Date:", "03/07/2024 02:05 PM"},
      {"Note:", ""},
      {"Please call (today)", ""},
      {"Three pages follow", ""},
  };
  // Labels whose expected value is empty stand alone on their line.
  for (const auto& line : lines)
    EXPECT_EQ(ValueAfter(page.text, line.label), line.value) << line.label << "\n" << page.text;
  // The second "Name:" line is the sender's, below the recipient's.
  EXPECT_EQ(ValueAfter(page.text, "Name:", 1), "J\xC3\xBCrgen") << "the sender's name";
}

TEST(CoverPageInGhostscriptTest, ListsFiveRecipientLinesAndCutsTheRest) {
  CoverSheetContent content = SampleContent();
  content.recipientNames = TenCharacterNames(20);
  TempDir dir;
  const RenderedPage page = Render(dir, *MakeFaxCoverSheet(content));
  ASSERT_EQ(page.status, 0) << page.output;
  // The first and fifth lines of the 20 names must appear; the sixteenth name must not.
  for (const char* line :
       {"Name000001, Name000002, Name000003,", "Name000013, Name000014, Name000015,..."})
    EXPECT_NE(page.text.find(line), std::string::npos) << line << "\n" << page.text;
  EXPECT_EQ(page.text.find("Name000016"), std::string::npos) << page.text;
}

}  // namespace
