// Recipients from a phonebook (individuals, groups, duplicates, OK and Cancel of the window) and
// saving the recipients as a group of the personal phonebook.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "fax/phonebooks.h"
#include "tests/fax/fax_fixture.h"

namespace {

using namespace fax_testing;
using plugin::fax::kGroupList;
using plugin::fax::kPhonebookList;
using plugin::fax::kRecipientList;
using plugin::fax::kTemporaryList;
using testing_support::LogEntry;

constexpr const char* kWindow = "Add Rcpt From PB Window";

// Each test starts from a personal phonebook of three individuals and two groups, with A1 already
// a recipient and the from-phonebook dialog open, so the temporary list begins as a copy of the
// recipient list. "Stray" names the member Gone9, which the phonebook does not hold. Reading the
// log at the end empties it, so each test sees only its own entries.
class FromPhonebookTest : public FaxTest {
 protected:
  void SetUp() override {
    FaxTest::SetUp();
    StorePersonal({Person("A", "1"), Person("B", "2"), Person("C", "3"), Team("Pair", "A1;B2;"),
                   Team("Stray", "Gone9;C3;")});
    AddRecipient("A", "1");
    ShowAddRcptFromPBDialog();
    Log();
  }
  // Returns the row holding the key in the phonebook list; a key that is not listed yields the
  // number of keys, one past the last row. For example, keys {"A1", "B2"} and key "Z" give 2.
  int Row(const std::string& key) {
    const std::vector<std::string> keys = Keys(kPhonebookList);
    return static_cast<int>(std::find(keys.begin(), keys.end(), key) - keys.begin());
  }
  // The add acts on the focused phonebook record, so the row is focused first; with no focus it
  // only logs, as a later test shows.
  void AddFromPhonebook(const std::string& key) {
    Focus(kPhonebookList, Row(key));
    AddFaxRecipientFromPB();
  }
};

// Focus -1 stands for no row, so Add is off again; only the temporary list's focus enables Remove.
TEST_F(FromPhonebookTest, OpeningCopiesTheRecipientsAndDisablesTheButtons) {
  EXPECT_TRUE(Visible(kWindow));
  EXPECT_EQ((std::vector<std::string>{"A1"}), Keys(kTemporaryList));
  for (const char* button :
       {"AddFaxRcptDialogAddButton", "Cur Rcpt Remove Button", "Cur Rcpt Prop Button"})
    EXPECT_FALSE(Enabled(button)) << button;
  Focus(kPhonebookList, 0);
  EXPECT_TRUE(Enabled("AddFaxRcptDialogAddButton"));
  Focus(kPhonebookList, -1);
  EXPECT_FALSE(Enabled("AddFaxRcptDialogAddButton"));
  Focus(kTemporaryList, 0);
  EXPECT_TRUE(Enabled("Cur Rcpt Remove Button"));
}

// Pair holds A1 and B2, and A1 is already in the temporary list, so only B2 joins, taking its name
// from the phonebook record. Afterwards the phonebook list's focus is back at -1. Neither the
// skipped member nor the members already present write anything to the log.
TEST_F(FromPhonebookTest, AGroupAddsOnlyTheMembersNotYetThere) {
  AddFromPhonebook("[Pair]");
  EXPECT_EQ((std::vector<std::string>{"A1", "B2"}), Keys(kTemporaryList));
  EXPECT_EQ("B", Records(kTemporaryList)[1].name);
  EXPECT_EQ(-1, IntValue("FaxPBListBoxDataGroup", "RecordInFocus"));
  // A member the phonebook no longer holds is skipped.
  AddFromPhonebook("[Stray]");
  EXPECT_EQ((std::vector<std::string>{"A1", "B2", "C3"}), Keys(kTemporaryList));
  EXPECT_TRUE(Log().empty());
}

// The second C3 and the A1 already present are each refused with one level-2 log entry. Unlike the
// recipient dialog, this shows no popup.
TEST_F(FromPhonebookTest, TheSameIndividualTwiceIsKeptOnceAndLogged) {
  AddFromPhonebook("C3");
  AddFromPhonebook("C3");
  AddFromPhonebook("A1");
  EXPECT_EQ((std::vector<std::string>{"A1", "C3"}), Keys(kTemporaryList));
  EXPECT_EQ((std::vector<std::string>{
                LogEntry(2, "ProductPlugin", "AddFaxRecipientFromPB() - Duplicate recipient"),
                LogEntry(2, "ProductPlugin", "AddFaxRecipientFromPB() - Duplicate recipient")}),
            Log());
  EXPECT_EQ(-1, IntValue("FaxPBListBoxDataGroup", "RecordInFocus"));
  EXPECT_TRUE(Popups().empty());
}

// The first add runs with nothing focused. "Robot" is neither an individual nor a group, so the
// record is refused. Its key "Odd" is what Row looks up.
TEST_F(FromPhonebookTest, NothingSelectedOrAnUnknownTypeOnlyLogs) {
  AddFaxRecipientFromPB();
  StorePersonal({{"Odd", "Robot", "Odd", "1", "", "", "", "", ""}});
  AddFromPhonebook("Odd");
  EXPECT_EQ(
      (std::vector<std::string>{
          LogEntry(2, "ProductPlugin", "AddFaxRecipientFromPB() - No record selected in list box"),
          LogEntry(2, "ProductPlugin", "AddFaxRecipientFromPB() - Invalid recipient type")}),
      Log());
  EXPECT_EQ((std::vector<std::string>{"A1"}), Keys(kTemporaryList));
}

// The temporary list holds A1, B2 and C3 before the removal. A "Remove One" preference of 0 lets
// row 0 (A1) go without a question. OK then copies B2 and C3, names included, into the recipients,
// resets the temporary list's focus, and the sender text shows B with its number.
TEST_F(FromPhonebookTest, OkMakesTheAssembledListTheRecipients) {
  AddFromPhonebook("[Pair]");
  AddFromPhonebook("C3");
  Change("LanFax Pref Remove One", "0");
  Focus(kTemporaryList, 0);
  RemoveTmpFaxRecipientTest();
  AddRcptFromPBDialogOK();
  EXPECT_FALSE(Visible(kWindow));
  EXPECT_EQ((std::vector<std::string>{"B2", "C3"}), Keys(kRecipientList));
  EXPECT_EQ("C", Records(kRecipientList)[1].name);
  EXPECT_EQ(-1, IntValue("FaxTempListBoxDataGroup", "RecordInFocus"));
  EXPECT_NE(std::string::npos, TextValue("Sender Info").find("B (2)"));
}

// With the default preference the removal asks first; the queued yes removes A1. Cancel then
// discards the temporary list, so the recipients keep A1.
TEST_F(FromPhonebookTest, CancelLeavesTheRecipientsAsTheyWere) {
  AddFromPhonebook("[Pair]");
  Focus(kTemporaryList, 0);
  host::QueuePopupAnswer(true);
  RemoveTmpFaxRecipientTest();
  const auto popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Name:   A\r\nFax Number:   1\r\n\nAre you sure you want to remove this Recipient?",
            popups[0].message);
  EXPECT_EQ((std::vector<std::string>{"B2"}), Keys(kTemporaryList));
  AddRcptFromPBDialogCancel();
  EXPECT_FALSE(Visible(kWindow));
  EXPECT_EQ((std::vector<std::string>{"A1"}), Keys(kRecipientList));
}

