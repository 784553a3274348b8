// Typing the print input by its first bytes.
#include "host/output/input_type.h"

#include "tests/host/job_writer_fixture.h"

namespace {

using namespace job_writer_testing;

// One table row: the print input written to disk and the type number InputFileType must return for
// it.
struct TypingCase {
  const char* name;
  std::string content;
  int expected;
};
// gtest prints a parameter through this overload, so a failing row shows its name rather than its
// raw bytes.
void PrintTo(const TypingCase& row, std::ostream* out) { *out << row.name; }

// "junk\n" repeated 200 times puts "%PDF" at byte 1000 and it still counts, while 206 times puts
// it at byte 1030 and the row expects the text type instead. "Utf8CutAtSampleEnd" puts the lead
// byte of a two-byte character at index 4095, the last byte of a 4096-byte sample, and still
// counts as text because the file goes on.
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

// Each row is written as the input file and opened before its type is asked for.
TEST_P(InputTypingTest, ClassifiesByFirstBytes) {
  JobWriter writer;
  OpenInput(writer, GetParam().content);
  EXPECT_EQ(writer.InputFileType(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, InputTypingTest, ::testing::ValuesIn(TypingCases()), CaseName);

TEST_F(JobWriterTest, TypingWithoutInputIsUnknownAndLogged) {
  JobWriter writer;
  // With no input open the type is 0 and exactly one line is logged.
  EXPECT_EQ(writer.InputFileType(), 0);
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"No print input is open"});
}

using host::output::ClassifyInput;

// Every sample holds a "\x82" somewhere, which Latin-1 text never does, so only the UTF-8 rules
// decide.
TEST(InputTypeTest, CharacterCutByTheSampleEnd) {
  // fileIsLonger tells ClassifyInput whether more of the file follows the bytes it is given; a
  // character cut at the end is accepted as text only when it does.
  struct Case {
    const char* name;
    std::string start;
    bool fileIsLonger;
    int expected;
  } cases[] = {
      {"TwoOfThreeBytes", "\xe2\x82\xac \xe2\x82", true, kInputText},
      {"FileEndsThere", "\xe2\x82\xac \xe2\x82", false, kInputUnknown},
      {"ThreeOfFourBytes", "\xe2\x82\xac \xf0\x9f\x98", true, kInputText},
      {"OverlongThreeByteForm", "\xe2\x82\xac \xe0\x80", true, kInputUnknown},
      {"OverlongFourByteForm", "\xe2\x82\xac \xf0\x8f", true, kInputUnknown},
      {"Surrogate", "\xe2\x82\xac \xed\xa0", true, kInputUnknown},
      {"BeyondU10FFFF", "\xe2\x82\xac \xf4\x90", true, kInputUnknown},
      {"HighestLead", "\xe2\x82\xac \xf4\x8f\xbf", true, kInputText},
      // Only the first 4096 bytes are judged, and the file goes on beyond them.
      {"CutByTheSampleLimit", "\xe2\x82\xac" + std::string(4092, 'a') + "\xc3\xa9", false,
       kInputText},
      {"CutAtTheEndOfTheFile", "\xe2\x82\xac" + std::string(4092, 'a') + "\xc3", false,
       kInputUnknown},
  };
  // The rows follow the UTF-8 lead-byte ranges: after E0 the next byte must be A0 to BF, after F0
  // 90 to BF, after ED 80 to 9F, after F4 80 to 8F, so a cut form outside them is refused while F4
  // 8F BF passes. CutByTheSampleLimit has 4097 bytes with C3 at index 4095 and A9 beyond the
  // sample; CutAtTheEndOfTheFile is exactly 4096 bytes ending in C3.
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyInput(c.start, c.fileIsLonger), c.expected) << c.name;
  }
}

}  // namespace
