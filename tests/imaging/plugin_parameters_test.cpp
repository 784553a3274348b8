// The parameter maps as the imaging plug-ins read them, and the message buffer they fill.
#include "host/imaging/plugin_parameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

// Each reader returns nullopt for a missing name or a value it cannot parse. " 8.50" is a Number,
// 8.5, but not an Integer. "8.5x" with trailing text, a value of only blanks, and "1e999", which
// is beyond a double, are all refused. With no list at all, every name reads as missing.
TEST(PluginParametersTest, ValuesAreReadAsTheDriverFormatsThem) {
  const ImagingParameter items[] = {{"NUpSetting", "2"},     {"PaperWidthInches", " 8.50"},
                                    {"FontName", "Courier"}, {"Broken", "8.5x"},
                                    {"Blank", "  "},         {"Huge", "1e999"}};
  const ImagingParameterList list{items, std::size(items)};
  const imaging::Parameters parameters(&list);
  EXPECT_EQ(2, parameters.Integer("NUpSetting"));
  EXPECT_EQ(8.5, parameters.Number("PaperWidthInches"));
  EXPECT_EQ("Courier", parameters.Text("FontName"));
  EXPECT_EQ(std::nullopt, parameters.Number("Broken"));
  EXPECT_EQ(std::nullopt, parameters.Integer("PaperWidthInches"));
  EXPECT_EQ(std::nullopt, parameters.Number("Blank"));
  EXPECT_EQ(std::nullopt, parameters.Number("Huge"));
  EXPECT_EQ(std::nullopt, parameters.Text("Missing"));
  EXPECT_EQ(std::nullopt, imaging::Parameters(nullptr).Text("FontName"));
}

TEST(PluginParametersTest, MessagesAreCutToTheBufferAndExceptionsBecomeFailures) {
  char message[8];
  // The buffer holds 8 bytes, so 7 characters and the terminator survive: "a messa".
  imaging::SetMessage(message, sizeof message, "a message longer than the buffer");
  EXPECT_STREQ("a messa", message);
  // Guarded returns the callable's result. A thrown exception instead gives IMAGING_PLUGIN_FAILED,
  // and its text is cut to the buffer the same way.
  EXPECT_EQ(IMAGING_PLUGIN_FAILED, imaging::Guarded(message, sizeof message, []() -> int {
              throw std::runtime_error("no paper");
            }));
  EXPECT_STREQ("no pape", message);
  EXPECT_EQ(IMAGING_PLUGIN_OK,
            imaging::Guarded(message, sizeof message, [] { return IMAGING_PLUGIN_OK; }));
}

}  // namespace
