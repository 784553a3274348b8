// The PPD made from the description: CUPS' own checker accepts it, it carries the lines CUPS
// needs to map the standard attributes, finishings and the passcode, and every choice it offers
// comes back through the option table as a setting the driver takes.
#include "cups/ppd.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "cups/filter_job.h"
#include "cups/option_map.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::PluginTest;
using testing_support::RunCommand;

// Test fixture whose Generate builds the PPD text for version "1.2.3", the same string the
// attribute test later expects on the *FileVersion line.
class PpdTest : public PluginTest {
 protected:
  // The EXPECT_TRUE is non-fatal: if generation fails, the failure and its error text are
  // recorded, and the test still goes on with whatever ppd holds.
  std::string Generate() {
    std::string ppd, error;
    EXPECT_TRUE(cupsdriver::GeneratePpd("1.2.3", ppd, error)) << error;
    return ppd;
  }
};

TEST_F(PpdTest, PassesCupsTestPpd) {
  const std::string path = temp_.File("TessalyR4410.ppd");
  testing_support::WriteFile(path, Generate());
  std::string output;
  // Warnings count as errors with -W all, so the test needs both exit status 0 and the word PASS
  // in the combined output.
  EXPECT_EQ(0, RunCommand("cupstestppd -W all " + path, &output)) << output;
  EXPECT_NE(std::string::npos, output.find("PASS")) << output;
}

TEST_F(PpdTest, CarriesWhatCupsMapsTheStandardAttributesThrough) {
  const std::string ppd = Generate();
  // Each expected line must appear verbatim, trailing newline included, so any change to a label,
  // spacing, quoting or number breaks the match. The \xB2 byte in the heavyweight line is a single
  // non-ASCII byte, so the PPD text is not plain UTF-8 there.
  for (const char* line : {
           "*OpenUI *PageSize/Paper Size: PickOne\n",
           "*PageSize A4/A4 (210 x 297 mm): \"<</PageSize[595.28 841.89]/ImagingBBox "
           "null>>setpagedevice\"\n",
           "*PaperDimension A4/A4 (210 x 297 mm): \"595.28 841.89\"\n",
           "*ImageableArea A4/A4 (210 x 297 mm): \"12 12 583.28 829.89\"\n",
           "*DefaultPageSize: Letter\n",
           "*OpenUI *InputSlot/Paper Tray: PickOne\n",
           "*InputSlot by-pass-tray/Tray 5 (Bypass): \"\"\n",
           "*OpenUI *MediaType/Paper Type: PickOne\n",
           "*MediaType stationery-heavyweight/Heavyweight 1 (106-163 g/m\xB2): \"\"\n",
           "*OpenUI *Duplex/2-Sided Printing: PickOne\n",
           "*DefaultDuplex: None\n",
           "*Duplex DuplexNoTumble/2-Sided, Flip on Long Edge: \"\"\n",
           "*Duplex DuplexTumble/2-Sided, Flip on Short Edge: \"\"\n",
           "*cupsIPPFinishings 20/staple-top-left: \"*SingleStaple SingleStapleTopLeft\"\n",
           "*cupsIPPFinishings 74/punch-dual-left: \"*TwoHolePunch TwoHolePunchLeft\"\n",
           "*cupsIPPFinishings 8/saddle-stitch: \"*PageLayout LayoutBooklet *BookletFinishing "
           "BookletFoldStaple\"\n",
           "*cupsJobPassword: \"111111111111\"\n",
           "*cupsFilter2: \"application/vnd.cups-postscript application/vnd.tessaly-r4410 0 "
           "tessaly-cups-filter\"\n",
           "*cupsFilter2: \"application/pdf application/vnd.tessaly-r4410 100 "
           "tessaly-cups-filter\"\n",
           "*OpenGroup: Finishing/Finishing\n",
           "*FileVersion: \"1.2.3\"\n",
       })
    EXPECT_NE(std::string::npos, ppd.find(line)) << line;
  // No line of the PPD may mention the AdvSizeCustom option at all.
  EXPECT_EQ(std::string::npos, ppd.find("AdvSizeCustom")) << "the custom size is the window's";
}

