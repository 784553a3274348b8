// The ticket loader: tickets written by hand, parsed by the host and walked by the plug-in, and
// the features and lists they leave behind.
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "dialogs/trim.h"
#include "host/api/media_lookup.h"
#include "host/api/ticket_parser.h"
#include "tests/specialpages/special_pages_fixture.h"
#include "ticket/passcode.h"

namespace {

using special_testing::SpecialPagesTest;
using testing_support::LogEntry;
using testing_support::WriteFile;

// A ticket whose job attributes are `job`, one attribute element a line.
std::string Ticket(const std::string& job) {
  // Wraps the job attributes with an XML declaration, the otif root and an empty
  // operation-attributes block.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<otif version=\"2.07\">\n"
         "<operation-attributes>\n</operation-attributes>\n<job-attributes>\n" +
         job + "</job-attributes>\n</otif>\n";
}

// Always keyword syntax. The same form also serves for numbers and for the members of sets and
// collections.
std::string Value(const std::string& name, const std::string& value) {
  return "<attribute name=\"" + name + "\" syntax=\"keyword\">" + value + "</attribute>\n";
}

// A 1setOf whose members are each named "value".
std::string SetOf(const std::string& name, const std::vector<std::string>& values) {
  std::string out = "<attribute name=\"" + name + "\" syntax=\"1setOf\">\n";
  for (const std::string& value : values) out += Value("value", value);
  return out + "</attribute>\n";
}

// Wraps already-built member elements in a collection.
std::string Collection(const std::string& name, const std::string& members) {
  return "<attribute name=\"" + name + "\" syntax=\"collection\">\n" + members + "</attribute>\n";
}

class TicketLoaderTest : public SpecialPagesTest {
 protected:
  void SetUp() override {
    SpecialPagesTest::SetUp();
    plugin::State().mediaLookup.reset(createAbstractMediaLookup());
  }

  // Parses `job` as a ticket and runs the loader; its result.
  int Load(const std::string& job, bool includeInstallable = true) {
    const std::string path = temp_.File("ticket.xml");
    WriteFile(path, Ticket(job));
    EXPECT_TRUE(ParseJobTicket(path));
    return PTKTJobTicketLoader(nullptr, includeInstallable);
  }
};

TEST_F(TicketLoaderTest, FinishingValuesApplyInTicketOrder) {
  struct Case {
    std::vector<std::string> values;
    std::vector<std::pair<const char*, int>> expected;
  };
  // The same pair in opposite order gives different results, so each value is applied in turn and
  // a later value can undo an earlier one. From these cases, position 93 gives a punch value of 1
  // and 95 gives 3, so a position is 92 less than its value. A value no rule knows, such as 4711,
  // is skipped.
  const Case cases[] = {
      {{"20", "3"}, {{"SingleStaple", 0}, {"DualStaple", 0}, {"Folding", 0}}},
      {{"3", "20"}, {{"SingleStaple", 1}, {"DualStaple", 0}}},
      {{"90", "95"}, {{"TwoHolePunch", 3}, {"SingleStaple", 0}}},
      // 95 is the punch's position, not a value of its own; 20 after it still applies.
      {{"90", "95", "20"}, {{"TwoHolePunch", 3}, {"SingleStaple", 1}}},
      {{"20", "1000"}, {{"SingleStaple", 0}, {"Folding", 2}, {"BookletFinishing", 0}}},
      {{"31", "92", "93"}, {{"DualStaple", 3}, {"FourHolePunch", 1}}},
      // A punch at the end has no position: nothing is punched.
      {{"91"}, {{"ThreeHolePunch", 0}}},
      // A position outside 93 to 96 sets nothing.
      {{"91", "97"}, {{"ThreeHolePunch", 0}}},
      {{"256", "1011"}, {{"CoilPunch", 2}, {"Folding", 6}}},
      {{"110"}, {{"BookletFinishing", 2}}},
      {{"4711", "28"}, {{"DualStaple", 1}}},
  };
  for (const Case& c : cases) {
    // Every case starts from the defaults, so nothing carries over from the case before.
    SetFeaturesToDefaults();
    ASSERT_EQ(0, Load(SetOf("finishings", c.values)));
    std::string text;
    // Builds text only for the failure messages.
    for (const std::string& value : c.values) text += value + " ";
    for (const auto& [feature, value] : c.expected)
      EXPECT_EQ(value, IntValue(feature)) << "finishings " << text << feature;
  }
}

// The same finishing value sets Folding when PageLayout is 0 and BookletFinishing when it is 1.
TEST_F(TicketLoaderTest, TheBookletOrFoldValueFollowsThePageLayout) {
  for (int layout : {0, 1}) {
    SetFeaturesToDefaults();
    ASSERT_TRUE(SetFeatureIntValue("PageLayout", "CurrentIntValue", layout));
    ASSERT_EQ(0, Load(SetOf("finishings", {"111"})));
    EXPECT_EQ(layout == 0 ? 1 : 0, IntValue("Folding")) << layout;
    EXPECT_EQ(layout == 1 ? 1 : 0, IntValue("BookletFinishing")) << layout;
  }
}

TEST_F(TicketLoaderTest, HoldTimesBecomeTheTwelveHourClock) {
  struct Case {
    const char* stamp;
    int hour, minute, pm;
  };
  // 00:30 becomes 12:30 am and 13:05 becomes 1:05 pm. Noon is pm and 11:59 is am. The +0100 offset
  // does not move the hour, so the clock digits are taken as written.
  const Case cases[] = {{"2026-12-13T00:30:00+0000", 12, 30, 0},
                        {"2026-12-13T13:05:00+0100", 1, 5, 1},
                        {"2026-12-13T12:00:00", 12, 0, 1},
                        {"2026-12-13T11:59:00", 11, 59, 0}};
  for (const Case& c : cases) {
    SetFeaturesToDefaults();
    ASSERT_EQ(0, Load(Value("job-hold-until-time", c.stamp)));
    EXPECT_EQ(2, IntValue("JobType")) << c.stamp;
    EXPECT_EQ(c.hour, IntValue("DelayHr")) << c.stamp;
    EXPECT_EQ(c.minute, IntValue("DelayMin")) << c.stamp;
    EXPECT_EQ(c.pm, IntValue("PrintAmpm")) << c.stamp;
  }
}

TEST_F(TicketLoaderTest, ABadTimeStampKeepsTheDelayAndIsLogged) {
  // Drains earlier entries. The error is then searched for among all new entries, because the load
  // may log others too.
  Log();
  ASSERT_EQ(0, Load(Value("job-hold-until-time", "soon")));
  EXPECT_EQ(2, IntValue("JobType"));
  // 12 is the value the delay hour had before the load, which shows the bad stamp changed nothing.
  EXPECT_EQ(12, IntValue("DelayHr"));
  const std::vector<std::string> log = Log();
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                 LogEntry(2, "ProductPlugin",
                                          "PopulateHourMinFromTimeStamp() - Error processing "
                                          "time stamp")));
}

