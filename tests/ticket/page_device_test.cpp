// The PostScript page-device text: its exact form, the point sizes, the duplex entries, the
// failures, and that Ghostscript runs it and ends up with the requested page size.
#include "ticket/page_device.h"

#include <string>
#include <utility>

#include "core/entry_points.h"
#include "host/api/features.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using testing_support::RunCommand;
using testing_support::WriteFile;
using ticket_testing::Edit;
using ticket_testing::LoadEditedDescription;
using ticket_testing::SetInt;

// Fixture that builds the page-device text from the host's current feature list, overwrites the
// keyword an option contributes, and counts how often a piece occurs in the text.
class PageDeviceTest : public PluginTest {
 protected:
  // The output starts as "stale", so a test that expects "" shows that the callback clears its
  // output on failure and does not just leave it alone.
  std::string Text() {
    std::string out = "stale";
    ClientDefaultPSCallback(GetMasterFeatureList(), out);
    return out;
  }

  // Replaces the OTIFCommand property of the feature's current option, which is the text the
  // page-device output copies for that option; a failed ASSERT here ends only this helper, not the
  // calling test.
  void SetOptionKeyword(const std::string& feature, const std::string& keyword) {
    Feature* f = GetMasterFeatureList()->FindFeature(feature);
    ASSERT_NE(nullptr, f) << feature;
    ASSERT_NE(nullptr, f->CurrentOption()) << feature;
    ASSERT_TRUE(f->CurrentOption()->SetTextProperty("OTIFCommand", keyword)) << feature;
  }

  // The search resumes one character after each hit, so overlapping hits count: "aaa" holds "aa"
  // twice. The tests expect 2 when a part appears once in the combined dictionary and once in its
  // own fallback request.
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }
};

// The whole text, exactly. One dictionary is requested inside a stopped context. If that request
// fails, cleartomark runs and each entry is requested again alone in its own stopped context, so
// one refused entry cannot block the others. The entries always come in this order: page size,
// media type, media colour, tray, duplex, print quality.
TEST_F(PageDeviceTest, WholeTextForA4FromTrayThree) {
  // 21000 by 29700 hundredths of a millimetre is 210 by 297 mm, which truncates to 595 by 841
  // points.
  SetInt("MediaSizeXDim", 21000);
  SetInt("MediaSizeYDim", 29700);
  SetInt("AdvPaperType", 3);
  SetInt("AdvPaperColor", 1);
  SetInt("AdvPaperTray", 3);
  // Duplex 0 writes both booleans false.
  SetInt("Duplex", 0);
  // The option at index 1 carries the keyword high-quality, which lands inside the OutputMode
  // entry.
  SetInt("PrintQuality", 1);
  const std::string expected =
      "mark {\n"
      "<<\n"
      "\t/PageSize [595 841]\n"
      "\t/MediaType (stationery-coated)\n"
      "\t/MediaColor (blue)\n"
      "\t(tray-3) ormel$MediaInputTray\n"
      "\t/Duplex false /Tumble false\n"
      "\t/PostRenderingEnhance true /PostRenderingEnhanceDetails currentpagedevice 1 index get 1 "
      "dict copy dup /Type 33 put dup /OutputMode(high-quality) put\n"
      ">> setpagedevice\n"
      "} stopped { cleartomark\n"
      "\t[{<</PageSize [595 841]>> setpagedevice} stopped cleartomark\n"
      "\t[{<</MediaType (stationery-coated)>> setpagedevice} stopped cleartomark\n"
      "\t[{<</MediaColor (blue)>> setpagedevice} stopped cleartomark\n"
      "\t[{<<(tray-3) ormel$MediaInputTray>> setpagedevice} stopped cleartomark\n"
      "\t[{<</Duplex false /Tumble false>> setpagedevice} stopped cleartomark\n"
      "\t[{<</PostRenderingEnhance true /PostRenderingEnhanceDetails currentpagedevice 1 index get "
      "1 dict copy dup /Type 33 put dup /OutputMode(high-quality) put>> setpagedevice} stopped "
      "cleartomark\n"
      "} {pop} ifelse\n";
  EXPECT_EQ(expected, Text());
  // A text that is built successfully logs nothing.
  EXPECT_TRUE(Log().empty());
}

// Hundredths of a millimetre to whole points, truncated toward zero, in both requests.
TEST_F(PageDeviceTest, PaperSizeInWholePoints) {
  struct Case {
    int x, y;
    const char* pageSize;
  };
  // 2540 is 25.4 mm, exactly 72 points. 35 is 0.35 mm, about 0.99 points, so it truncates to 0.
  // -100 is -1 mm, about -2.83 points, so it truncates to -2.
  const Case cases[] = {
      {21000, 29700, "[595 841]"},  // 595.27 by 841.89
      {21590, 27940, "[612 792]"}, {29700, 42000, "[841 1190]"},
      {2540, 35, "[72 0]"},        {-100, -2540, "[-2 -72]"},  // -2.83 truncates to -2, not -3
  };
  for (const Case& c : cases) {
    SetInt("MediaSizeXDim", c.x);
    SetInt("MediaSizeYDim", c.y);
    const std::string text = Text();
    // Twice: once in the combined dictionary and once in the page size's own fallback request.
    EXPECT_EQ(2u, Count(text, std::string("/PageSize ") + c.pageSize)) << c.x << " x " << c.y;
  }
}

