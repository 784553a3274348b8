// N-up and booklet settings as the plug-ins read them, and whole documents imposed from file
// to file.
#include "host/imaging/imposition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // The search resumes one byte past each match, so overlapping matches are counted: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// Each test gets a fresh directory under /tmp. TearDown removes only in.ps, out.ps and the
// directory, so rmdir fails if any other file is left in it.
class ImposedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/imposition-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    unlink(Path("in.ps").c_str());
    unlink(Path("out.ps").c_str());
    rmdir(dir_.c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void WriteInput(const std::string& text) {
    std::ofstream(Path("in.ps"), std::ios::binary) << text;
  }

  std::string dir_;
};

// A document of `pages` pages, each showing "Page N".
std::string Document(int pages) {
  // The header's %%Pages and the trailer's repeat of it both give the page count. The 612x792
  // bounding box is one letter page, and the prolog defines Label, which every page uses.
  std::string text =
      "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages) +
      "\n%%BoundingBox: 0 0 612 792\n%%Title: sample\n%%EndComments\n%%BeginProlog\n"
      "/Label { 72 72 moveto show } bind def\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n";
  for (int n = 1; n <= pages; ++n)
    text += "%%Page: " + std::to_string(n) + " " + std::to_string(n) + "\n(Page " +
            std::to_string(n) + ") Label showpage\n";
  return text + "%%Trailer\n%%Pages: " + std::to_string(pages) + "\n%%EOF\n";
}

// A name/value pair of C strings, used to write parameter lists briefly.
struct Parameter {
  const char* name;
  const char* value;
};

// Builds the items in the given order. The list views built from them point into the vector, so
// the vector must outlive those views.
std::vector<ImagingParameter> Items(std::initializer_list<Parameter> list) {
  std::vector<ImagingParameter> items;
  for (const Parameter& p : list) items.push_back({p.name, p.value});
  return items;
}

