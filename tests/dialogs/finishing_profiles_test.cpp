// Finishing profiles: the set-up dialog's buttons, adding, renaming and removing profiles, the
// job's profile kept through the set-up dialog, the choice dialog, and the failure texts.
#include "dialogs/finishing_profiles.h"

#include <string>
#include <vector>

#include "core/entry_points.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::LoadEditedDescription;
using ticket_testing::SetInt;
using ticket_testing::SetText;

// The dynamic feature group that holds the finishing profiles, one record per profile with its
// name in InstOptDFAProfileName; its RecordInFocus value is the selected row, and -1 means no row
// is selected.
constexpr const char* kGroup = "InstOptDFAProfileGroup";

class FinishingProfilesTest : public PluginTest {
 protected:
  // The fixture runs in GenerateSettings mode. The trailing Log() drains what start-up logged, so
  // a test that reads the log sees only the lines its own calls produce.
  void SetUp() override {
    PluginTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
    Log();
  }

  // Records are appended in the order given, so the names' indexes match the rows that Select
  // uses. A failing ASSERT inside this void helper returns only from the helper, not from the
  // test.
  static void AddProfiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      AttributeMap record;
      record["InstOptDFAProfileName"] = name;
      ASSERT_TRUE(FetchDynamicFeatureGroup(kGroup)->AddRecord(record));
    }
  }

  // Reads each row's name through plugin::ProfileNameAt. A row whose name cannot be read shows as
  // "?", so the list comparisons fail visibly instead of the test stopping.
  static std::vector<std::string> Profiles() {
    std::vector<std::string> names;
    const int count = FetchDynamicFeatureGroup(kGroup)->RecordCount();
    for (int k = 0; k < count; ++k) names.push_back(plugin::ProfileNameAt(k).value_or("?"));
    return names;
  }

  // The user selects a row of the list.
  static void Select(int index) {
    // The focus is written before the list handler runs, because DFAProfileListItemSelected acts
    // on the row already in focus. Select(-1) therefore clears the selection.
    ASSERT_TRUE(SetFeatureIntValue(kGroup, "RecordInFocus", index));
    DFAProfileListItemSelected();
  }

  // Adds or renames through the name dialog, as the user types `name` and presses OK.
  static void NameDialog(void (*open)(), const std::string& name) {
    // `open` is DFAProfileAdd or DFAProfileEdit. The name is typed only after opening, because Add
    // empties the field and Edit fills it with the selected profile's name.
    open();
    SetText("ManualDFAProfileName", name);
    DFAManualDialogOK();
  }

  // Returns the row in focus, or -1 when none is.
  int Focus() { return IntValue(kGroup, "RecordInFocus"); }
};

TEST_F(FinishingProfilesTest, SetupDialogButtonsFollowDeviceCommunication) {
  struct Case {
    int bidi;
    bool visible;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SetInt("BiDiActivation", c.bidi);
    // Profiles pile up across the two cases, so the second case adds a second "A". AddRecord has
    // to accept the duplicate name for the ASSERT to hold.
    AddProfiles({"A"});
    ASSERT_TRUE(SetFeatureIntValue(kGroup, "RecordInFocus", 0));
    // Opening the set-up dialog drops the focus set just before to -1. That is why Edit and Remove
    // start insensitive while Add stays sensitive.
    InvokeDFAProfileDialog();
    EXPECT_TRUE(BoolValue("DFAProfileSetupDialog", "Visibility"));
    EXPECT_EQ(-1, Focus());
    for (const char* button : {"DFAProfileAdd", "DFAProfileEdit", "DFAProfileRemove"})
      EXPECT_EQ(c.visible, BoolValue(button, "Visibility")) << button << " bidi " << c.bidi;
    if (c.visible) {
      EXPECT_TRUE(BoolValue("DFAProfileAdd", "Sensitivity"));
      EXPECT_FALSE(BoolValue("DFAProfileEdit", "Sensitivity"));
      EXPECT_FALSE(BoolValue("DFAProfileRemove", "Sensitivity"));
    }
    DFAProfileDialogOK();
    EXPECT_FALSE(BoolValue("DFAProfileSetupDialog", "Visibility"));
  }
}