// The job's paper: by dimensions alone, by a keyword the size list has not, by the custom size.
TEST_F(TicketLoaderTest, ThePaperSizeComesFromItsNameOrItsDimensions) {
  struct Case {
    const char* name;  // media-size-name, or empty for none
    int x, y;
    const char* option;
    int width, height;
  };
  // Without a name, the dimensions alone pick a listed size. An unknown name or "custom" selects
  // the custom size with exactly the given dimensions.
  const Case cases[] = {
      {"", 21000, 29700, "AdvSizeA4", 21000, 29700},
      {"", 27940, 43180, "AdvSizeTabloid", 27940, 43180},
      // A name no option has, with dimensions: the custom size of those dimensions.
      {"strange-size", 20000, 25000, "AdvSizeCustom", 20000, 25000},
      // The custom size keeps its own dimensions.
      {"custom", 12345, 23456, "AdvSizeCustom", 12345, 23456},
  };
  for (const Case& c : cases) {
    SetFeaturesToDefaults();
    std::string media;
    // The name element is left out when the case's name is empty.
    if (*c.name) media += Value("media-size-name", c.name);
    media += Collection("media-size", "<attribute name=\"x-dimension\" syntax=\"integer\">" +
                                          std::to_string(c.x) + "</attribute>\n" +
                                          "<attribute name=\"y-dimension\" syntax=\"integer\">" +
                                          std::to_string(c.y) + "</attribute>\n");
    ASSERT_EQ(0, Load(Collection("client-default-attributes-col", Collection("media-col", media))));
    std::string option;
    // Only requires that the property can be read; the value read is not used.
    ASSERT_TRUE(host::ReadProperty("AdvPaperSize", "CurrentIntValue", option));
    Feature* size = GetMasterFeatureList()->FindFeature("AdvPaperSize");
    EXPECT_EQ(size->OptionIndexByName(c.option), IntValue("AdvPaperSize")) << c.name << c.x;
    EXPECT_EQ(c.width, IntValue("MediaSizeXDim")) << c.name << c.x;
    EXPECT_EQ(c.height, IntValue("MediaSizeYDim")) << c.name << c.x;
  }
}

