// The job as a whole in the ticket: paper, tray, sides, quality and accounting in
// "client-default-attributes-col", and the operation attributes.
#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/api/features.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::Edit;
using ticket_testing::FailingBuilder;
using ticket_testing::LoadEditedDescription;
using ticket_testing::Outline;
using ticket_testing::Section;
using ticket_testing::SetInt;
using ticket_testing::SetText;

// Fixture for ClientDefaultPTKTCallback. Its helpers set features through SetInt and SetText, and
// read back what one call of the callback wrote.
class ClientDefaultTicketTest : public PluginTest {
 protected:
  void TearDown() override {
    // accountingSystem lives in the plug-in's state rather than in the description. Tests that set
    // it directly get it back at 0, the value under which no accounting attribute is written,
    // before the base TearDown leaves the temporary folder.
    plugin::State().accountingSystem = 0;
    PluginTest::TearDown();
  }

  std::string Ticket() {
    host::TicketWriter writer;
    // The callback gets null first and third arguments and a real TicketWriter as its builder.
    // Text("", "") then returns everything the writer holds.
    ClientDefaultPTKTCallback(nullptr, &writer, nullptr);
    return writer.Text("", "");
  }

  // A4 from tray 3, coated, blue, long-edge duplex, high quality.
  void ChooseA4() {
    // Size 13 with 21000 by 29700, in the hundredths of a millimetre IPP uses, so 210 by 297 mm.
    // The tray stays at its default, which the first test shows as automatic, so type and colour
    // are written too.
    SetInt("AdvPaperSize", 13);
    SetInt("MediaSizeXDim", 21000);
    SetInt("MediaSizeYDim", 29700);
    SetInt("AdvPaperType", 3);
    SetInt("AdvPaperColor", 1);
    // Duplex 1 and PrintQuality 1 come out as two-sided-long-edge and high-quality in the expected
    // text below.
    SetInt("Duplex", 1);
    SetInt("PrintQuality", 1);
  }

  // Sets all five accounting texts. An empty one leaves its attribute out, as the accounting cases
  // below show.
  void SetAccounting(const char* user, const char* account, const char* bill,
                     const char* userPasscode, const char* billPasscode) {
    SetText("JBAUserID", user);
    SetText("JBAAccountID", account);
    SetText("JBABillID", bill);
    SetText("JBAUserPasscode", userPasscode);
    SetText("JBABillPasscode", billPasscode);
  }
};

TEST_F(ClientDefaultTicketTest, StandardSizeWithAutomaticTray) {
  // The accounting system stays 0, so the collection ends at the quality level, and the test also
  // requires an empty log.
  ChooseA4();
  EXPECT_EQ(R"(<attribute name="client-default-attributes-col" syntax="collection">
<attribute name="media-col" syntax="collection">
<attribute name="media-size" syntax="collection">
<attribute name="x-dimension" syntax="integer">21000</attribute>
<attribute name="y-dimension" syntax="integer">29700</attribute>
</attribute>
<attribute name="input-tray" syntax="keyword">automatic</attribute>
<attribute name="media-type" syntax="keyword">stationery-coated</attribute>
<attribute name="media-color" syntax="keyword">blue</attribute>
</attribute>
<attribute name="sides" syntax="keyword">two-sided-long-edge</attribute>
<attribute name="print-quality-level" syntax="keyword">high-quality</attribute>
</attribute>
)",
            Section(Ticket()));
  EXPECT_TRUE(Log().empty());
}