// When the set-up dialog is not open, selecting a row both enables the row buttons and applies the
// profile: DFAFlag becomes 1.
TEST_F(FinishingProfilesTest, SelectingARowEnablesEditAndRemove) {
  AddProfiles({"A", "B"});
  Select(1);
  EXPECT_TRUE(BoolValue("DFAProfileEdit", "Sensitivity"));
  EXPECT_TRUE(BoolValue("DFAProfileRemove", "Sensitivity"));
  EXPECT_EQ(1, IntValue("DFAFlag"));
  Select(-1);
  EXPECT_FALSE(BoolValue("DFAProfileEdit", "Sensitivity"));
  EXPECT_FALSE(BoolValue("DFAProfileRemove", "Sensitivity"));
}

TEST_F(FinishingProfilesTest, AddRenameAndRemove) {
  InvokeDFAProfileDialog();
  // Text left in the name field from earlier is cleared when Add opens the name dialog.
  SetText("ManualDFAProfileName", "left over");
  DFAProfileAdd();
  EXPECT_EQ("", TextValue("ManualDFAProfileName"));
  EXPECT_TRUE(BoolValue("DFAProfileManualDialog", "Visibility"));
  SetText("ManualDFAProfileName", "Gloss");
  DFAManualDialogOK();
  EXPECT_FALSE(BoolValue("DFAProfileManualDialog", "Visibility"));
  NameDialog(DFAProfileAdd, "Matte");
  NameDialog(DFAProfileAdd, "Coated");
  // New profiles are appended, in the order they are added.
  EXPECT_EQ((std::vector<std::string>{"Gloss", "Matte", "Coated"}), Profiles());

  // A renamed profile moves to the end of the list.
  Select(0);
  // Edit pre-fills the name field with the profile in focus. OK then removes that record and
  // appends the new name, so "Gloss" at row 0 comes back as "Gloss 2" at row 2.
  DFAProfileEdit();
  EXPECT_EQ("Gloss", TextValue("ManualDFAProfileName"));
  SetText("ManualDFAProfileName", "Gloss 2");
  DFAManualDialogOK();
  EXPECT_EQ((std::vector<std::string>{"Matte", "Coated", "Gloss 2"}), Profiles());
  EXPECT_EQ(-1, Focus());
  EXPECT_FALSE(BoolValue("DFAProfileEdit", "Sensitivity"));

  // An empty name changes nothing; neither does Cancel.
  Select(1);
  // An empty name, just like Cancel, leaves the list alone. Both still end with the focus cleared.
  NameDialog(DFAProfileEdit, "");
  EXPECT_EQ((std::vector<std::string>{"Matte", "Coated", "Gloss 2"}), Profiles());
  Select(1);
  DFAProfileEdit();
  SetText("ManualDFAProfileName", "Other");
  DFAManualDialogCancel();
  EXPECT_FALSE(BoolValue("DFAProfileManualDialog", "Visibility"));
  EXPECT_EQ(-1, Focus());
  EXPECT_EQ((std::vector<std::string>{"Matte", "Coated", "Gloss 2"}), Profiles());

  Select(1);
  // Removing row 1 ("Coated") moves "Gloss 2" up from row 2 to row 1. The focus goes to -1, so
  // Remove turns insensitive again.
  DFAProfileRemove();
  EXPECT_EQ((std::vector<std::string>{"Matte", "Gloss 2"}), Profiles());
  EXPECT_EQ(-1, Focus());
  EXPECT_FALSE(BoolValue("DFAProfileRemove", "Sensitivity"));
}