// The question is still shown once; answering no leaves A1 in place.
TEST_F(FromPhonebookTest, ARemovalAnsweredNoKeepsTheRecipient) {
  Focus(kTemporaryList, 0);
  host::QueuePopupAnswer(false);
  RemoveTmpFaxRecipientTest();
  EXPECT_EQ(1u, Popups().size());
  EXPECT_EQ((std::vector<std::string>{"A1"}), Keys(kTemporaryList));
}

class SaveGroupTest : public FaxTest {};

// Ann1 is stored before the test, so only Bob22 and then the group itself reach AddEntry. The key
// "Bob22" comes from the number "2-2" with its "-" cleansed.
TEST_F(SaveGroupTest, MembersAreStoredFirstThenTheBracketedGroup) {
  StorePersonal({Person("Ann", "1")});
  // Notes the order in which entries reach the personal phonebook.
  class Recorder : public FaxPhonebook {
   public:
    explicit Recorder(std::unique_ptr<FaxPhonebook> inner) : inner_(std::move(inner)) {}
    // Forwards untouched, so the phonebook list shows the real stored entries.
    bool GetAllEntries(std::vector<RecipientInfo>& entries) override {
      return inner_->GetAllEntries(entries);
    }
    // The key is noted before forwarding, so it is recorded even if the inner add fails.
    bool AddEntry(const RecipientInfo& entry) override {
      added.push_back(entry.key);
      return inner_->AddEntry(entry);
    }
    // Keys in the order AddEntry received them.
    std::vector<std::string> added;

   private:
    // Owns the original personal phonebook once the recorder takes its place.
    std::unique_ptr<FaxPhonebook> inner_;
  };
  plugin::fax::FaxState& state = plugin::fax::State();
  // The original is moved out of the state before reset, so reset replaces an empty pointer. The
  // state then owns the recorder, and current is a non-owning pointer to it, so the recorder sees
  // the entries whichever of the two pointers the save goes through.
  auto* recorder = new Recorder(std::move(state.personal));
  state.personal.reset(recorder);
  state.current = recorder;

  AddRecipient("Ann", "1");
  AddRecipient("Bob", "2-2");
  SaveGroup();
  EXPECT_TRUE(Visible("LanFax Add Group Window"));
  // The group dialog lists the current recipients as the prospective members.
  EXPECT_EQ((std::vector<std::string>{"Ann1", "Bob22"}), Keys(kGroupList));
  Change("LanFaxAddGroup Group Name", "Team");
  SaveGroupOK();

  EXPECT_EQ((std::vector<std::string>{"Bob22", "[Team]"}), recorder->added)
      << "the member not yet stored goes in first, the one already there is left alone";
  std::map<std::string, RecipientInfo> entries;
  for (RecipientInfo& entry : PersonalEntries()) entries[entry.key] = entry;
  // Exactly three entries are expected: Ann1, Bob22 and [Team].
  ASSERT_EQ(3u, entries.size());
  // Ann's stored entry keeps its empty organization and is not overwritten by the recipient's
  // copy.
  EXPECT_EQ("", entries["Ann1"].organization);
  const RecipientInfo& bob = entries["Bob22"];
  EXPECT_EQ("Individual", bob.type);
  EXPECT_EQ("Bob", bob.name);
  EXPECT_EQ("2-2", bob.faxNumber);
  EXPECT_EQ("Bob Ltd", bob.organization);
  EXPECT_EQ("", bob.groupMembers);
  const RecipientInfo& team = entries["[Team]"];
  EXPECT_EQ("[Team]", team.name);
  EXPECT_EQ("Group", team.type);
  // Members are listed by key, each followed by ';'; the group's own name is stored in brackets.
  EXPECT_EQ("Ann1;Bob22;", team.groupMembers);
  EXPECT_EQ("", team.faxNumber);
  EXPECT_FALSE(Visible("LanFax Add Group Window"));
  EXPECT_EQ(Keys(PersonalEntries()), Keys(kPhonebookList)) << "the phonebook list shows the group";
  EXPECT_EQ((std::vector<std::string>{"Ann1", "Bob22"}), Keys(kRecipientList))
      << "the recipients stay as they are";
}