TEST_F(TicketLoaderTest, InputTraysAreReadByTheirNumber) {
  // tray-N gives N, bypass-tray gives 5, and automatic gives 0. The tray starts at 1, so every
  // expected value shows a change.
  const std::pair<const char*, int> cases[] = {
      {"tray-3", 3}, {"bypass-tray", 5}, {"automatic", 0}, {"tray-6", 6}};
  for (const auto& [keyword, tray] : cases) {
    SetFeaturesToDefaults();
    ASSERT_TRUE(SetFeatureIntValue("AdvPaperTray", "CurrentIntValue", 1));
    ASSERT_EQ(0, Load(Collection("client-default-attributes-col",
                                 Collection("media-col", Value("input-tray", keyword)))));
    EXPECT_EQ(tray, IntValue("AdvPaperTray")) << keyword;
  }
}

// 1234 hundredths of a millimetre is read as 12.34 mm and also turns on trimming at the outside
// edge.
TEST_F(TicketLoaderTest, BookletTrimWidthIsReadInMillimetres) {
  ASSERT_EQ(
      0, Load(Collection("finishings-col", Collection("booklet-making",
                                                      "<attribute name=\"booklet-trim-width\" "
                                                      "syntax=\"integer\">1234</attribute>\n"))));
  EXPECT_EQ(1, IntValue("TrimOutsideEdge"));
  float length = 0;
  ASSERT_TRUE(GetFeatureFloatValue("TrimLength", "CurrentFloatValue", length));
  EXPECT_FLOAT_EQ(12.34f, length);
  // The loaded length outlives the next default computation (stage 3 after a load), once.
  plugin::SetDefaultTrimLength();
  ASSERT_TRUE(GetFeatureFloatValue("TrimLength", "CurrentFloatValue", length));
  EXPECT_FLOAT_EQ(12.34f, length);
  plugin::SetDefaultTrimLength();
  ASSERT_TRUE(GetFeatureFloatValue("TrimLength", "CurrentFloatValue", length));
  EXPECT_NE(12.34f, length);
}

// Covers alike or not, and a front cover alone around a booklet.
TEST_F(TicketLoaderTest, CoverOptionsFollowTheCoversFound) {
  // Same paper on both covers gives 3 and different paper gives 4. A front alone gives 1, a back
  // alone 2, and no covers 0. A front alone with PageLayout 1 gives 3.
  const std::string blueFront =
      Collection("cover-front", Value("cover-type", "print-front") +
                                    Collection("media-col", Value("media-color", "blue")));
  const std::string blueBack =
      Collection("cover-back", Value("cover-type", "print-front") +
                                   Collection("media-col", Value("media-color", "blue")));
  const std::string buffBack =
      Collection("cover-back", Value("cover-type", "print-front") +
                                   Collection("media-col", Value("media-color", "buff")));
  struct Case {
    std::string covers;
    int layout;
    int expected;
  };
  const Case cases[] = {
      {blueFront + blueBack, 0, 3},
      {blueFront + buffBack, 0, 4},
      {blueFront, 0, 1},
      {buffBack, 0, 2},
      {"", 0, 0},
      {blueFront, 1, 3},
  };
  for (const Case& c : cases) {
    SetFeaturesToDefaults();
    ASSERT_TRUE(SetFeatureIntValue("PageLayout", "CurrentIntValue", c.layout));
    ASSERT_EQ(0, Load(c.covers));
    EXPECT_EQ(c.expected, IntValue("CoverOptions")) << c.covers << " layout " << c.layout;
  }
  // The front cover alone around a booklet: the back cover takes the front's paper.
  EXPECT_EQ(IntValue("CFColor"), IntValue("CBColor"));
  EXPECT_EQ(IntValue("CFPrinting"), IntValue("CBPrinting"));
}