TEST_F(PageDeviceTest, DuplexEntriesInTheDictionaryAndTheirOwnRequest) {
  // Indexed by the Duplex value: 0 is one-sided, 1 is two-sided without tumble, and 2 is two-sided
  // with tumble.
  const char* const entries[] = {"/Duplex false /Tumble false", "/Duplex true /Tumble false",
                                 "/Duplex true /Tumble true"};
  for (int duplex = 0; duplex < 3; ++duplex) {
    SetInt("Duplex", duplex);
    const std::string text = Text();
    const std::string entry = entries[duplex];
    // Also pins the entry's place, between the tray line and the print-quality line.
    EXPECT_NE(std::string::npos,
              text.find("ormel$MediaInputTray\n\t" + entry + "\n\t/PostRenderingEnhance true"))
        << text;
    EXPECT_NE(std::string::npos, text.find("\t[{<<" + entry + ">> setpagedevice} stopped")) << text;
    // Exactly two occurrences, so each Duplex value writes the entry only once per request.
    EXPECT_EQ(2u, Count(text, "/Duplex ")) << text;
  }
}

// Parentheses, a backslash and a percent sign are copied with no escaping. Each part is expected
// twice, as in the other tests.
TEST_F(PageDeviceTest, OptionTextsGoInAsTheyAre) {
  SetOptionKeyword("AdvPaperType", "Glossy (Coated)");
  SetOptionKeyword("AdvPaperColor", "a\\b");
  SetOptionKeyword("AdvPaperTray", "tray-3 (left)");
  SetOptionKeyword("PrintQuality", "fine%");
  const std::string text = Text();
  for (const char* part : {"/MediaType (Glossy (Coated))", "/MediaColor (a\\b)",
                           "(tray-3 (left)) ormel$MediaInputTray", "/OutputMode(fine%) put"}) {
    EXPECT_EQ(2u, Count(text, part)) << part << "\n" << text;
  }
}

// A value that cannot be obtained: one log line with its own category and no text at all.
TEST_F(PageDeviceTest, AnyUnobtainableValueLeavesTheTextEmpty) {
  // Each lambda builds a replacement description for one feature. asInt turns a list feature into
  // an int with no options. asText makes a size a text feature, so its int value cannot be read.
  // withoutKeyword leaves a list whose only option has no OTIFCommand.
  auto asInt = [](const char* name, int value) {
    return "<feature name=\"" + std::string(name) + "\" type=\"int\" default=\"" +
           std::to_string(value) + "\"/>";
  };
  auto asText = [](const char* name) {
    return "<feature name=\"" + std::string(name) + "\" type=\"text\" default=\"21000\"/>";
  };
  auto withoutKeyword = [](const char* name) {
    return "<feature name=\"" + std::string(name) +
           "\" type=\"list\" default=\"0\"><option Name=\"NoKeyword\"/></feature>";
  };
  struct Case {
    std::vector<Edit> edits;
    const char* log;
  };
  // An empty replacement leaves the feature missing, which gives the plain "Cannot get ...
  // feature" line. Duplex values 3 and -1 fall outside 0 to 2 and are rejected as invalid.
  const Case cases[] = {
      {{{"MediaSizeXDim", ""}}, "Cannot get media x size feature"},
      {{{"MediaSizeXDim", asText("MediaSizeXDim")}}, "Cannot get media x size feature value"},
      {{{"MediaSizeYDim", ""}}, "Cannot get media y size feature"},
      {{{"MediaSizeYDim", asText("MediaSizeYDim")}}, "Cannot get media y size feature value"},
      {{{"AdvPaperType", ""}}, "Cannot get media type feature"},
      {{{"AdvPaperType", asInt("AdvPaperType", 0)}}, "Cannot get media type feature option"},
      {{{"AdvPaperType", withoutKeyword("AdvPaperType")}},
       "Cannot get media type feature PS command"},
      {{{"AdvPaperColor", ""}}, "Cannot get media color feature"},
      {{{"AdvPaperColor", asInt("AdvPaperColor", 0)}}, "Cannot get media color feature option"},
      {{{"AdvPaperColor", withoutKeyword("AdvPaperColor")}},
       "Cannot get media color feature PS command"},
      {{{"AdvPaperTray", ""}}, "Cannot get input tray feature"},
      {{{"AdvPaperTray", asInt("AdvPaperTray", 0)}}, "Cannot get input tray feature option"},
      {{{"AdvPaperTray", withoutKeyword("AdvPaperTray")}},
       "Cannot get input tray feature PS command"},
      {{{"Duplex", ""}}, "Cannot get duplex feature"},
      {{{"Duplex", asInt("Duplex", 3)}}, "Invalid duplex value"},
      {{{"Duplex", asInt("Duplex", -1)}}, "Invalid duplex value"},
      {{{"PrintQuality", ""}}, "Cannot get print quality feature"},
      {{{"PrintQuality", asInt("PrintQuality", 0)}}, "Cannot get print quality feature option"},
      {{{"PrintQuality", withoutKeyword("PrintQuality")}},
       "Cannot get print quality feature PS command"},
      // Only the first failure in the order of the values is reported.
      {{{"MediaSizeYDim", ""}, {"PrintQuality", ""}}, "Cannot get media y size feature"},
      {{{"AdvPaperTray", ""}, {"Duplex", asInt("Duplex", 3)}}, "Cannot get input tray feature"},
      {{{"Duplex", asInt("Duplex", 3)}, {"PrintQuality", ""}}, "Invalid duplex value"},
  };
  // Each case reloads the description with only its own edits. SCOPED_TRACE names the expected
  // message when a case fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    LoadEditedDescription(c.edits);
    EXPECT_EQ("", Text());
    // One entry at level 2 under the callback's own category. Reading Log() each time through the
    // loop keeps the cases apart.
    EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ClientDefaultPSCallback", c.log)}, Log());
  }
}

