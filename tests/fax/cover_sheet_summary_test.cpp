// The cover sheet summary the fax window shows, and the note's limits of ten lines of 75
// characters.
#include "fax/cover_sheet_summary.h"

#include <gtest/gtest.h>

#include "tests/fax/fax_fixture.h"

namespace {

using namespace fax_testing;
using plugin::fax::BuildCoverSheetSummary;
using plugin::fax::LimitCoverSheetNotes;
using plugin::fax::SummaryValues;

// Every expected summary is wrapped in these two strings; the markup around the summary is itself
// entity-escaped, so no raw angle bracket appears anywhere in it.
constexpr const char* kStart = "&lt;span font_desc=\"4.0\"&gt;";
constexpr const char* kEnd = "&lt;&#47;span&gt;";

// Two recipients and every sender field are filled, so each choice of what to show leaves a
// visible difference in the summary.
SummaryValues Sample() {
  SummaryValues values;
  values.recipients = {{"Ann", "555-1"}, {"Bob", "666"}};
  values.customText = "Everyone";
  values.senderName = "Sue";
  values.senderNumber = "111";
  values.senderOrganization = "Acme";
  values.senderPhone = "222";
  values.senderEmail = "sue@acme";
  values.notes = "Hello";
  return values;
}

TEST(CoverSheetSummaryTest, RecipientsSenderAndNoteAsTheChoicesSay) {
  // The sender block puts the name after two tabs and each further field on its own line after
  // three tabs, ending each line with a "&#13;" break.
  const std::string sender =
      " From:&#09;&#09;Sue&#13;&#09;&#09;&#09;111&#13;&#09;&#09;&#09;Acme&#13;&#09;&#09;&#09;222&#"
      "13;"
      "&#09;&#09;&#09;sue@acme&#13;";
  // Expected bodies: showRecipients 0 lists each recipient with its number, 1 drops the To block,
  // 2 puts customText in its place and 3 shows nothing; showSender 0 adds the sender block and 1
  // leaves it out. So {3, 1} leaves only the note.
  struct Case {
    int showRecipients;
    int showSender;
    std::string body;
  } cases[] = {
      {0, 0, " To:&#09;&#09;Ann (555-1)&#13;&#09;&#09;&#09;Bob (666)&#13;&#13;&#13;" + sender},
      {1, 0, sender},
      {2, 0, " To:&#09;&#09;Everyone&#13;&#13;" + sender},
      {0, 1, " To:&#09;&#09;Ann (555-1)&#13;&#09;&#09;&#09;Bob (666)&#13;&#13;&#13;"},
      {3, 1, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh sample, so one case's choices cannot carry over into the next.
    SummaryValues values = Sample();
    values.showRecipients = c.showRecipients;
    values.showSender = c.showSender;
    // Whatever the choices, the note comes last after one "&#13;" break; the streamed values name
    // the failing case.
    EXPECT_EQ(kStart + c.body + "&#13;Hello" + kEnd, BuildCoverSheetSummary(values, "To:", "From:"))
        << c.showRecipients << " " << c.showSender;
  }
}

// With the sender hidden and a recipient and note full of markup characters, every '&', '<' and
// '>' must come out escaped twice, as "&amp;amp;", "&amp;lt;" and "&amp;gt;". An already escaped
// "&lt;" in the note is escaped again.
TEST(CoverSheetSummaryTest, UserTextCannotBreakTheMarkup) {
  SummaryValues values;
  values.showRecipients = 0;
  values.recipients = {{"Tom & <b>Jerry</b>", "1>2"}};
  values.showSender = 1;
  values.notes = "a<span>&lt;";
  const std::string summary = BuildCoverSheetSummary(values, "To:", "From:");
  EXPECT_EQ(std::string(kStart) +
                " To:&#09;&#09;Tom &amp;amp; &amp;lt;b&amp;gt;Jerry&amp;lt;/b&amp;gt; (1&amp;gt;2)"
                "&#13;&#13;&#13;&#13;a&amp;lt;span&amp;gt;&amp;amp;lt;" +
                kEnd,
            summary);
  // No raw bracket may survive anywhere, so user text can never open or close a tag.
  EXPECT_EQ(std::string::npos, summary.find('<'));
  EXPECT_EQ(std::string::npos, summary.find('>'));
}

TEST(CoverSheetNotesTest, LongLinesAreBrokenAndTheTenthLineEndsTheNote) {
  const std::string a75(75, 'a'), b74(74, 'b');
  std::string tenShort, elevenShort;
  // tenShort holds the ten one-character lines "0".."9" and elevenShort adds "10"; both have no
  // trailing newline.
  for (int i = 0; i < 11; ++i) {
    if (i < 10) tenShort += (i ? "\n" : "") + std::to_string(i);
    elevenShort += (i ? "\n" : "") + std::to_string(i);
  }
  std::string e80, e75, e5;
  // Each é takes two bytes, so e80 is 160 bytes. The expected break after 75 of them shows that
  // lengths count characters, not bytes.
  for (int i = 0; i < 80; ++i) (i < 75 ? e75 : e5) += "\xC3\xA9", e80 += "\xC3\xA9";  // é
  struct Case {
    const char* what;
    std::string notes;
    std::string limited;
    bool cut;
  } cases[] = {
      {"short", "Hello\nWorld", "Hello\nWorld", false},
      {"80 characters", std::string(80, 'x'), std::string(75, 'x') + "\n" + std::string(5, 'x'),
       false},
      {"exactly 75", a75, a75, false},
      {"second line of 80", "x\n" + std::string(80, 'y'),
       "x\n" + std::string(74, 'y') + "\n" + std::string(6, 'y'), false},
      {"ten lines", tenShort, tenShort, false},
      {"eleven lines", elevenShort, tenShort, true},
      {"ten lines and a newline", tenShort + "\n", tenShort, true},
      {"a long tenth line", tenShort.substr(0, tenShort.rfind('\n')) + "\n" + std::string(90, 'z'),
       tenShort.substr(0, tenShort.rfind('\n')) + "\n" + std::string(74, 'z'), true},
      {"one line of 800", std::string(800, 'c'),
       std::string(75, 'c') +
           [&] {
             // The other nine lines of the 800-character note, 74 each: 75 + 9 × 74 = 741
             // characters kept on ten lines; the rest is cut and the flag is set.
             std::string rest;
             for (int i = 0; i < 9; ++i) rest += "\n" + std::string(74, 'c');
             return rest;
           }(),
       true},
      {"80 two-byte characters", e80, e75 + "\n" + e5, false},
      {"empty lines count", "\n\n", "\n\n", false},
      {"b", a75 + b74, a75 + "\n" + b74, false},
  };
  for (const Case& c : cases) {
    // The flag starts as the opposite of the expected value, so the check proves
    // LimitCoverSheetNotes writes it in both directions.
    bool cut = !c.cut;
    EXPECT_EQ(c.limited, LimitCoverSheetNotes(c.notes, cut)) << c.what;
    EXPECT_EQ(c.cut, cut) << c.what;
  }
}

class CoverSheetTest : public FaxTest {};

// Eleven lines "line0".."line10" go through the control's on-change callback, which trims the
// note, raises one error popup, writes one log entry and refreshes both summaries.
TEST_F(CoverSheetTest, ChangingTheNoteLimitsItTellsTheUserOnceAndUpdatesTheSummary) {
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += (i ? "\n" : "") + std::string("line") + std::to_string(i);
  Change("LanFax Cover Sheet Notes", eleven);

  // The kept note is everything before the last newline, that is "line0" to "line9".
  const std::string ten = eleven.substr(0, eleven.rfind('\n'));
  EXPECT_EQ(ten, TextValue("LanFax Cover Sheet Notes"));
  const auto popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Error", popups[0].kind);
  EXPECT_EQ("", popups[0].caption);
  EXPECT_EQ(
      "Too many characters in cover sheet notes.  Excess characters deleted from the end of the "
      "cover notes string.",
      popups[0].message);
  EXPECT_EQ(std::vector<std::string>{testing_support::LogEntry(
                2, "ProductPlugin",
                "UpdateCoverSheetNotes() - Too many characters, excess characters deleted")},
            Log());
  // Both the fax window's summary and the cover sheet tab's summary must end with the trimmed
  // note.
  for (const char* summary : {"Sender Info", "CoverSheetTab Sender Info"})
    EXPECT_TRUE(TextValue(summary).ends_with("&#13;" + ten + kEnd)) << TextValue(summary);

  // A note within the limits is stored as typed and no popup is expected.
  Change("LanFax Cover Sheet Notes", "fine");
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ("fine", TextValue("LanFax Cover Sheet Notes"));
}

// With showRecipients 2 the custom text replaces the recipient "Ann". Empty sender fields still
// give their tabs and breaks, so the block keeps its shape.
TEST_F(CoverSheetTest, TheSummaryFollowsRecipientsAndSenderFields) {
  AddRecipient("Ann", "555");
  Change("Sender Fax Name", "Sue");
  Change("Show Rcpt Info", "2");
  Change("Cover Sheet Custom Text", "All staff");
  const std::string expected =
      std::string(kStart) +
      " To:&#09;&#09;All staff&#13;&#13; From:&#09;&#09;Sue&#13;&#09;&#09;&#09;&#13;&#09;&#09;&#09;"
      "&#13;&#09;&#09;&#09;&#13;&#09;&#09;&#09;&#13;&#13;" +
      kEnd;
  EXPECT_EQ(expected, TextValue("Sender Info"));
  EXPECT_EQ(expected, TextValue("CoverSheetTab Sender Info"));
  Change("Show Rcpt Info", "0");
  // Back at 0, the added recipient is listed with its number in parentheses.
  EXPECT_TRUE(TextValue("Sender Info").find(" To:&#09;&#09;Ann (555)&#13;&#13;&#13;") !=
              std::string::npos)
      << TextValue("Sender Info");
}

// Cancel on the setup dialog must restore the sender name, the show-sender choice, the size and
// the summary as they were when the dialog opened; OK keeps the change.
TEST_F(CoverSheetTest, SetupCancelPutsTheSenderBackAndTheSummaryWithIt) {
  Change("Sender Fax Name", "Sue");
  ShowFaxCoverSheetSetupDialog();
  EXPECT_TRUE(Visible("Cover Sheet Setup Window"));
  // Taken after the dialog opens, so Cancel is compared against the state it must bring back.
  const std::string before = TextValue("Sender Info");
  Change("Sender Fax Name", "Max");
  Change("Show Sender Info", "1");
  Change("Cover Sheet Size", "1");
  EXPECT_NE(before, TextValue("Sender Info"));
  FaxCoverSheetSetupDialogCancel();
  EXPECT_FALSE(Visible("Cover Sheet Setup Window"));
  EXPECT_EQ("Sue", TextValue("Sender Fax Name"));
  EXPECT_EQ(0, IntValue("Show Sender Info"));
  EXPECT_EQ(0, IntValue("Cover Sheet Size"));
  EXPECT_EQ(before, TextValue("Sender Info"));

  ShowFaxCoverSheetSetupDialog();
  Change("Sender Fax Name", "Max");
  FaxCoverSheetSetupDialogOK();
  EXPECT_FALSE(Visible("Cover Sheet Setup Window"));
  EXPECT_EQ("Max", TextValue("Sender Fax Name"));
}

}  // namespace