// Inserts and exception pages rebuild the list; a record never takes a field from the record
// before it, and the list's earlier records go.
TEST_F(TicketLoaderTest, InsertsAndExceptionsRebuildTheList) {
  AddInserts("9");
  // The first insert has a count of 2 and a blue colour; the second has neither, so a copied field
  // would show in its record.
  const std::string inserts =
      "<attribute name=\"insert-sheet\" syntax=\"1setOf\">\n" +
      Collection("value", Value("insert-after-page-number", "0") + Value("insert-count", "2") +
                              Collection("media-col", Value("media-color", "blue"))) +
      Collection("value", Value("insert-after-page-number", "4") + Value("insert-count", "1")) +
      "</attribute>\n";
  auto range = [](const char* lower, const char* upper) {
    return "<attribute name=\"pages\" syntax=\"1setOf\">\n" +
           std::string("<attribute name=\"value\" syntax=\"rangeOfInteger\">\n") +
           Value("lower-bound", lower) + Value("upper-bound", upper) + "</attribute>\n" +
           "</attribute>\n";
  };
  const std::string exceptions =
      "<attribute name=\"page-overrides\" syntax=\"1setOf\">\n" +
      Collection("value", range("5", "5") + Value("sides", "one-sided")) +
      Collection("value", range("7", "9")) + "</attribute>\n";
  ASSERT_EQ(0, Load(inserts + exceptions));
  // The insert added before the load is gone. Insert-after-page 0 is listed as "before page 1".
  EXPECT_EQ((std::vector<std::string>{"Insert Before Page 1", "Insert 4", "Exception 5",
                                      "Exception 7-9"}),
            Records());
  EXPECT_EQ("2", RecordField(0, "SpecialPagesListBoxPaperColor"));
  // The second record keeps 0 and does not take the first record's 2.
  EXPECT_EQ("0", RecordField(1, "SpecialPagesListBoxPaperColor"));
  EXPECT_EQ("2", RecordField(0, "SpecialPagesListBoxInsertQuantity"));
  EXPECT_EQ("1", RecordField(2, "SpecialPagesListBoxExceptionDuplex"));
  EXPECT_EQ("0", RecordField(3, "SpecialPagesListBoxExceptionDuplex"));
  // The counters are set from the records loaded: two of each kind.
  EXPECT_EQ(2, IntValue("NumInserts"));
  EXPECT_EQ(2, IntValue("NumExceptions"));
}

TEST_F(TicketLoaderTest, AFaxTicketGivesExactlyItsRecipients) {
  // The dialing prefix info "9" is stripped from each destination, leaving "5551234" and "666". A
  // record's first field is the name followed by that number.
  const std::string recipient1 =
      Collection("value", Value("destination-uri", "9-5551234") + Value("recipient-name", "Ann") +
                              Value("recipient-organization", "Acme") +
                              SetOf("recipient-email-address", {"ann@example.org"}));
  const std::string recipient2 =
      Collection("value", Value("destination-uri", "9-666") + Value("recipient-name", "Bob"));
  const std::string fax =
      Collection("fax-out-col", Value("output-quality", "super-fine") +
                                    Value("job-hold-until-time", "2026-12-13T15:20:00") +
                                    Collection("sender-col", Value("sender-name", "Zed")) +
                                    "<attribute name=\"recipients-col\" syntax=\"1setOf\">\n" +
                                    recipient1 + recipient2 + "</attribute>\n");
  ASSERT_EQ(0, Load(fax + Value("tessaly-fax-dialing-prefix", "1") +
                    Value("tessaly-fax-dialing-prefix-info", "9")));
  EXPECT_EQ(5, IntValue("JobType"));
  host::GroupContents contents;
  ASSERT_TRUE(host::ReadGroup("FaxRecipientListBoxDataGroup", contents));
  // Exactly two records, so no leftover or empty record remains.
  ASSERT_EQ(2u, contents.records.size());
  const std::vector<std::string> expected1 = {
      "Ann5551234", "Individual", "Ann", "5551234", "Acme", "", "ann@example.org", "", ""};
  const std::vector<std::string> expected2 = {"Bob666", "Individual", "Bob", "666", "",
                                              "",       "",           "",    ""};
  EXPECT_EQ(expected1, contents.records[0]);
  EXPECT_EQ(expected2, contents.records[1]);
  // 15:20 in the hold time becomes a send time of 3:20 pm.
  EXPECT_EQ(2, IntValue("LanFax Resolution"));
  EXPECT_EQ(1, IntValue("LanFax Send Time"));
  EXPECT_EQ(3, IntValue("SendAtHr"));
  EXPECT_EQ(20, IntValue("SendAtMin"));
  EXPECT_EQ(1, IntValue("SendAtAmPm"));
  EXPECT_EQ("Zed", TextValue("Sender Fax Name"));
}