TEST_F(FinishingProfilesTest, SetupOkFollowsWhetherProfilesRemain) {
  // The menu item is hidden first so the test can see OK make it visible once a profile exists.
  SetFeatureBoolValue("DFAMenuItem", "Visibility", false);
  InvokeDFAProfileDialog();
  NameDialog(DFAProfileAdd, "Gloss");
  DFAProfileDialogOK();
  EXPECT_TRUE(BoolValue("DFAMenuItem", "Visibility"));
  EXPECT_TRUE(BoolValue("DFAMenuItem", "Sensitivity"));

  InvokeDFAProfileDialog();
  Select(0);
  DFAProfileRemove();
  // After the last profile is removed, OK leaves the menu item insensitive, clears DFAFlag and
  // leaves no row in focus.
  DFAProfileDialogOK();
  EXPECT_FALSE(BoolValue("DFAMenuItem", "Sensitivity"));
  EXPECT_EQ(0, IntValue("DFAFlag"));
  EXPECT_EQ(-1, Focus());
}

// Editing the list selects rows, but the job keeps the profile it had, wherever that profile
// now stands; a removed profile is no longer applied, and selecting a row applies nothing.
TEST_F(FinishingProfilesTest, SetupDialogKeepsTheJobsProfile) {
  struct Case {
    const char* name;
    void (*edit)();
    // The RecordInFocus expected after OK, that is, the row where the job's profile now stands.
    int focus;
    const char* profile;  // the job's profile afterwards, null for none
    const char* summary;
  };
  // Each case starts from A, B, C with B (row 1) applied. Removing A moves B to row 0. Renaming B
  // sends "B2" to the end, row 2. Renaming A sends "A2" to the end, which leaves B at row 0.
  // Removing B clears the profile and the summary falls back to "- No Finishing". Selecting C
  // alone returns the focus to B's row 1.
  const Case cases[] = {
      {"another profile removed before it",
       [] {
         Select(0);
         DFAProfileRemove();
       },
       0, "B", "- DFA Finisher Profiles"},
      {"the profile renamed",
       [] {
         Select(1);
         NameDialog(DFAProfileEdit, "B2");
       },
       2, "B2", "- DFA Finisher Profiles"},
      {"another profile renamed",
       [] {
         Select(0);
         NameDialog(DFAProfileEdit, "A2");
       },
       0, "B", "- DFA Finisher Profiles"},
      {"the profile removed",
       [] {
         Select(1);
         DFAProfileRemove();
       },
       -1, nullptr, "- No Finishing"},
      {"only selected", [] { Select(2); }, 1, "B", "- DFA Finisher Profiles"},
  };
  for (const Case& c : cases) {
    // The group is emptied first, so every case sees exactly three rows.
    FetchDynamicFeatureGroup(kGroup)->RemoveAllRecords();
    AddProfiles({"A", "B", "C"});
    Select(1);
    // The profile is applied through the choice dialog's OK, which sets the job's profile that the
    // edit must then keep.
    InvokeDFAFinishingDialog();
    DFAFinishingDialogOK();
    ASSERT_EQ(1, IntValue("DFAFlag"));

    InvokeDFAProfileDialog();
    c.edit();
    DFAProfileDialogOK();
    EXPECT_EQ(c.focus, Focus()) << c.name;
    EXPECT_EQ(c.profile ? 1 : 0, IntValue("DFAFlag")) << c.name;
    if (c.profile) {
      EXPECT_EQ(c.profile, plugin::ProfileNameAt(c.focus)) << c.name;
    }
    EXPECT_EQ(c.summary, TextValue("Finishing Menu")) << c.name;
  }

  // A job without a profile gets none from a row selected in the set-up dialog.
  DFAFinishingDialogCancel();
  InvokeDFAProfileDialog();
  Select(0);
  DFAProfileDialogOK();
  EXPECT_EQ(-1, Focus());
  EXPECT_EQ(0, IntValue("DFAFlag"));
}

