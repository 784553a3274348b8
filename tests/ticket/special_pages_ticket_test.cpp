// Covers, inserts, exception pages and transparency separators in the ticket: the attribute
// trees, the shared media collection, and the failures that end a callback.
#include <memory>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/api/media_lookup.h"
#include "tests/specialpages/special_pages_fixture.h"
#include "tests/support/description_edits.h"

namespace {

using special_testing::SpecialPagesTest;
using testing_support::LogEntry;
using ticket_testing::FailingBuilder;
using ticket_testing::Outline;
using ticket_testing::SetInt;

// Fixture for the callbacks that write covers, inserts, exception pages and transparency
// separators as ticket attributes.
class SpecialPagesTicketTest : public SpecialPagesTest {
 protected:
  void SetUp() override {
    SpecialPagesTest::SetUp();
    // Installs a new media lookup in the plugin state. The state takes ownership, and the
    // callbacks use it to turn a size name such as iso-a4 into its dimensions.
    plugin::State().mediaLookup.reset(createAbstractMediaLookup());
  }

  // What `callback` adds, as an outline.
  std::string Written(TicketCallback callback) {
    // An empty name refuses no attribute, so the whole result is written. The callback's first and
    // third arguments are null.
    FailingBuilder builder("");
    callback(nullptr, &builder, nullptr);
    // The outline writes collections as name{ ... } and plain values as name=value.
    return Outline(builder.writer().Text("", ""));
  }
};

// CoverOptions 1 writes only the front cover, 2 only the back, and 4 both with their own settings.
// The front gets iso-a4 and, through the lookup, 21000 by 29700. The back writes only the settings
// it changed, here its colour.
TEST_F(SpecialPagesTicketTest, CoversFollowTheCoverOptionAndTheFold) {
  Set("CFPrinting", "CoverPrintFront");
  Set("CFSize", "iso-a4");
  Set("CBPrinting", "CoverPrintBoth");
  Set("CBColor", "blue");
  const std::string front =
      "cover-front{ cover-type=print-front media-col{ media-size-name=iso-a4 media-size{ "
      "x-dimension=21000 y-dimension=29700 } } }";
  const std::string back = "cover-back{ cover-type=print-both media-col{ media-color=blue } }";
  struct Case {
    int covers;
    int booklet;
    std::string outline;
  };
  const Case cases[] = {
      {0, 0, ""},
      {1, 0, front},
      {2, 0, back},
      {4, 0, front + " " + back},
      {4, 1, front + " " + back},
  };
  for (const Case& c : cases) {
    SetInt("CoverOptions", c.covers);
    SetInt("BookletFinishing", c.booklet);
    EXPECT_EQ(c.outline, Written(CoversPTKTCallback)) << c.covers << " " << c.booklet;
  }
  // Alike covers: the back follows the front, and a fold leaves the front cover alone.
  SetInt("BookletFinishing", 0);
  // With alike covers the back copies the front completely, so the back's own printing and colour
  // settings are not written.
  Set("CoverOptions", "CoversBothAlike");
  EXPECT_EQ(front +
                " cover-back{ cover-type=print-front media-col{ media-size-name=iso-a4 "
                "media-size{ x-dimension=21000 y-dimension=29700 } } }",
            Written(CoversPTKTCallback));
  // With alike covers, each of the three fold settings drops the back cover. Each one is reset
  // after its check, so only one is active at a time.
  for (const char* fold : {"BookletFinishing", "PageLayout", "Folding"}) {
    SetInt(fold, 1);
    EXPECT_EQ(front, Written(CoversPTKTCallback)) << fold;
    SetInt(fold, 0);
  }
  EXPECT_TRUE(Log().empty());
}

// A tab stock adds the media-order-count. With alike covers the back takes the front's 6 and
// ignores its own 2.
TEST_F(SpecialPagesTicketTest, TabStocksCarryTheirOrderCountAndTheInserterNoPaper) {
  Set("CoverOptions", "CoversBothAlike");
  Set("CFNumberInSequence", "6");
  Set("CFType", "pre-cut-tab");
  SetInt("CBNumberInSequence", 2);
  // Alike covers: the back's order count is the front's.
  EXPECT_EQ(
      "cover-front{ cover-type=print-none media-col{ media-type=pre-cut-tab media-order-count=6 } "
      "} cover-back{ cover-type=print-none media-col{ media-type=pre-cut-tab "
      "media-order-count=6 } }",
      Written(CoversPTKTCallback));
  Set("CFType", "stationery-coated");
  // Any type other than a tab stock writes no order count.
  EXPECT_EQ(std::string::npos, Written(CoversPTKTCallback).find("media-order-count"));

  Set("CoverOptions", "CoversFront");
  Set("CFSize", "iso-a3");
  // The post-fuser inserter replaces the whole media-col with media=post-fuser-inserter, so the
  // iso-a3 size does not appear.
  Set("CFPPI", "PostFuserInserter");
  EXPECT_EQ("cover-front{ cover-type=print-none media=post-fuser-inserter }",
            Written(CoversPTKTCallback));
}

// Inserts and exceptions are added to one list in mixed order. Each callback picks out its own
// kind and keeps the list order. "Before first page" becomes insert-after-page-number=0.
TEST_F(SpecialPagesTicketTest, InsertsAndExceptionsAreWrittenInListOrder) {
  Press("Add Inserts TBItem");
  Set("AddInsertOptions", "InsertBeforeFirstPage");
  Set("InsertQuantity", "2");
  Press("SPAddInsertsOkButton");
  Press("Add Exceptions TBItem");
  Set("ExceptionPageRanges", "3-5");
  Set("ExceptionDuplex", "ExceptionOneSided");
  Set("ExceptionColor", "pink");
  Press("SPAddExceptionOkButton");
  Press("Add Inserts TBItem");
  Set("InsertedPages", "5");
  Set("InsertType", "pre-cut-tab-cardstock");
  Set("InsertNumberInSequence", "4");
  Press("SPAddInsertsOkButton");
  AddExceptions("9");
  AddInserts("12");
  Press("Add Inserts TBItem");
  Set("InsertedPages", "13");
  Set("InsertPPI", "PostFuserInserter");
  Press("SPAddInsertsOkButton");
  // Drains the entries logged while the list was being built, so the final check sees only what
  // the callbacks logged.
  Log();
  EXPECT_EQ(
      "insert-sheet{ value{ insert-after-page-number=0 insert-count=2 } value{ "
      "insert-after-page-number=5 insert-count=1 media-col{ media-type=pre-cut-tab-cardstock "
      "media-order-count=4 } } value{ insert-after-page-number=12 insert-count=1 } value{ "
      "insert-after-page-number=13 insert-count=1 media=post-fuser-inserter } }",
      Written(InsertsPTKTCallback));
  // Each exception always names input document 1 to 1 and its page range. After that it lists only
  // the settings the exception changed.
  const std::string pages35 =
      "value{ input-documents{ value{ lower-bound=1 upper-bound=1 } } pages{ value{ "
      "lower-bound=3 upper-bound=5 } } sides=one-sided media-col{ media-color=pink } }";
  const std::string pages9 =
      "value{ input-documents{ value{ lower-bound=1 upper-bound=1 } } pages{ value{ "
      "lower-bound=9 upper-bound=9 } } }";
  EXPECT_EQ("page-overrides{ " + pages35 + " " + pages9 + " }", Written(ExceptionsPTKTCallback));

  // The exception image shift is the job-wide one, side 2 only for a two-sided job.
  SetInt("ExcepImageShiftOptions", 1);
  SetInt("ExcepSide1XDim", 1269);
  SetInt("ExcepSide1YDim", -253);
  SetInt("ExcepSide2XDim", 7);
  SetInt("ExcepSide2YDim", 8);
  EXPECT_NE(std::string::npos,
            Written(ExceptionsPTKTCallback)
                .find("sides=one-sided x-side1-image-shift=1269 y-side1-image-shift=-253 "
                      "media-col"));
  SetInt("Duplex", 1);
  EXPECT_NE(std::string::npos,
            Written(ExceptionsPTKTCallback)
                .find("y-side1-image-shift=-253 x-side2-image-shift=7 y-side2-image-shift=8 "
                      "media-col"));
  EXPECT_TRUE(Log().empty());
}

// The list's records decide: a counter that says otherwise writes neither more nor less.
TEST_F(SpecialPagesTicketTest, RecordsNotCountersDecideWhatIsWritten) {
  AddInserts("2");
  SetInt("NumInserts", 0);
  SetInt("NumExceptions", 3);
  EXPECT_EQ("insert-sheet{ value{ insert-after-page-number=2 insert-count=1 } }",
            Written(InsertsPTKTCallback));
  EXPECT_EQ("", Written(ExceptionsPTKTCallback));
}

TEST_F(SpecialPagesTicketTest, AnUnknownSizeWritesItsNameWithoutDimensions) {
  // CFSize is replaced by two options, and default 1 selects the one whose keyword the media
  // lookup cannot resolve.
  ticket_testing::LoadEditedDescription(
      {{"CFSize",
        "<feature name=\"CFSize\" type=\"list\" default=\"1\"><option Name=\"SizeJob\" "
        "OTIFCommand=\"\" DisplayText=\"Use Job Setting\"/><option Name=\"SizeOdd\" "
        "OTIFCommand=\"no-such-size\" DisplayText=\"Odd\"/></feature>"}});
  SetInt("CoverOptions", 1);
  EXPECT_EQ("cover-front{ cover-type=print-none media-col{ media-size-name=no-such-size } }",
            Written(CoversPTKTCallback));
  // The size name is still written; the missing dimensions only add a level-2 line under
  // ProductPlugin.
  EXPECT_EQ((std::vector<std::string>{LogEntry(
                2, "ProductPlugin",
                "CoversPTKTCallback() - Cannot find the dimensions of media size no-such-size")}),
            Log());
}

// Nothing is written until the paper type is transparency. Type 1 writes a blank sheet and tray 2
// becomes tray-2. Setting type 0 again removes the attribute.
TEST_F(SpecialPagesTicketTest, TransparencySeparatorsNeedTransparencies) {
  SetInt("TransSeparatorType", 1);
  SetInt("TransSeparatorTray", 2);
  EXPECT_EQ("", Written(TransSepPTKTCallback));
  Set("AdvPaperType", "AdvTypeTransparency");
  EXPECT_EQ(
      "interleaved-sheets-col{ interleaved-sheets-type=blank media-col{ input-tray=tray-2 "
      "tray-feed=stack } }",
      Written(TransSepPTKTCallback));
  SetInt("TransSeparatorType", 0);
  EXPECT_EQ("", Written(TransSepPTKTCallback));
}

// A refused attribute ends its callback with its message; what was written stays.
TEST_F(SpecialPagesTicketTest, AFailureEndsTheCallbackWithItsMessage) {
  Set("CFSize", "iso-a4");
  Set("CFType", "pre-cut-tab");
  Set("CFColor", "red");
  Set("CoverOptions", "CoversBothOwn");
  AddExceptions("2-3");
  Set("AdvPaperType", "AdvTypeTransparency");
  SetInt("TransSeparatorType", 2);
  struct Case {
    TicketCallback callback;
    const char* refused;
    const char* log;
    std::string outline;
  };
  const std::string front = "cover-front{ cover-type=print-none media-col{ ";
  const Case cases[] = {
      {CoversPTKTCallback, "cover-front",
       "CoversPTKTCallback() - Cannot create cover-front command", ""},
      {CoversPTKTCallback, "media-col", "CoversPTKTCallback() - Cannot create media-col command",
       "cover-front{ cover-type=print-none }"},
      {CoversPTKTCallback, "media-size-name",
       "CoverPTKTCallback() - Cannot create media-size-name command", front + "} }"},
      {CoversPTKTCallback, "y-dimension", "CoverPTKTCallback() - Cannot create y-dimension command",
       front + "media-size-name=iso-a4 media-size{ x-dimension=21000 } } }"},
      {CoversPTKTCallback, "media-order-count",
       "CoversPTKTCallback() - TessalyM2200 - Cannot create media-order-count command",
       front + "media-size-name=iso-a4 media-size{ x-dimension=21000 y-dimension=29700 } "
               "media-type=pre-cut-tab } }"},
      {CoversPTKTCallback, "cover-back", "CoversPTKTCallback() - Cannot create cover-back command",
       front + "media-size-name=iso-a4 media-size{ x-dimension=21000 y-dimension=29700 } "
               "media-type=pre-cut-tab media-order-count=3 media-color=red } }"},
      {ExceptionsPTKTCallback, "pages", "ExceptionsPTKTCallback() - Cannot create pages command",
       "page-overrides{ value{ input-documents{ value{ lower-bound=1 upper-bound=1 } } } }"},
      {ExceptionsPTKTCallback, "lower-bound",
       "ExceptionsPTKTCallback() - Cannot create input-document lower-bound command",
       "page-overrides{ value{ input-documents{ value{ } } } }"},
      {TransSepPTKTCallback, "tray-feed",
       "TransSepPTKTCallback() - OrmelCannot create tray-feed command",
       "interleaved-sheets-col{ interleaved-sheets-type=printed media-col{ "
       "input-tray=automatic } }"},
  };
  // Clears the entries logged by the setup before the cases are checked.
  Log();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    FailingBuilder builder(c.refused);
    c.callback(nullptr, &builder, nullptr);
    // Confirms that the callback really tried to add the named attribute, so the case tests what
    // it means to.
    ASSERT_TRUE(builder.refused());
    EXPECT_EQ(c.outline, Outline(builder.writer().Text("", "")));
    EXPECT_EQ((std::vector<std::string>{LogEntry(2, "ProductPlugin", c.log)}), Log());
  }
}

TEST_F(SpecialPagesTicketTest, AMissingListIsLoggedUnderTheDriverFeatureCategory) {
  // An empty replacement removes the list's data group. The insert callback then writes nothing
  // and logs under the driver-feature category, not ProductPlugin.
  ticket_testing::LoadEditedDescription({{"SpecialPagesListBoxDataGroup", ""}});
  EXPECT_EQ("", Written(InsertsPTKTCallback));
  EXPECT_EQ(
      (std::vector<std::string>{LogEntry(
          2, "ProductPluginDriverFeature",
          "InsertsPTKTCallback() - Couldn't attach to SpecialPagesListBoxDataGroup feature")}),
      Log());
}

}  // namespace