TEST_F(ClientDefaultTicketTest, CustomSizeIsNamedBeforeItsDimensions) {
  // Size 35 writes media-size-name=custom ahead of the media-size collection. Tray 5 writes
  // bypass-tray with tray-feed=stack, and, not being automatic, leaves out media-type and
  // media-color.
  SetInt("AdvPaperSize", 35);
  SetInt("MediaSizeXDim", 10000);
  SetInt("MediaSizeYDim", 15000);
  SetInt("AdvPaperTray", 5);
  EXPECT_EQ(R"(<attribute name="client-default-attributes-col" syntax="collection">
<attribute name="media-col" syntax="collection">
<attribute name="media-size-name" syntax="keyword">custom</attribute>
<attribute name="media-size" syntax="collection">
<attribute name="x-dimension" syntax="integer">10000</attribute>
<attribute name="y-dimension" syntax="integer">15000</attribute>
</attribute>
<attribute name="input-tray" syntax="keyword">bypass-tray</attribute>
<attribute name="tray-feed" syntax="keyword">stack</attribute>
</attribute>
<attribute name="sides" syntax="keyword">one-sided</attribute>
<attribute name="print-quality-level" syntax="keyword">standard</attribute>
</attribute>
)",
            Section(Ticket()));
}

// Type, order count and colour go with automatic selection only; the count with tab stocks only.
TEST_F(ClientDefaultTicketTest, TrayDecidesTheMediaAttributes) {
  // tail is the rest of media-col after media-size in Outline's form, where a collection reads
  // name{ ... } and a value reads name=value.
  struct Case {
    int tray;
    int type;
    const char* tail;  // media-col after media-size
  };
  // Tray 0 (automatic) writes media-type and media-color, and adds media-order-count only for
  // types 31 to 34. Trays 1 to 6 write only input-tray and tray-feed=stack, even with type 31, as
  // trays 1 and 5 show.
  const Case cases[] = {
      {0, 0, "input-tray=automatic media-type=stationery media-color=blue"},
      {0, 30, "input-tray=automatic media-type=stationery-coated-matte media-color=blue"},
      {0, 31, "input-tray=automatic media-type=tab-stock media-order-count=3 media-color=blue"},
      {0, 32, "input-tray=automatic media-type=pre-cut-tabs media-order-count=3 media-color=blue"},
      {0, 33, "input-tray=automatic media-type=full-cut-tabs media-order-count=3 media-color=blue"},
      {0, 34,
       "input-tray=automatic media-type=tab-stock-heavyweight media-order-count=3 "
       "media-color=blue"},
      {0, 35, "input-tray=automatic media-type=other media-color=blue"},
      {1, 31, "input-tray=tray-1 tray-feed=stack"},
      {2, 0, "input-tray=tray-2 tray-feed=stack"},
      {3, 0, "input-tray=tray-3 tray-feed=stack"},
      {4, 0, "input-tray=tray-4 tray-feed=stack"},
      {5, 31, "input-tray=bypass-tray tray-feed=stack"},
      {6, 0, "input-tray=tray-6 tray-feed=stack"},
  };
  // Set once for all cases: 3 is the media-order-count the tab stocks expect, and colour 1 is
  // blue.
  SetInt("NumberInSequence", 3);
  SetInt("AdvPaperColor", 1);
  // Each pass overwrites only tray and type; size stays at its default, 21590 by 27940.
  for (const Case& c : cases) {
    SetInt("AdvPaperTray", c.tray);
    SetInt("AdvPaperType", c.type);
    // For example, tray 0 with type 31 expects "... input-tray=automatic media-type=tab-stock
    // media-order-count=3 media-color=blue } sides=one-sided ...".
    EXPECT_EQ(
        "client-default-attributes-col{ media-col{ media-size{ x-dimension=21590 "
        "y-dimension=27940 } " +
            std::string(c.tail) + " } sides=one-sided print-quality-level=standard }",
        Outline(Ticket()))
        << "tray " << c.tray << ", type " << c.type;
  }
  // The whole table runs without a single log line.
  EXPECT_TRUE(Log().empty());
}