// A feature list that hides one feature of the host's list.
class ListWithout : public MasterFeatureList {
 public:
  ListWithout(MasterFeatureList& inner, std::string hidden)
      : inner_(inner), hidden_(std::move(hidden)) {}
  int FeatureCount() const override { return inner_.FeatureCount(); }
  Feature* FeatureAt(int index) override { return inner_.FeatureAt(index); }
  Feature* FindFeature(const std::string& name) override {
    // With an empty hidden name, nothing is filtered unless some feature's name is empty.
    return name == hidden_ ? nullptr : inner_.FindFeature(name);
  }
  bool GenerateOutput(std::string& out, int kind, int flag, const std::string& version,
                      const std::string& documentType) override {
    return inner_.GenerateOutput(out, kind, flag, version, documentType);
  }

 private:
  MasterFeatureList& inner_;
  std::string hidden_;
};

// The features come from the list the host hands over, not from the host's current one.
TEST_F(PageDeviceTest, ReadsTheFeatureListItIsGiven) {
  SetInt("Duplex", 2);
  // Hides nothing, so the Duplex setting of 2 reaches the text through the wrapper.
  ListWithout withDuplex(*GetMasterFeatureList(), "");
  std::string out;
  // The same `out` is used for both calls, so the second, failing call must empty it.
  ClientDefaultPSCallback(&withDuplex, out);
  EXPECT_NE(std::string::npos, out.find("/Duplex true /Tumble true"));

  ListWithout withoutDuplex(*GetMasterFeatureList(), "Duplex");
  // Only the name lookup hides Duplex, and that is enough to make the callback fail.
  ClientDefaultPSCallback(&withoutDuplex, out);
  EXPECT_EQ("", out);
  EXPECT_EQ(
      std::vector<std::string>{LogEntry(2, "ClientDefaultPSCallback", "Cannot get duplex feature")},
      Log());
}

// Ghostscript runs the text without error, and the page size request takes effect even though
// the device-specific tray procedure makes the combined request fail.
TEST_F(PageDeviceTest, GhostscriptRunsTheTextAndSetsThePageSize) {
  struct Case {
    int x, y, duplex, quality;
    // Needed only for the third case, where a keyword with balanced parentheses must still form a
    // valid PostScript string.
    const char* typeKeyword;  // null: the option's own
    const char* pageSize;
  };
  const Case cases[] = {
      {21000, 29700, 0, 0, nullptr, "[595 841]"},
      {21590, 27940, 2, 2, nullptr, "[612 792]"},
      {29700, 42000, 1, 1, "Glossy (Coated)", "[841 1190]"},
  };
  for (const Case& c : cases) {
    SetInt("MediaSizeXDim", c.x);
    SetInt("MediaSizeYDim", c.y);
    SetInt("Duplex", c.duplex);
    SetInt("PrintQuality", c.quality);
    if (c.typeKeyword) SetOptionKeyword("AdvPaperType", c.typeKeyword);
    const std::string text = Text();
    // Stops this case before running Ghostscript on an empty text.
    ASSERT_FALSE(text.empty());
    const std::string file = temp_.File("page-device.ps");
    // The trailing line prints the device's PageSize array, so standard output shows the size that
    // took effect.
    WriteFile(file, "%!PS-Adobe-3.0\n" + text + "currentpagedevice /PageSize get ==\n");
    std::string output;
    // -q silences the banner, nullpage discards the page output, and -dBATCH makes Ghostscript
    // exit after the file.
    const int status =
        RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + file, &output);
    EXPECT_EQ(0, status) << output;
    // The output must be exactly the array and a newline, so any error message from Ghostscript
    // makes this case fail.
    EXPECT_EQ(std::string(c.pageSize) + "\n", output) << text;
  }
}

}  // namespace