// Each option sits in the group of its dialog, once.
TEST_F(PpdTest, GroupsOptionsLikeTheDialogs) {
  const std::string ppd = Generate();
  std::map<std::string, std::string> groupOf;
  std::istringstream lines(ppd);
  std::string group;
  // regex_match must cover the whole line, so each pattern ends in .* after the slash. The first
  // group captures the group keyword after *OpenGroup, or the option keyword after *OpenUI *.
  const std::regex open(R"(\*OpenGroup: (\w+)/.*)"), ui(R"(\*OpenUI \*(\w+)/.*)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // An option's group is the most recent *OpenGroup. *CloseGroup resets it to empty, so an
    // option outside every group records "".
    if (std::regex_match(line, match, open)) group = match[1];
    if (line.rfind("*CloseGroup", 0) == 0) group.clear();
    if (std::regex_match(line, match, ui)) {
      // A second *OpenUI for the same keyword fails here, which enforces the once-only rule.
      EXPECT_EQ(0u, groupOf.count(match[1])) << match[1];
      groupOf[match[1]] = group;
    }
  }
  const std::map<std::string, std::string> expected = {
      {"Duplex", "General"},    {"PageSize", "Paper"},           {"InputSlot", "Paper"},
      {"MediaType", "Paper"},   {"NUpSetting", "Layout"},        {"SingleStaple", "Finishing"},
      {"Folding", "Finishing"}, {"SeparatorTray", "Separators"}, {"ColorMode", "Color"},
      {"FontName", "Text"},
  };
  // operator[] inserts "" for an option that never appeared, so a missing option fails as a group
  // mismatch and does not throw.
  for (const auto& [option, inGroup] : expected) EXPECT_EQ(inGroup, groupOf[option]) << option;
}

// What a user picks in a print dialog reaches the feature: each choice of each option, mapped
// through the table and applied as the session applies settings, selects the option whose
// display text the choice shows.
TEST_F(PpdTest, EveryChoiceSelectsTheOptionItShows) {
  const std::string ppd = Generate();
  // The pattern captures keyword, choice and display text from a line such as *InputSlot
  // by-pass-tray/Tray 5 (Bypass): "". That gives InputSlot, by-pass-tray and "Tray 5 (Bypass)".
  // The choice may not contain a slash or a space.
  const std::regex choice(R"(\*(\w+) ([^/ ]+)/([^:]*): "[^"]*")");
  std::istringstream lines(ppd);
  int checked = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, choice)) continue;
    const cupsdriver::OptionRow* row = cupsdriver::FindOption(match[1].str());
    if (!row || !row->ppdGroup) continue;  // PageRegion, ImageableArea, PaperDimension
    // Each choice is mapped alone as a single keyword/choice pair. Only the first resulting
    // setting is checked, and it is split at its first '=' into feature name and value.
    const cupsdriver::MappedOptions mapped =
        cupsdriver::MapOptions({}, {{match[1], match[2]}}, "ann", 0);
    ASSERT_FALSE(mapped.settings.empty()) << line;
    const std::string& setting = mapped.settings.front();
    const std::string name = setting.substr(0, setting.find('='));
    Feature* feature = GetMasterFeatureList()->FindFeature(name);
    ASSERT_NE(nullptr, feature) << line;
    std::string error;
    ASSERT_TRUE(host::ChangeFeature(name, host::ValueProperty(feature),
                                    setting.substr(name.size() + 1), false, error))
        << line << ": " << error;
    // The display text is read back from whichever option the change made current.
    std::string shown;
    feature->CurrentOption()->GetTextProperty("DisplayText", shown);
    std::string latin1;
    // The PPD text uses single bytes, while DisplayText uses two-byte sequences led by 0xC2, so
    // the lead byte is dropped. For example, C2 B2 becomes B2, which matches the \xB2 in the
    // heavyweight paper type.
    for (std::size_t i = 0; i < shown.size(); ++i)
      latin1 += static_cast<unsigned char>(shown[i]) == 0xC2 ? shown[++i] : shown[i];
    EXPECT_EQ(latin1, match[3].str()) << line;
    ++checked;
  }
  // More than 150 choices must be checked, so the test cannot pass vacuously when the regex or
  // FindOption stops matching.
  EXPECT_GT(checked, 150);
}

}  // namespace