TEST_F(ClientDefaultTicketTest, AccountingIdentifiersOnlyWhileAccountingIsOn) {
  // Everything before the accounting attributes, with the default white colour and automatic tray.
  const std::string head =
      "client-default-attributes-col{ media-col{ media-size{ x-dimension=21590 y-dimension=27940 "
      "} input-tray=automatic media-type=stationery media-color=white } sides=one-sided "
      "print-quality-level=standard";
  // system goes straight into the plug-in state. accounting is the text expected after
  // print-quality-level, each attribute led by a space.
  struct Case {
    int system;
    const char *user, *account, *bill, *userPasscode, *billPasscode;
    const char* accounting;  // what follows the quality
  };
  // With system 0 nothing is written, even though every text is set. With a nonzero system, in
  // these cases, each non-empty text gives its attribute in one fixed order: user id, account id,
  // billing id, user passcode, billing passcode. Each passcode is followed by its encryption
  // keyword, and passcodes pass through exactly as given.
  const Case cases[] = {
      {0, "u1", "a1", "b1", "6b", "63", ""},
      {1, "", "", "", "", "", ""},
      {1, "u1", "", "", "", "", " job-accounting-user-id=u1"},
      {2, "u1", "a1", "", "", "", " job-accounting-user-id=u1 job-account-id=a1"},
      {4, "", "", "b1", "", "63",
       " job-billing-id=b1 job-billing-passcode=63 job-billing-passcode-encryption=ormel-simple-1"},
      {1, "", "", "", "6beffffffa5", "",
       " job-accounting-user-passcode=6beffffffa5 "
       "job-accounting-user-passcode-encryption=ormel-simple-1"},
      {3, "u1", "a1", "b1", "6b", "63",
       " job-accounting-user-id=u1 job-account-id=a1 job-billing-id=b1 "
       "job-accounting-user-passcode=6b job-accounting-user-passcode-encryption=ormel-simple-1 "
       "job-billing-passcode=63 job-billing-passcode-encryption=ormel-simple-1"},
  };
  for (const Case& c : cases) {
    plugin::State().accountingSystem = c.system;
    SetAccounting(c.user, c.account, c.bill, c.userPasscode, c.billPasscode);
    // For example, system 2 with "u1" and "a1" expects head + " job-accounting-user-id=u1
    // job-account-id=a1 }".
    EXPECT_EQ(head + c.accounting + " }", Outline(Ticket())) << "system " << c.system;
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(ClientDefaultTicketTest, AccountingAttributesHaveTheirSyntaxes) {
  plugin::State().accountingSystem = 1;
  SetAccounting("u1", "a1", "b1", "6b", "63");
  const std::string section = Section(Ticket());
  // The searched text ends with the closing tag of the outer collection. So the accounting
  // attributes must be its last members, right after the quality level, with name syntax for
  // identifiers, octetString for passcodes and keyword for the encryption.
  EXPECT_NE(
      std::string::npos,
      section.find(R"(<attribute name="print-quality-level" syntax="keyword">standard</attribute>
<attribute name="job-accounting-user-id" syntax="name">u1</attribute>
<attribute name="job-account-id" syntax="name">a1</attribute>
<attribute name="job-billing-id" syntax="name">b1</attribute>
<attribute name="job-accounting-user-passcode" syntax="octetString">6b</attribute>
<attribute name="job-accounting-user-passcode-encryption" syntax="keyword">ormel-simple-1</attribute>
<attribute name="job-billing-passcode" syntax="octetString">63</attribute>
<attribute name="job-billing-passcode-encryption" syntax="keyword">ormel-simple-1</attribute>
</attribute>
)")) << section;
}

// What stays and what is logged when the host refuses one attribute. Custom size, automatic
// tray with a tab stock and every accounting text set, so that every attribute is attempted.
TEST_F(ClientDefaultTicketTest, ARefusedAttributeEndsTheCallbackExceptForEncryptionKeywords) {
  // Custom size brings media-size-name. Tab stock 31 with NumberInSequence 2 brings
  // media-order-count. Accounting on with all five texts means every attribute of the callback is
  // tried.
  SetInt("AdvPaperSize", 35);
  SetInt("MediaSizeXDim", 10000);
  SetInt("MediaSizeYDim", 15000);
  SetInt("AdvPaperType", 31);
  SetInt("NumberInSequence", 2);
  plugin::State().accountingSystem = 1;
  SetAccounting("u1", "a1", "b1", "6b", "63");

  // The expected outlines are built as growing prefixes; each case then closes whatever
  // collections are still open.
  const std::string root = "client-default-attributes-col{ ";
  const std::string media = root + "media-col{ media-size-name=custom ";
  const std::string sized = media + "media-size{ x-dimension=10000 y-dimension=15000 } ";
  const std::string automatic = sized + "input-tray=automatic ";
  const std::string mediaDone =
      automatic + "media-type=tab-stock media-order-count=2 media-color=white } ";
  const std::string sides = mediaDone + "sides=one-sided print-quality-level=standard ";
  // tray varies per case because tray-feed is written only for a numbered tray, here tray 3.
  struct Case {
    int tray;
    const char* refused;
    const char* log;  // null: a level-2 line of the callback whose wording is free
    std::string outline;
  };
  // Refusing an attribute drops it and every later one. Refusing media-size, for example, leaves
  // "client-default-attributes-col{ media-col{ media-size-name=custom } }", and refusing the root
  // leaves nothing. Refusing job-accounting-user-passcode-encryption drops only that attribute,
  // and the billing passcode with its keyword still follow.
  const Case cases[] = {
      {0, "client-default-attributes-col", "Cannot create client-default-attribute command", ""},
      {0, "media-col", "Cannot create media-col command", root + "}"},
      {0, "media-size-name", "Cannot create media-size-name command", root + "media-col{ } }"},
      {0, "media-size", "Cannot create media-size command", media + "} }"},
      {0, "x-dimension", "Cannot create x-dimension command", media + "media-size{ } } }"},
      {0, "y-dimension", "Cannot create y-dimension command",
       media + "media-size{ x-dimension=10000 } } }"},
      {0, "input-tray", "Cannot create input-tray command", sized + "} }"},
      {3, "tray-feed", "Cannot create tray-feed command", sized + "input-tray=tray-3 } }"},
      {0, "media-type", "Cannot create media-type command", automatic + "} }"},
      {0, "media-order-count", "Cannot create media-order-count command",
       automatic + "media-type=tab-stock } }"},
      {0, "media-color", "Cannot create media-color command",
       automatic + "media-type=tab-stock media-order-count=2 } }"},
      {0, "sides", "Cannot create sides command", mediaDone + "}"},
      {0, "print-quality-level", "Cannot create print-quality-level command",
       mediaDone + "sides=one-sided }"},
      {0, "job-accounting-user-id", "Cannot create command for JBAUserID", sides + "}"},
      {0, "job-account-id", "Cannot create command for JBAAccountID",
       sides + "job-accounting-user-id=u1 }"},
      {0, "job-billing-id", "Cannot create command for JBABillID",
       sides + "job-accounting-user-id=u1 job-account-id=a1 }"},
      {0, "job-accounting-user-passcode", "Cannot create command for JBAUserPasscode",
       sides + "job-accounting-user-id=u1 job-account-id=a1 job-billing-id=b1 }"},
      {0, "job-accounting-user-passcode-encryption",
       "Cannot create job-accounting-user-passcode-encryption command",
       sides + "job-accounting-user-id=u1 job-account-id=a1 job-billing-id=b1 "
               "job-accounting-user-passcode=6b job-billing-passcode=63 "
               "job-billing-passcode-encryption=ormel-simple-1 }"},
      {0, "job-billing-passcode", "Cannot create command for JBABillPasscode",
       sides + "job-accounting-user-id=u1 job-account-id=a1 job-billing-id=b1 "
               "job-accounting-user-passcode=6b "
               "job-accounting-user-passcode-encryption=ormel-simple-1 }"},
      {0, "job-billing-passcode-encryption", nullptr,
       sides + "job-accounting-user-id=u1 job-account-id=a1 job-billing-id=b1 "
               "job-accounting-user-passcode=6b "
               "job-accounting-user-passcode-encryption=ormel-simple-1 job-billing-passcode=63 }"},
  };
  // SCOPED_TRACE tags each failure with the refused attribute. Each ASSERT in the loop ends the
  // whole test at the first case that fails it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("refusing ") + c.refused);
    SetInt("AdvPaperTray", c.tray);
    FailingBuilder builder(c.refused);
    ClientDefaultPTKTCallback(nullptr, &builder, nullptr);
    ASSERT_TRUE(builder.refused());
    EXPECT_EQ(c.outline, Outline(builder.writer().Text("", "")));
    // Log() drains the lines, so each case must have logged exactly one line of its own: level 2,
    // category ProductPlugin, and the callback's prefix.
    const std::vector<std::string> log = Log();
    ASSERT_EQ(1u, log.size());
    if (c.log) {
      EXPECT_EQ(LogEntry(2, "ProductPlugin", std::string("ClientDefaultPTKTCallback() - ") + c.log),
                log[0]);
    } else {
      // For a null log text only that prefix, at the very start of the line, is checked.
      EXPECT_EQ(0u, log[0].find("2|ProductPlugin|ClientDefaultPTKTCallback() - ")) << log[0];
    }
  }
}

// Features that are missing or hold no keyword, in a description edited for the case.
TEST_F(ClientDefaultTicketTest, UnreadableSettingsEndTheCallback) {
  // The same growing prefixes as above, with the default letter size and white colour.
  const std::string media = "client-default-attributes-col{ media-col{ ";
  const std::string sized = media + "media-size{ x-dimension=21590 y-dimension=27940 } ";
  const std::string mediaDone =
      sized + "input-tray=automatic media-type=stationery media-color=white } ";
  const std::string quality = mediaDone + "sides=one-sided print-quality-level=standard ";
  const std::string accounting =
      "job-accounting-user-id=u1 job-account-id=a1 job-billing-id=b1 "
      "job-accounting-user-passcode=6b job-accounting-user-passcode-encryption=ormel-simple-1 "
      "job-billing-passcode=63 job-billing-passcode-encryption=ormel-simple-1";
  // log has three meanings: a text demands exactly that one line, "" demands no line, and null
  // demands one line checked by its prefix only.
  struct Case {
    std::vector<Edit> edits;
    int type;
    const char* log;  // null: a level-2 line of the callback whose wording is free; "": none
    std::string outline;
  };
  // Each case edits the feature named first in its edits. An unreadable setting stops the ticket
  // at that attribute and logs one line. The exception is the tray default of 7, which only drops
  // the tray attributes. The NumberInSequence case sets type 31, a tab stock, so media-order-count
  // is tried.
  const Case cases[] = {
      {{{"AdvPaperSize", ""}}, 0, "Cannot get AdvPaperSize feature", media + "} }"},
      {{{"AdvPaperSize", R"(<feature name="AdvPaperSize" type="int" default="0"/>)"}},
       0,
       "Cannot get AdvPaperSize feature",
       media + "} }"},
      {{{"MediaSizeXDim", ""}}, 0, "Cannot get MediaSizeXDim", media + "media-size{ } } }"},
      {{{"MediaSizeYDim", ""}},
       0,
       "Cannot get MediaSizeYDim",
       media + "media-size{ x-dimension=21590 } } }"},
      {{{"AdvPaperTray", ""}}, 0, "Cannot get AdvPaperTray feature", sized + "} }"},
      // A tray value outside the known ones: no tray attributes, and the callback goes on.
      {{{"AdvPaperTray", R"(<feature name="AdvPaperTray" type="int" default="7"/>)"}},
       0,
       "",
       sized + "} " + quality.substr(mediaDone.size()) + accounting + " }"},
      {{{"AdvPaperType", ""}},
       0,
       "Cannot get AdvPaperType feature",
       sized + "input-tray=automatic } }"},
      {{{"NumberInSequence", ""}},
       31,
       nullptr,
       sized + "input-tray=automatic media-type=tab-stock } }"},
      {{{"AdvPaperColor", ""}},
       0,
       "Cannot get AdvPaperColor feature",
       sized + "input-tray=automatic media-type=stationery } }"},
      {{{"AdvPaperColor",
         R"(<feature name="AdvPaperColor" type="list" default="0"><option Name="NoKeyword"/></feature>)"}},
       0,
       "Cannot get AdvPaperColor feature",
       sized + "input-tray=automatic media-type=stationery } }"},
      {{{"Duplex", ""}}, 0, "Cannot get Duplex feature", mediaDone + "}"},
      {{{"PrintQuality", ""}},
       0,
       "Cannot get PrintQuality feature",
       mediaDone + "sides=one-sided }"},
      {{{"JBAUserID", ""}}, 0, "Cannot get JBAUserID", quality + "}"},
      {{{"JBAAccountID", ""}},
       0,
       "Cannot get JBAAccountID",
       quality + "job-accounting-user-id=u1 }"},
      {{{"JBABillID", ""}},
       0,
       "Cannot get JBABillID",
       quality + "job-accounting-user-id=u1 job-account-id=a1 }"},
      {{{"JBAUserPasscode", ""}},
       0,
       "Cannot get JBAUserPasscode",
       quality + "job-accounting-user-id=u1 job-account-id=a1 job-billing-id=b1 }"},
      {{{"JBABillPasscode", ""}},
       0,
       "Cannot get JBABillPasscode",
       quality + "job-accounting-user-id=u1 job-account-id=a1 job-billing-id=b1 "
                 "job-accounting-user-passcode=6b "
                 "job-accounting-user-passcode-encryption=ormel-simple-1 }"},
  };
  // Accounting is on for every case, so outlines can reach the accounting attributes.
  plugin::State().accountingSystem = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edits[0].name);
    // Each case loads its own edited description before any value is set.
    LoadEditedDescription(c.edits);
    // type 0 leaves the description's default, which the expected outlines show as stationery.
    if (c.type) SetInt("AdvPaperType", c.type);
    // Some of these are missing on purpose in one case or another.
    SetFeatureTextValue("JBAUserID", "CurrentTextValue", "u1");
    // The return values are not checked, so setting a feature that an edit removed does not fail
    // the case.
    SetFeatureTextValue("JBAAccountID", "CurrentTextValue", "a1");
    SetFeatureTextValue("JBABillID", "CurrentTextValue", "b1");
    SetFeatureTextValue("JBAUserPasscode", "CurrentTextValue", "6b");
    SetFeatureTextValue("JBABillPasscode", "CurrentTextValue", "63");
    EXPECT_EQ(c.outline, Outline(Ticket()));
    const std::vector<std::string> log = Log();
    // An empty text demands no line at all, any other text exactly that one line, and null a
    // single line with only its prefix checked.
    if (c.log && !*c.log) {
      EXPECT_TRUE(log.empty());
    } else if (c.log) {
      EXPECT_EQ(std::vector<std::string>{LogEntry(
                    2, "ProductPlugin", std::string("ClientDefaultPTKTCallback() - ") + c.log)},
                log);
    } else {
      ASSERT_EQ(1u, log.size());
      EXPECT_EQ(0u, log[0].find("2|ProductPlugin|ClientDefaultPTKTCallback() - ")) << log[0];
    }
  }
}