// The first OK check runs with an empty recipient list. Reopening the dialog clears the name typed
// before.
TEST_F(SaveGroupTest, OkIsEnabledOnlyWithANameAndMembers) {
  SaveGroup();
  Change("LanFaxAddGroup Group Name", "Team");
  EXPECT_FALSE(Enabled("LanFaxAddGroup Ok Button")) << "no members";

  AddRecipient("Ann", "1");
  SaveGroup();
  EXPECT_FALSE(Enabled("LanFaxAddGroup Ok Button")) << "the name is empty on opening";
  Change("LanFaxAddGroup Group Name", "Team");
  EXPECT_TRUE(Enabled("LanFaxAddGroup Ok Button"));
  Change("LanFaxAddGroup Group Name", "");
  EXPECT_FALSE(Enabled("LanFaxAddGroup Ok Button"));
}

// A name with ';' is refused with a popup and nothing is stored. The window stays open until
// Cancel closes it.
TEST_F(SaveGroupTest, AGroupNameHoldingDelimitersIsRefused) {
  AddRecipient("Ann", "1");
  SaveGroup();
  Change("LanFaxAddGroup Group Name", "A;B");
  SaveGroupOK();
  EXPECT_TRUE(PersonalEntries().empty());
  EXPECT_TRUE(Visible("LanFax Add Group Window"));
  const auto popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("A name cannot hold the characters ; [ or ].", popups[0].message);
  SaveGroupCancel();
  EXPECT_FALSE(Visible("LanFax Add Group Window"));
}

// The group record is placed directly in the recipient list and focused. The log is read before
// SaveEntry to empty it, so only the level-3 refusal remains. The recipient dialog does not open.
TEST_F(SaveGroupTest, AGroupRecipientCannotBeSavedAsAnEntry) {
  StorePersonal({Person("Ann", "1"), Team("Pair", "Ann1;")});
  ShowAddRcptFromPBDialog();
  // Copy the group record itself into the recipient list.
  plugin::fax::AddRecord(kRecipientList, Team("Pair", "Ann1;"));
  Focus(kRecipientList, 0);
  Log();
  SaveEntry();
  EXPECT_EQ(
      std::vector<std::string>{LogEntry(
          3, "ProductPlugin", "SaveEntry() - A group entry cannot be saved to the phonebook")},
      Log());
  EXPECT_FALSE(Visible("LanFax Add Recipient Window"));
}

}  // namespace
