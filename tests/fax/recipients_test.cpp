// The recipient list and the recipient dialog: keys from cleansed numbers, duplicates, editing,
// removal with its question, the mailbox check, refused names and the buttons' states.
#include "fax/recipients.h"

#include <gtest/gtest.h>

#include "tests/fax/fax_fixture.h"

namespace {

using namespace fax_testing;
using plugin::fax::kPhonebookList;
using plugin::fax::kRecipientList;
using testing_support::LogEntry;

constexpr const char* kDialog = "LanFax Add Recipient Window";

// Every occurrence of any character in the cleanse string is removed. Characters outside it, such
// as '+' or ',', stay, and an empty cleanse string leaves the number as it is.
TEST(CleanseFaxNumberTest, RemovesEveryCharacterOfTheCleanseString) {
  struct Case {
    const char* number;
    const char* cleanse;
    const char* cleansed;
  } cases[] = {
      {"1--2", "-", "12"},
      {"555-12 34", " -().", "5551234"},
      {"+1 (555) 12.34", " -().", "+15551234"},
      {"555-12 34", "", "555-12 34"},
      {"", " -", ""},
      {"9,0-1", "-", "9,01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cleansed, plugin::fax::CleanseFaxNumber(c.number, c.cleanse))
        << c.number << " without \"" << c.cleanse << "\"";
  }
}

class RecipientsTest : public FaxTest {};

// The key is the name followed by the cleansed number, so "(555) 12-34" becomes "Ann5551234",
// while faxNumber keeps the number as typed. Adding closes the dialog and resets the list's focus
// to -1. Without AddToPersonalPB nothing reaches the personal phonebook.
TEST_F(RecipientsTest, ARecordHoldsTheNineFieldsWithTheKeyFromTheCleansedNumber) {
  ShowFaxRecipientDialog();
  Change("RecipientEmail", "ann@example.com");
  Change("RecipientPhone", "555 99");
  TypeRecipient("Ann", "(555) 12-34", "42");

  const std::vector<RecipientInfo> records = Records(kRecipientList);
  ASSERT_EQ(1u, records.size());
  const RecipientInfo& ann = records[0];
  EXPECT_EQ("Ann5551234", ann.key);
  EXPECT_EQ("Individual", ann.type);
  EXPECT_EQ("Ann", ann.name);
  EXPECT_EQ("(555) 12-34", ann.faxNumber);
  EXPECT_EQ("Ann Ltd", ann.organization);
  EXPECT_EQ("555 99", ann.phone);
  EXPECT_EQ("ann@example.com", ann.email);
  EXPECT_EQ("42", ann.mailbox);
  EXPECT_EQ("", ann.groupMembers);
  EXPECT_FALSE(Visible(kDialog));
  EXPECT_EQ(-1, IntValue("FaxRecipientListBoxDataGroup", "RecordInFocus"));
  EXPECT_TRUE(PersonalEntries().empty()) << "stored without AddToPersonalPB";
}

// A duplicate means the same key. "555 12-34" and "5551234" both cleanse to 5551234, while another
// number or name makes a new key. The list is emptied and popups and log are read at each
// iteration, so each case starts alone.
TEST_F(RecipientsTest, ASameKeyIsADuplicateAndLeavesTheDialogOpen) {
  struct Case {
    const char* second;
    const char* secondNumber;
    bool duplicate;
  } cases[] = {
      {"Ann", "555 12-34", true},  // other punctuation, same cleansed number
      {"Ann", "5551234", true},
      {"Ann", "555-12 35", false},   // another number
      {"Anna", "555-12 34", false},  // another name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.second) + " " + c.secondNumber);
    if (DynamicFeatureGroup* list = plugin::fax::Group(kRecipientList)) list->RemoveAllRecords();
    AddRecipient("Ann", "555-12 34");
    Popups();
    Log();
    ShowFaxRecipientDialog();
    TypeRecipient(c.second, c.secondNumber);
    const std::vector<RecipientInfo> records = Records(kRecipientList);
    if (!c.duplicate) {
      EXPECT_EQ(2u, records.size());
      EXPECT_TRUE(Popups().empty());
      EXPECT_FALSE(Visible(kDialog));
      continue;
    }
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("555-12 34", records[0].faxNumber) << "the stored number keeps its punctuation";
    const auto popups = Popups();
    ASSERT_EQ(1u, popups.size());
    EXPECT_EQ("Error", popups[0].kind);
    EXPECT_EQ("Duplicate Recipient", popups[0].caption);
    // The message shows the second number as typed, and lines are separated by "&#10;".
    EXPECT_EQ(std::string("Fax Number:  ") + c.secondNumber +
                  "&#10;Name:  Ann&#10;&#10;This Recipient already exists in your Recipient List.",
              popups[0].message);
    EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                                "AddFaxRecipient() - Duplicate recipient")},
              Log());
    EXPECT_TRUE(Visible(kDialog));
    EXPECT_EQ(c.second, TextValue("RecipientName")) << "the user's input stays";
    CancelFaxRecipientDialog();
  }
}