// Fixture for OperationAttributesPTKTCallback, which reads the job title and user name from the
// arguments given to Initialize.
class OperationAttributesTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Set in SetUp so the mode is among the arguments before each test's Initialize.
    Arguments()["DriverMode"] = "GenerateSettings";
  }

  std::string Operation(JobTicketBuilder& builder, host::TicketWriter& writer) {
    // The section is switched on the writer before the callback, so its attributes land under
    // operation-attributes. builder and writer are one TicketWriter in most tests, and a
    // FailingBuilder with its own writer in the refusal test.
    writer.SetSection(host::TicketSection::Operation);
    OperationAttributesPTKTCallback(nullptr, &builder, nullptr);
    return writer.Text("", "");
  }
};

TEST_F(OperationAttributesTest, CreatorFormatTitleAndUser) {
  Arguments()["JobTitle"] = "Quarterly report";
  Arguments()["UserName"] = "ann";
  // Initialize(1) must return 1. The Log() after it drains the lines of initialisation, so the
  // final check sees only the callback's.
  ASSERT_EQ(1, Initialize(1));
  Log();
  host::TicketWriter writer;
  const std::string ticket = Operation(writer, writer);
  // The user name appears twice, as requesting and as originating user, and creator-name-pdl is
  // "unknown".
  EXPECT_EQ(R"(<attribute name="creator-name-attributes" syntax="keyword">unix-ps-driver</attribute>
<attribute name="creator-name-pdl" syntax="name">unknown</attribute>
<attribute name="document-format" syntax="mimeMediaType">application/postscript</attribute>
<attribute name="job-name" syntax="name">Quarterly report</attribute>
<attribute name="requesting-user-name" syntax="name">ann</attribute>
<attribute name="job-originating-user-name" syntax="name">ann</attribute>
)",
            Section(ticket, "operation-attributes"));
  // Section with no section name is empty: nothing was written outside operation-attributes.
  EXPECT_EQ("", Section(ticket));
  EXPECT_TRUE(Log().empty());
}

