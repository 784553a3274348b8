// Tests of typing the print input from a sample of its first bytes, where the sample's end cuts
// a UTF-8 character.
#include "host/output/input_type.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::output::ClassifyInput;

// Every sample holds a "\x82" somewhere, which Latin-1 text never does, so only the UTF-8 rules
// decide.
TEST(InputTypeTest, CharacterCutByTheSampleEnd) {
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
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyInput(c.start, c.fileIsLonger), c.expected) << c.name;
  }
}

}  // namespace