// Editing Ann and pressing OK without a change raises no duplicate. The record is removed and
// added anew, so it moves after Bob.
TEST_F(RecipientsTest, EditingWithoutAChangeReplacesTheRecordAndIsNoDuplicate) {
  AddRecipient("Ann", "555-12 34");
  AddRecipient("Bob", "666");
  Focus(kRecipientList, 0);
  EditFaxRecipient();
  EXPECT_TRUE(Visible(kDialog));
  EXPECT_EQ("Ann", TextValue("RecipientName"));
  EXPECT_EQ("555-12 34", TextValue("RecipientFaxNumber"));
  EXPECT_EQ("Ann Ltd", TextValue("RecipientOrganization"));
  AddFaxRecipient();

  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ((std::vector<std::string>{"Bob666", "Ann5551234"}), Keys(kRecipientList));
  EXPECT_FALSE(Visible(kDialog));

  // An edit that changes the number replaces the record too.
  Focus(kRecipientList, 0);
  EditFaxRecipient();
  Change("RecipientFaxNumber", "667");
  AddFaxRecipient();
  EXPECT_EQ((std::vector<std::string>{"Ann5551234", "Bob667"}), Keys(kRecipientList));
}

// Focusing a row alone does not make the next add a replacement, so Carl is appended.
TEST_F(RecipientsTest, AddingWhileAnotherIsSelectedAddsAndRefusesADuplicateOfTheSelectedOne) {
  AddRecipient("Ann", "555");
  AddRecipient("Bob", "666");
  Focus(kRecipientList, 0);
  AddRecipient("Carl", "777");
  EXPECT_EQ((std::vector<std::string>{"Ann555", "Bob666", "Carl777"}), Keys(kRecipientList));

  // Only an edit leaves the focused record out of the duplicate check.
  Focus(kRecipientList, 0);
  Popups();
  AddRecipient("Ann", "555");
  EXPECT_EQ(3u, Records(kRecipientList).size());
  ASSERT_EQ(1u, Popups().size());
  EXPECT_TRUE(Visible(kDialog));
}

// ';', '[' or ']' anywhere in the name is refused, for example a trailing "]" or a leading "[".
TEST_F(RecipientsTest, NamesHoldingListDelimitersAreRefused) {
  for (const char* name : {"Ann;Bob", "[Team]", "Ann]", "[x"}) {
    SCOPED_TRACE(name);
    ShowFaxRecipientDialog();
    TypeRecipient(name, "555");
    EXPECT_TRUE(Records(kRecipientList).empty());
    const auto popups = Popups();
    ASSERT_EQ(1u, popups.size());
    EXPECT_EQ("Error", popups[0].kind);
    EXPECT_EQ("A name cannot hold the characters ; [ or ].", popups[0].message);
    EXPECT_TRUE(Visible(kDialog));
    EXPECT_EQ(std::vector<std::string>{LogEntry(
                  2, "ProductPlugin", "AddFaxRecipient() - Name holds \";\", \"[\" or \"]\"")},
              Log());
    CancelFaxRecipientDialog();
  }
}