TEST_F(OperationAttributesTest, MissingArgumentsGiveEmptyNames) {
  // Without JobTitle or UserName arguments the three name attributes are still written, with empty
  // values.
  ASSERT_EQ(1, Initialize(1));
  host::TicketWriter writer;
  EXPECT_EQ(
      "creator-name-attributes=unix-ps-driver creator-name-pdl=unknown "
      "document-format=application/postscript job-name= requesting-user-name= "
      "job-originating-user-name=",
      Outline(Operation(writer, writer), "operation-attributes"));
}

// Unlike the client-default callback, a refused attribute here is left out alone and the rest
// still follow. The log line names OperationAttributePTKTCallback().
TEST_F(OperationAttributesTest, ARefusedAttributeIsLoggedAndTheOthersFollow) {
  Arguments()["JobTitle"] = "t";
  Arguments()["UserName"] = "u";
  ASSERT_EQ(1, Initialize(1));
  Log();
  const std::string all[] = {"creator-name-attributes=unix-ps-driver",
                             "creator-name-pdl=unknown",
                             "document-format=application/postscript",
                             "job-name=t",
                             "requesting-user-name=u",
                             "job-originating-user-name=u"};
  for (std::size_t refused = 0; refused < std::size(all); ++refused) {
    // The attribute name is the text before '=': "job-name=t" gives "job-name".
    const std::string name = all[refused].substr(0, all[refused].find('='));
    FailingBuilder builder(name);
    const std::string outline =
        Outline(Operation(builder, builder.writer()), "operation-attributes");
    std::string expected;
    // Joins the other five with single spaces; refusing index 0 makes it start with
    // "creator-name-pdl=unknown".
    for (std::size_t i = 0; i < std::size(all); ++i) {
      if (i != refused) expected += (expected.empty() ? "" : " ") + all[i];
    }
    EXPECT_EQ(expected, outline) << name;
    // Log() drains, so each case must have logged exactly this one line.
    EXPECT_EQ(std::vector<std::string>{LogEntry(
                  2, "ProductPlugin",
                  "OperationAttributePTKTCallback() - Cannot create " + name + " command")},
              Log());
  }
}

}  // namespace