TEST_F(FinishingProfilesTest, ChoiceDialogAppliesTheProfileInFocus) {
  AddProfiles({"Gloss", "Matte"});
  SetInt("DFAFlag", 1);
  // With no row in focus, opening the choice dialog sets DFAFlag to 0 even though it was 1 just
  // before.
  InvokeDFAFinishingDialog();
  EXPECT_TRUE(BoolValue("DFAProfileFinishingDialog", "Visibility"));
  EXPECT_EQ(0, IntValue("DFAFlag"));  // nothing in focus yet
  Select(1);
  // OK applies the row in focus: DFAFlag is 1, the focus stays on row 1, and the summary names the
  // profiles.
  DFAFinishingDialogOK();
  EXPECT_FALSE(BoolValue("DFAProfileFinishingDialog", "Visibility"));
  EXPECT_EQ(1, IntValue("DFAFlag"));
  EXPECT_EQ(1, Focus());
  EXPECT_EQ("- DFA Finisher Profiles", TextValue("Finishing Menu"));

  InvokeDFAFinishingDialog();
  EXPECT_EQ(1, IntValue("DFAFlag"));
  // Cancel keeps nothing. It clears the focus and DFAFlag even though a profile was applied before
  // the dialog opened, and the summary returns to "- No Finishing".
  DFAFinishingDialogCancel();
  EXPECT_FALSE(BoolValue("DFAProfileFinishingDialog", "Visibility"));
  EXPECT_EQ(-1, Focus());
  EXPECT_EQ(0, IntValue("DFAFlag"));
  EXPECT_EQ("- No Finishing", TextValue("Finishing Menu"));
}

TEST_F(FinishingProfilesTest, MissingFeaturesAreLoggedWithTheirTexts) {
  // Each listed feature is edited to an empty entry; the expected texts show those features as not
  // found.
  LoadEditedDescription({{"DFAProfileSetupDialog", ""},
                         {"DFAProfileManualDialog", ""},
                         {"DFAProfileFinishingDialog", ""},
                         {kGroup, ""}});
  // Drains the lines logged while loading, so only the calls below are counted.
  Log();
  InvokeDFAProfileDialog();
  DFAProfileDialogOK();
  DFAProfileAdd();
  SetText("ManualDFAProfileName", "Gloss");
  DFAManualDialogOK();
  DFAManualDialogCancel();
  InvokeDFAFinishingDialog();
  DFAFinishingDialogOK();
  DFAFinishingDialogCancel();
  std::vector<std::string> failures;
  for (const std::string& line : Log())
    if (line.starts_with("2|")) failures.push_back(line);
  // The texts follow the call order. DFAManualDialogOK logs two lines, the profile group first and
  // then its dialog, so it goes on after the group lookup fails.
  const char* texts[] = {
      "InvokeDFAProfileDialog() - Cannot find feature DFAProfileSetupDialog",
      "DFAProfileDialogOK() - Cannot find feature DFAProfileSetupDialog",
      "DFAProfileAdd() - Cannot find feature DFAProfileManualDialog",
      "DFAManualDialogOK() - Cannot find feature InstOptDFAProfileGroup",
      "DFAManualDialogOK() - Cannot find feature DFAProfileManualDialog",
      "DFAManualDialogCancel() - Cannot find feature DFAProfileManualDialog",
      "InvokeDFAFinishingDialog() - Cannot find feature InvokeDFAFinishingDialog",
      "DFAFinsihingDialogOK() - Cannot find feature DFAProfileFinishingDialog",
      "DFAFinishingDialogCancel() - Cannot find feature DFAProfileFinishingDialog",
  };
  std::vector<std::string> expected;
  // LogEntry builds the full line for level 2 under "ProductPlugin", in the same form as the
  // captured lines.
  for (const char* text : texts) expected.push_back(LogEntry(2, "ProductPlugin", text));
  EXPECT_EQ(expected, failures);
}

TEST_F(FinishingProfilesTest, EditWordsItsMissingDialog) {
  LoadEditedDescription({{"DFAProfileManualDialog", ""}});
  AddProfiles({"Gloss"});
  Select(0);
  Log();
  // Edit still fills the name field from the selected profile when its dialog is missing, and logs
  // exactly one line.
  DFAProfileEdit();
  EXPECT_EQ("Gloss", TextValue("ManualDFAProfileName"));
  std::vector<std::string> failures;
  for (const std::string& line : Log())
    if (line.starts_with("2|")) failures.push_back(line);
  EXPECT_EQ(
      (std::vector<std::string>{LogEntry(
          2, "ProductPlugin", "DFAProfileEdit() - Cannot find feature DFAProfileManualDialog")}),
      failures);
}

}  // namespace