// Name and number each need a character other than a blank; " A " with " 5" passes, but "   " does
// not.
TEST_F(RecipientsTest, OkIsEnabledWhileNameAndNumberHoldMoreThanBlanks) {
  struct Case {
    const char* name;
    const char* number;
    bool enabled;
  } cases[] = {
      {"Ann", "5", true}, {" A ", " 5", true}, {"   ", "5", false},
      {"Ann", "", false}, {"", "", false},     {"Ann", "  ", false},
  };
  ShowFaxRecipientDialog();
  for (const Case& c : cases) {
    Change("RecipientName", c.name);
    Change("RecipientFaxNumber", c.number);
    EXPECT_EQ(c.enabled, Enabled("LanFaxAddRcpt OK Button"))
        << "\"" << c.name << "\" \"" << c.number << "\"";
  }
}

// With the preference at 1 a Question popup shows name and number separated by "\r\n", and the
// answer decides the removal. At 0 the removal happens without a question. Keys drop '-', so
// "555-1" gives "Ann5551".
TEST_F(RecipientsTest, RemovingAsksWhenThePreferenceSaysSo) {
  struct Case {
    int askFirst;
    const char* answer;  // null: no question expected
    bool removed;
  } cases[] = {{1, "yes", true}, {1, "no", false}, {0, nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.askFirst);
    if (DynamicFeatureGroup* list = plugin::fax::Group(kRecipientList)) list->RemoveAllRecords();
    AddRecipient("Ann", "555-1");
    AddRecipient("Bob", "666-2");
    Change("LanFax Pref Remove One", std::to_string(c.askFirst));
    Focus(kRecipientList, 1);
    Popups();
    if (c.answer) host::QueuePopupAnswer(std::string(c.answer) == "yes");
    RemoveFaxRecipientTest();

    const auto popups = Popups();
    if (c.answer) {
      ASSERT_EQ(1u, popups.size());
      EXPECT_EQ("Question", popups[0].kind);
      EXPECT_EQ("", popups[0].caption);
      EXPECT_EQ(
          "Name:   Bob\r\nFax Number:   666-2\r\n\nAre you sure you want to remove this "
          "Recipient?",
          popups[0].message);
    } else {
      EXPECT_TRUE(popups.empty());
    }
    const std::vector<std::string> kept = c.removed
                                              ? std::vector<std::string>{"Ann5551"}
                                              : std::vector<std::string>{"Ann5551", "Bob6662"};
    EXPECT_EQ(kept, Keys(kRecipientList));
    if (c.removed) {
      EXPECT_EQ(-1, IntValue("FaxRecipientListBoxDataGroup", "RecordInFocus"));
      EXPECT_FALSE(Enabled("LanFax Remove Button"));
    }
  }
}

// Adding a recipient leaves the focus at -1, so all three actions find no selection and only log.
TEST_F(RecipientsTest, RemovingOrEditingWithoutASelectionOnlyLogs) {
  AddRecipient("Ann", "555");
  Log();
  RemoveFaxRecipientTest();
  EditFaxRecipient();
  SaveEntry();
  EXPECT_EQ((std::vector<std::string>{
                LogEntry(2, "ProductPlugin", "RemoveFaxRecipientTest() - No recipient selected"),
                LogEntry(2, "ProductPlugin", "EditFaxRecipient() - No recipient selected"),
                LogEntry(2, "ProductPlugin", "SaveEntry() - No recipient selected")}),
            Log());
  EXPECT_EQ(1u, Records(kRecipientList).size());
  EXPECT_FALSE(Visible(kDialog));
}

// A mailbox starting with '0' is cleared with a warning. "1000" is kept without a warning even
// though the message names 1 to 999, and an empty mailbox gives no warning.
TEST_F(RecipientsTest, AMailboxStartingWithZeroIsClearedWithTheWarning) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {{"042", ""}, {"0", ""}, {"1000", "1000"}, {"", ""}, {"999", "999"}};
  for (const Case& c : cases) {
    Change("RecipientMailbox", c.typed);
    EXPECT_EQ(c.kept, TextValue("RecipientMailbox")) << c.typed;
    const auto popups = Popups();
    if (std::string(c.typed).starts_with("0")) {
      ASSERT_EQ(1u, popups.size()) << c.typed;
      EXPECT_EQ("Warning", popups[0].kind);
      EXPECT_EQ("", popups[0].caption);
      EXPECT_EQ("In order to use the Mailbox feature you must enter a number from 1 to 999.",
                popups[0].message);
    } else {
      EXPECT_TRUE(popups.empty()) << c.typed;
    }
  }
}

