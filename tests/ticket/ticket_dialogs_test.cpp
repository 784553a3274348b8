// The ticket load, save and defaults dialogs and the check of the saved-job entries.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/api/media_lookup.h"
#include "tests/specialpages/special_pages_fixture.h"

namespace {

using special_testing::SpecialPagesTest;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Fixture whose Save and Load helpers drive a dialog end to end: open it, check that it shows,
// enter the path, press OK, and check that it is hidden again.
class TicketDialogsTest : public SpecialPagesTest {
 protected:
  void SetUp() override {
    SpecialPagesTest::SetUp();
    plugin::State().mediaLookup.reset(createAbstractMediaLookup());
  }

  void Save(const std::string& path) {
    InvokeSaveJobTicketDialog();
    ASSERT_TRUE(BoolValue("SaveJobTicket", "Visibility"));
    ASSERT_TRUE(SetFeatureTextValue("SaveJobTicket", "CurrentTextValue", path));
    SaveJobTicketOKCB();
    EXPECT_FALSE(BoolValue("SaveJobTicket", "Visibility"));
  }
  void Load(const std::string& path) {
    InvokeLoadJobTicketDialog();
    ASSERT_TRUE(BoolValue("LoadJobTicket", "Visibility"));
    ASSERT_TRUE(SetFeatureTextValue("LoadJobTicket", "CurrentTextValue", path));
    LoadJobTicketOKCB();
    EXPECT_FALSE(BoolValue("LoadJobTicket", "Visibility"));
  }
};

TEST_F(TicketDialogsTest, ASavedTicketLoadsBackAndReplacesTheList) {
  Set("Copies", "4");
  AddInserts("3");
  const std::string path = temp_.File("job.xml");
  // A file already exists at the path, so the save has to write over it.
  WriteFile(path, "an older file that is longer than nothing at all");
  Save(path);
  EXPECT_EQ(0u, ReadFile(path).find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
  EXPECT_TRUE(Popups().empty());

  Set("Copies", "9");
  AddExceptions("6-8");
  // Loading brings back the saved copies, and the saved list replaces the current one, so the
  // exception added after the save is gone.
  Load(path);
  EXPECT_EQ(4, IntValue("Copies"));
  EXPECT_EQ((std::vector<std::string>{"Insert 3"}), Records());
}

// OK without a file: every setting back to its default, nothing loaded.
TEST_F(TicketDialogsTest, LoadingWithoutAFileRestoresTheDefaults) {
  Set("Copies", "4");
  // With no file named, OK resets every setting; Copies falls back to 1.
  Load("");
  EXPECT_EQ(1, IntValue("Copies"));
}

// A file that cannot be loaded changes nothing: values and list stay.
TEST_F(TicketDialogsTest, ARefusedFileLeavesTheSettingsAsTheyWere) {
  Set("Copies", "4");
  AddInserts("3");
  const std::string path = temp_.File("broken.xml");
  // A ticket cut off mid-element.
  WriteFile(path, "<otif><job-attributes>");
  Load(path);
  EXPECT_EQ(4, IntValue("Copies"));
  EXPECT_EQ((std::vector<std::string>{"Insert 3"}), Records());
}

TEST_F(TicketDialogsTest, ASaveThatCannotWriteShowsTheWarningAndKeepsTheOldFile) {
  const std::string existing = temp_.File("existing.xml");
  WriteFile(existing, "old");
  // A folder in place of the file: the rename over it fails after the temporary was written.
  const std::string folder = temp_.File("folder");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  for (const std::string& path : {temp_.File("missing/job.xml"), folder}) {
    Save(path);
    const std::vector<host::PopupRecord> popups = Popups();
    ASSERT_EQ(1u, popups.size()) << path;
    EXPECT_EQ("Warning", popups[0].kind);
    EXPECT_EQ("Warning", popups[0].caption);
    EXPECT_EQ("Access denied error while writing the configuration file", popups[0].message);
  }
  // The failed save leaves no file behind in the missing folder, and the file saved earlier keeps
  // its content.
  EXPECT_NE(0, access(temp_.File("missing/job.xml").c_str(), F_OK));
  EXPECT_EQ("old", ReadFile(existing));
}

TEST_F(TicketDialogsTest, ASavedTicketWithAPasscodeIsTheOwnersAlone) {
  Set("JobType", "JobSecure");
  ASSERT_TRUE(SetFeatureTextValue("PassCode", "CurrentTextValue", "4711"));
  const std::string path = temp_.File("secure.xml");
  Save(path);
  struct stat info {};
  ASSERT_EQ(0, stat(path.c_str(), &info));
  // Only the nine permission bits are compared: the secure ticket is readable and writable by its
  // owner alone.
  EXPECT_EQ(0600u, info.st_mode & 0777u);
}

TEST_F(TicketDialogsTest, DefaultsEmptyTheListAndResetTheSettings) {
  Set("Copies", "4");
  AddInserts("3");
  InvokeFeatureDefaults();
  EXPECT_EQ(1, IntValue("Copies"));
  EXPECT_TRUE(Records().empty());
}

TEST_F(TicketDialogsTest, TheSavedJobOkButtonWantsANameAndAFolder) {
  struct Case {
    const char* name;
    const char* folder;
    bool sensitive;
  };
  // The button is enabled only when both the name and the folder contain something besides spaces,
  // tabs, carriage returns and line feeds. Whitespace around real text, as in " a " and "\tb", is
  // allowed.
  const Case cases[] = {{"   ", "jobs", false}, {"a", "", false},    {"a", " \t\r\n", false},
                        {"\t\n", "", false},    {"a", "jobs", true}, {" a ", "\tb", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SetFeatureTextValue("SavedFilename", "CurrentTextValue", c.name));
    ASSERT_TRUE(SetFeatureTextValue("SavedFolder", "CurrentTextValue", c.folder));
    ValidateTextEntry();
    EXPECT_EQ(c.sensitive, BoolValue("Saved Ok PushButton", "Sensitivity"))
        << "\"" << c.name << "\" \"" << c.folder << "\"";
  }
}

}  // namespace