TEST_F(TicketLoaderTest, PasscodesComeBackDecodedAndAccountingCodesAsTheyAre) {
  // The passcode is stored scrambled in the ticket, as saving would write it.
  std::string secure = "0815";
  ScramblePasscode(secure);
  ASSERT_EQ(0, Load(Value("job-password", secure) +
                    Collection("client-default-attributes-col",
                               Value("job-accounting-user-passcode", "ffffffa1") +
                                   Value("job-accounting-user-id", "u7"))));
  EXPECT_EQ(1, IntValue("JobType"));
  // The decoded passcode fills both the passcode and its confirmation.
  EXPECT_EQ("0815", TextValue("PassCode"));
  EXPECT_EQ("0815", TextValue("ConfirmPass"));
  // The accounting passcode is kept as written, even though it is hex-like text.
  EXPECT_EQ("ffffffa1", TextValue("JBAUserPasscode"));
  EXPECT_EQ("u7", TextValue("JBAUserID"));
}

TEST(PasscodeTest, EveryDigitPasscodeDecodesToItself) {
  // Covers the empty string and twelve-digit passcodes.
  for (const char* passcode : {"", "0", "12", "4711", "000000000000", "987654321098"}) {
    std::string encoded = passcode;
    ScramblePasscode(encoded);
    std::string decoded = "unchanged";
    ASSERT_TRUE(UnscramblePasscode(encoded, decoded)) << passcode;
    EXPECT_EQ(passcode, decoded);
  }
  // A string that does not decode makes UnscramblePasscode return false and leaves the output
  // unchanged.
  for (const char* foreign : {"zz", "ffffff", "fffffff", "1234567890abcdef1234567890abcdef"}) {
    std::string decoded = "unchanged";
    EXPECT_FALSE(UnscramblePasscode(foreign, decoded)) << foreign;
    EXPECT_EQ("unchanged", decoded);
  }
}

// A feature whose own attribute is in the ticket takes it, and its handler does not run; a
// keyword no option has leaves the feature as it was.
TEST_F(TicketLoaderTest, TheGenericRuleComesBeforeTheHandler) {
  Feature* feature = GetMasterFeatureList()->FindFeature("JobOffset");
  // Points JobOffset at an attribute of the test's own name, so the generic rule applies to it.
  ASSERT_TRUE(feature->SetTextProperty("NonPTKTAttributeName", "test-job-offset"));
  ASSERT_EQ(0, Load(Value("test-job-offset", "offset-set") +
                    SetOf("job-offset", {"offset-set", "offset-subset"}) +
                    Value("tessaly-page-layout", "no-such-layout")));
  // The generic rule set the value from test-job-offset, and the job-offset handler did not run.
  EXPECT_EQ(1, IntValue("JobOffset"));
  // An unknown page-layout keyword leaves PageLayout at its default.
  EXPECT_EQ(0, IntValue("PageLayout"));
}

// The handlers read the seven installable options whatever the flag; the flag decides whether
// the generic rule reads the others.
TEST_F(TicketLoaderTest, InstallableOptionsAreReadWithOrWithoutTheGenericRule) {
  for (bool includeInstallable : {true, false}) {
    SetFeaturesToDefaults();
    ASSERT_EQ(0, Load(Value("installable-fax-out-actual", "installed") +
                          Value("installable-lower-trays-actual", "installed"),
                      includeInstallable));
    // The fax unit is read whatever the flag; the lower trays are read only when the flag is set.
    EXPECT_EQ(1, IntValue("InstOptLanFax")) << includeInstallable;
    EXPECT_EQ(includeInstallable ? 1 : 0, IntValue("InstOptLowerTrays")) << includeInstallable;
  }
}

TEST_F(TicketLoaderTest, TheFinishingProfileIsTheRecordInFocus) {
  // With that delivery unit installed, the finishing template is added to the profile group.
  ASSERT_EQ(0, Load(Value("installable-output-delivery-unit-actual", "pr-finisher-ftm") +
                    Collection("finishings-col", Value("finishing-template", "Brochure A"))));
  host::GroupContents contents;
  ASSERT_TRUE(host::ReadGroup("InstOptDFAProfileGroup", contents));
  ASSERT_EQ(1u, contents.records.size());
  EXPECT_EQ("Brochure A", contents.records[0][0]);
  // The record is in focus and the menu item is visible.
  EXPECT_EQ(0, IntValue("InstOptDFAProfileGroup", "RecordInFocus"));
  EXPECT_TRUE(BoolValue("DFAMenuItem", "Visibility"));
}

}  // namespace