// The single-recipient buttons need a focused row. Save Group needs a non-empty list and turns off
// while a row is focused.
TEST_F(RecipientsTest, TheSelectionEnablesTheButtonsForOneRecipientOrForTheList) {
  constexpr const char* kOneRecipient[] = {"LanFax Details Button", "LanFax Save Entry Button",
                                           "LanFax Remove Button"};
  SelectFaxRecipient();
  for (const char* button : kOneRecipient) EXPECT_FALSE(Enabled(button)) << button;
  EXPECT_FALSE(Enabled("LanFax Save Group Button")) << "an empty list makes no group";

  AddRecipient("Ann", "555");
  for (const char* button : kOneRecipient) EXPECT_FALSE(Enabled(button)) << button;
  EXPECT_TRUE(Enabled("LanFax Save Group Button"));

  Focus(kRecipientList, 0);
  for (const char* button : kOneRecipient) EXPECT_TRUE(Enabled(button)) << button;
  EXPECT_FALSE(Enabled("LanFax Save Group Button"));
}

// The checked box stores the recipient under its key, adds it to the phonebook list, and is
// cleared afterwards.
TEST_F(RecipientsTest, AddToPersonalPhonebookStoresTheRecipientAndListsIt) {
  ShowFaxRecipientDialog();
  Change("AddToPersonalPB", "1");
  TypeRecipient("Ann", "555-1");

  ASSERT_EQ(1u, PersonalEntries().size());
  EXPECT_EQ("Ann5551", PersonalEntries()[0].key);
  EXPECT_EQ("Ann Ltd", PersonalEntries()[0].organization);
  EXPECT_EQ((std::vector<std::string>{"Ann5551"}), Keys(kPhonebookList));
  EXPECT_EQ(0, IntValue("AddToPersonalPB"));
}

// SaveEntry opens the dialog on the focused recipient with AddToPersonalPB forced on, hidden and
// disabled. OK replaces the record, which moves to the end, and stores it once. Afterwards the
// checkbox is reset, shown and enabled again.
TEST_F(RecipientsTest, SaveEntryStoresTheFocusedRecipientOnce) {
  AddRecipient("Ann", "555-1");
  AddRecipient("Bob", "666");
  Focus(kRecipientList, 0);
  SaveEntry();
  EXPECT_TRUE(Visible(kDialog));
  EXPECT_EQ(1, IntValue("AddToPersonalPB"));
  EXPECT_FALSE(BoolValue("AddToPersonalPB", "Visibility"));
  EXPECT_FALSE(Enabled("AddToPersonalPB"));
  AddFaxRecipient();

  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ((std::vector<std::string>{"Bob666", "Ann5551"}), Keys(kRecipientList));
  EXPECT_EQ((std::vector<std::string>{"Ann5551"}), Keys(PersonalEntries()));
  EXPECT_EQ(0, IntValue("AddToPersonalPB"));
  EXPECT_TRUE(BoolValue("AddToPersonalPB", "Visibility"));
  EXPECT_TRUE(Enabled("AddToPersonalPB"));
}

// Cancel ends edit mode, so with row 0 focused the next add appends instead of replacing Ann.
TEST_F(RecipientsTest, CancelEndsAnEditSoTheNextAddIsNoReplacement) {
  AddRecipient("Ann", "555");
  Focus(kRecipientList, 0);
  EditFaxRecipient();
  CancelFaxRecipientDialog();
  EXPECT_FALSE(Visible(kDialog));
  Focus(kRecipientList, 0);
  AddRecipient("Bob", "666");
  EXPECT_EQ((std::vector<std::string>{"Ann555", "Bob666"}), Keys(kRecipientList));
}

}  // namespace