TEST(ImpositionSettingsTest, NUpSettingsAreReadAndCheckedAsTheDriverSendsThem) {
  const auto layoutItems = Items({{"NUpOutlines", "1"},
                                  {"NUpSetting", "3"},
                                  {"Orientation", "2"},
                                  {"PageLayout", "0"},
                                  {"PaperHeightInches", "11.69"},
                                  {"PaperWidthInches", " 8.27"}});
  const auto placementItems = Items({{"DestXMargPoints", "0"}, {"DestYMargPoints", "36"}});
  // A list is a pointer and a count over the items; the parameters come as two lists, layout and
  // placement.
  const ImagingParameterList layout{layoutItems.data(), layoutItems.size()};
  const ImagingParameterList placement{placementItems.data(), placementItems.size()};
  std::string error;
  const auto settings = imaging::ReadNUpSettings(imaging::Parameters(&layout),
                                                 imaging::Parameters(&placement), error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(6, settings->pagesPerSheet);
  ASSERT_TRUE(settings->sheet);
  EXPECT_NEAR(8.27 * 72, settings->sheet->width, 1e-9);
  EXPECT_NEAR(11.69 * 72, settings->sheet->height, 1e-9);
  EXPECT_EQ(2, settings->orientation);
  EXPECT_TRUE(settings->outlines);
  EXPECT_EQ(0, settings->marginX);
  EXPECT_EQ(36, settings->marginY);
}

// The placement list is empty, so marginX and marginY fall back to 12, edge-to-edge printing and
// left-to-right order are on, and no new sheet size is set. " 1.50" reads as 1.5.
TEST(ImpositionSettingsTest, BookletDefaultsStandForValuesTheDriverLeavesOut) {
  const auto layoutItems = Items({{"CreepValue", " 1.50"},
                                  {"GutterValue", "18"},
                                  {"NUpOutlines", "0"},
                                  {"Orientation", "0"},
                                  {"PageLayout", "1"}});
  const ImagingParameterList layout{layoutItems.data(), layoutItems.size()};
  const ImagingParameterList placement{nullptr, 0};
  std::string error;
  auto settings = imaging::ReadBookletSettings(imaging::Parameters(&layout),
                                               imaging::Parameters(&placement), error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(18, settings->gutter);
  EXPECT_EQ(1.5, settings->creep);
  EXPECT_EQ(12, settings->marginX);
  EXPECT_EQ(12, settings->marginY);
  EXPECT_TRUE(settings->edgeToEdge);
  EXPECT_TRUE(settings->leftToRight);
  EXPECT_FALSE(settings->newSheet);

  // BookletPageOrder 0 turns off left-to-right order, EdgeToEdgePrinting 0 turns off edge-to-edge
  // printing, and the FitToNewPaperSize pair sets the sheet to 842x1191 points.
  const auto placementItems = Items({{"BookletPageOrder", "0"},
                                     {"EdgeToEdgePrinting", "0"},
                                     {"FitToNewPaperSizeX", "842"},
                                     {"FitToNewPaperSizeY", "1191"}});
  const ImagingParameterList given{placementItems.data(), placementItems.size()};
  settings = imaging::ReadBookletSettings(imaging::Parameters(&layout), imaging::Parameters(&given),
                                          error);
  ASSERT_TRUE(settings) << error;
  EXPECT_FALSE(settings->leftToRight);
  EXPECT_FALSE(settings->edgeToEdge);
  ASSERT_TRUE(settings->newSheet);
  EXPECT_EQ(842, settings->newSheet->width);
  EXPECT_EQ(1191, settings->newSheet->height);
}

TEST(ImpositionSettingsTest, ValuesOutOfRangeAreRefusedWithOneLine) {
  struct Case {
    bool booklet;
    Parameter layout;
    Parameter placement;
    std::string error;
  };
  // Each case gives one layout and one placement parameter and expects the exact error line. A
  // case can fail for a value out of range, a missing NUpSetting, a booklet PageLayout other than
  // 1, or only one of the FitToNewPaperSize pair.
  const Case cases[] = {
      {false,
       {"NUpSetting", "7"},
       {"DestXMargPoints", "12"},
       "NUpSetting \"7\" is not a whole number from 0 to 6"},
      {false,
       {"Orientation", "0"},
       {"DestXMargPoints", "12"},
       "N-up needs the NUpSetting parameter"},
      {false,
       {"NUpSetting", "2"},
       {"DestYMargPoints", "-1"},
       "DestYMargPoints \"-1\" is not a whole number from 0 to 720"},
      {false,
       {"PaperWidthInches", "wide"},
       {"DestXMargPoints", "12"},
       "PaperWidthInches \"wide\" is not a number from 0.1 to 200"},
      {true,
       {"CreepValue", "80.00"},
       {"DestXMargPoints", "12"},
       "CreepValue \"80.00\" is not a number from 0 to 72"},
      {true,
       {"PageLayout", "0"},
       {"DestXMargPoints", "12"},
       "PageLayout \"0\" is not a whole number from 1 to 1"},
      {true,
       {"PageLayout", "1"},
       {"BookletPageOrder", "2"},
       "BookletPageOrder \"2\" is not a whole number from 0 to 1"},
      {true,
       {"PageLayout", "1"},
       {"FitToNewPaperSizeX", "842"},
       "FitToNewPaperSizeX and FitToNewPaperSizeY go together: both or neither"},
  };
  for (const Case& c : cases) {
    const ImagingParameter layoutItem{c.layout.name, c.layout.value};
    const ImagingParameter placementItem{c.placement.name, c.placement.value};
    const ImagingParameterList layout{&layoutItem, 1}, placement{&placementItem, 1};
    std::string error;
    // Both readers take the same two lists; has_value turns the optional result into a success
    // flag.
    const bool read = c.booklet
                          ? imaging::ReadBookletSettings(imaging::Parameters(&layout),
                                                         imaging::Parameters(&placement), error)
                                .has_value()
                          : imaging::ReadNUpSettings(imaging::Parameters(&layout),
                                                     imaging::Parameters(&placement), error)
                                .has_value();
    EXPECT_FALSE(read) << c.error;
    EXPECT_EQ(c.error, error);
  }
}

TEST_F(ImposedFileTest, NUpWritesOneDscPagePerSheetAndEveryPageOnce) {
  WriteInput(Document(10));
  imaging::NUpSettings settings;
  settings.pagesPerSheet = 4;
  // An empty string returned means the imposition succeeded.
  ASSERT_EQ("", imaging::ImposeNUp(settings, Path("in.ps"), Path("out.ps")));
  const std::string out = ReadAll(Path("out.ps"));
  // 10 pages at 4 per sheet need 3 sheets, so there are 3 DSC pages.
  EXPECT_EQ(3u, Count(out, "\n%%Page: "));
  // The one %%Pages left is the new header's 3; the input's header and trailer counts of 10 are
  // dropped.
  EXPECT_EQ(1u, Count(out, "%%Pages: ")) << "the document's own counts are left out";
  EXPECT_NE(std::string::npos,
            out.find("%!PS-Adobe-3.0\n%%Pages: 3\n%%BoundingBox: 0 0 612 792\n"));
  // Each input page is wrapped in BeginPage and EndPage once, and each sheet is closed once by
  // EndSheet.
  EXPECT_EQ(10u, Count(out, " TessalyImposition /BeginPage get exec\n"));
  EXPECT_EQ(10u, Count(out, "TessalyImposition /EndPage get exec\n"));
  EXPECT_EQ(3u, Count(out, "TessalyImposition /EndSheet get exec\n"));
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(1u, Count(out, "(Page " + std::to_string(n) + ") Label showpage\n")) << n;
  // The procedures come before the document's prolog, so that its bound procedures see them.
  EXPECT_LT(out.find("%%BeginResource: procset TessalyImposition"), out.find("%%BeginProlog"));
  EXPECT_GT(out.find("%%BeginResource: procset TessalyImposition"), out.find("%%EndComments"));
  EXPECT_NE(std::string::npos, out.find("%%Title: sample\n"));
  // 16 is the length of "%%Trailer\n%%EOF\n", so the output ends with the new trailer.
  EXPECT_EQ(out.size() - 16, out.find("%%Trailer\n%%EOF\n"));
}

TEST_F(ImposedFileTest, BookletSidesHoldTheirPagesInSaddleStitchOrder) {
  WriteInput(Document(6));
  imaging::BookletSettings settings;
  ASSERT_EQ("", imaging::ImposeBooklet(settings, Path("in.ps"), Path("out.ps")));
  const std::string out = ReadAll(Path("out.ps"));
  // 6 pages are padded to 8, which makes 4 sides.
  EXPECT_NE(std::string::npos, out.find("%%Pages: 4\n"));
  // 8,1 / 2,7 / 6,3 / 4,5 with pages 7 and 8 blank.
  const std::vector<std::string> order = {"1", "2", "6", "3", "4", "5"};
  // Each search starts at the previous match, so the pages must appear in exactly this order.
  std::size_t at = 0;
  for (const std::string& n : order) {
    at = out.find("(Page " + n + ") Label", at);
    ASSERT_NE(std::string::npos, at) << "page " << n << " out of order";
  }
  // The duplex and tumble request appears once, not once per sheet.
  EXPECT_EQ(1u, Count(out, "/Duplex true /Tumble true"));
}

TEST_F(ImposedFileTest, ADocumentWithoutPagesFailsAndLeavesNoOutput) {
  WriteInput("%!PS-Adobe-3.0\n72 72 moveto (text) show showpage\n");
  imaging::NUpSettings nUp;
  EXPECT_EQ("The document has no %%Page comments, so its pages cannot be imposed",
            imaging::ImposeNUp(nUp, Path("in.ps"), Path("out.ps")));
  // access fails, showing that no output file was created.
  EXPECT_NE(0, access(Path("out.ps").c_str(), F_OK));
  imaging::BookletSettings booklet;
  EXPECT_EQ("The document has no %%Page comments, so its pages cannot be imposed",
            imaging::ImposeBooklet(booklet, Path("in.ps"), Path("out.ps")));
  EXPECT_NE(0, access(Path("out.ps").c_str(), F_OK));
}

TEST_F(ImposedFileTest, MarginsThatLeaveNoRoomFail) {
  WriteInput(Document(2));
  imaging::NUpSettings settings;
  settings.pagesPerSheet = 2;
  settings.sheet = imaging::PageSize{612, 792};
  // A 400-point margin on each side is more than half of the 612-point width, so no room is left
  // for pages.
  settings.marginX = 400;
  EXPECT_EQ("The margins leave no room for pages on a sheet of 612x792 points",
            imaging::ImposeNUp(settings, Path("in.ps"), Path("out.ps")));
  EXPECT_NE(0, access(Path("out.ps").c_str(), F_OK));
}

}  // namespace
