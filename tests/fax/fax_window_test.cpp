// The LAN fax window: opening remembers the settings and the recipients, OK keeps what was done,
// Cancel brings back both, the recipients in their former order.
#include "fax/fax_window.h"

#include <gtest/gtest.h>

#include "tests/fax/fax_fixture.h"

namespace {

using namespace fax_testing;
using plugin::fax::kRecipientList;

// Adds helpers that fill the recipient list and change it once the window is open.
class FaxWindowTest : public FaxTest {
 protected:
  // The recipients get the keys "Ann1", "Bob2" and "Cid3", in that order.
  void AddThree() {
    AddRecipient("Ann", "1");
    AddRecipient("Bob", "2");
    AddRecipient("Cid", "3");
  }
  // Changes made in the window: recipients removed and added, settings changed.
  void WorkInTheWindow() {
    // Changed from 1, so Cancel can be seen restoring it.
    Change("LanFax Pref Remove One", "0");
    // Removing index 0 three times empties the list from the front.
    for (int i = 0; i < 3; ++i) {
      Focus(kRecipientList, 0);
      RemoveFaxRecipientTest();
    }
    AddRecipient("Dan", "4");
    Change("LanFax Cover Sheet Notes", "changed");
    Change("LanFax Resolution", "2");
    Change("SendAtHr", "7");
    Change("Lan Fax TabSet", "2");
  }
};

TEST_F(FaxWindowTest, OpeningShowsTheFirstTabWithoutASelection) {
  AddThree();
  Focus(kRecipientList, 1);
  Change("Lan Fax TabSet", "1");
  // Opening resets the tab to 0 and the focus to -1, and copies the recipient list into the saved
  // list.
  plugin::fax::ShowLanFaxWindow();
  EXPECT_TRUE(Visible("Lan Fax Window"));
  EXPECT_EQ(0, IntValue("Lan Fax TabSet"));
  EXPECT_EQ(-1, IntValue("FaxRecipientListBoxDataGroup", "RecordInFocus"));
  EXPECT_EQ(Keys(kRecipientList), Keys(plugin::fax::kSavedRecipientList));
}

TEST_F(FaxWindowTest, CancelBringsBackTheRecipientsInOrderAndTheSettings) {
  AddThree();
  Change("LanFax Cover Sheet Notes", "original");
  plugin::fax::ShowLanFaxWindow();
  WorkInTheWindow();
  // The list must really have changed before Cancel is judged.
  ASSERT_EQ((std::vector<std::string>{"Dan4"}), Keys(kRecipientList));
  LanFaxWindowCancel();

  EXPECT_FALSE(Visible("Lan Fax Window"));
  EXPECT_EQ((std::vector<std::string>{"Ann1", "Bob2", "Cid3"}), Keys(kRecipientList));
  EXPECT_EQ("Bob Ltd", Records(kRecipientList)[1].organization) << "every field comes back";
  EXPECT_EQ("original", TextValue("LanFax Cover Sheet Notes"));
  EXPECT_EQ(0, IntValue("LanFax Resolution"));
  // 12 is the send hour before the window opened, since this test never set it.
  EXPECT_EQ(12, IntValue("SendAtHr"));
  EXPECT_EQ(1, IntValue("LanFax Pref Remove One"));
  EXPECT_TRUE(TextValue("Sender Info").find("Ann (1)") != std::string::npos)
      << "the summary shows the restored recipients: " << TextValue("Sender Info");
  EXPECT_TRUE(TextValue("Sender Info").find("original") != std::string::npos);
}

TEST_F(FaxWindowTest, OkKeepsWhatWasDone) {
  AddThree();
  plugin::fax::ShowLanFaxWindow();
  WorkInTheWindow();
  LanFaxWindowOK();
  EXPECT_FALSE(Visible("Lan Fax Window"));
  EXPECT_EQ((std::vector<std::string>{"Dan4"}), Keys(kRecipientList));
  EXPECT_EQ("changed", TextValue("LanFax Cover Sheet Notes"));
  EXPECT_EQ(2, IntValue("LanFax Resolution"));

  // A later Cancel returns to the state of this opening, not of the first.
  plugin::fax::ShowLanFaxWindow();
  AddRecipient("Eve", "5");
  LanFaxWindowCancel();
  EXPECT_EQ((std::vector<std::string>{"Dan4"}), Keys(kRecipientList));
}

TEST_F(FaxWindowTest, PrintingAFaxWithoutRecipientsOpensTheWindow) {
  Change("JobType", "JobLanFax");
  // Choosing a LAN fax job with no recipients makes the setup open the fax window.
  JobTypeSetup();
  EXPECT_TRUE(Visible("Lan Fax Window"));
}

}  // namespace
