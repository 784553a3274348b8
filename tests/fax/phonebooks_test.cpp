// The phonebooks: the personal one's folders and file (modes, refusal of a file that is not the
// user's), the phonebook list, the choice of phonebook and the preferences.
#include "fax/phonebooks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/fax/fax_fixture.h"

namespace {

using namespace fax_testing;
using plugin::fax::kPhonebookList;
using testing_support::LogEntry;

// lstat reports a symlink's own mode, not its target's, so a link is seen as a link.
mode_t Mode(const std::string& path) {
  struct stat info;
  EXPECT_EQ(0, lstat(path.c_str(), &info)) << path;
  return info.st_mode;
}

// The Sensitivity of a feature's SharedPB option. The tests expect "0" while no shared phonebook
// is named and "1" once one is named.
std::string OptionSensitivity(const std::string& feature) {
  std::string value;
  EXPECT_TRUE(host::ReadOptionProperty(feature, "SharedPB", "Sensitivity", value)) << feature;
  return value;
}

// Tests in this fixture drive start-up themselves, by calling Initialize or the phonebook
// functions directly.
class FreshInstallTest : public FaxTest {
 protected:
  FreshInstallTest() { startFax_ = false; }
};

// For umasks 0, 022 and 077 the folders still come out 01777 (sticky and open to all) and the file
// 0600, so the modes do not depend on the umask. The path is <data>/db/phonebook/user/<login>.db.
// The umask is restored before the result is checked.
TEST_F(FreshInstallTest, FoldersAreStickyAndOpenToAllAndTheFileIsTheOwnersAlone) {
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    testing_support::TempDir data;
    const mode_t before = umask(mask);
    const std::string path = plugin::fax::PreparePersonalPhonebookPath(data.path() + "/a/b", "ann");
    ASSERT_EQ(data.path() + "/a/b/db/phonebook/user/ann.db", path);
    auto phonebook = plugin::fax::OpenPersonalPhonebook(path, "InitializeFaxComponent");
    umask(before);
    ASSERT_NE(nullptr, phonebook);
    for (const char* dir : {"/a/b/db/phonebook", "/a/b/db/phonebook/user"}) {
      EXPECT_TRUE(S_ISDIR(Mode(data.path() + dir))) << dir;
      // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type
      // bits.
      EXPECT_EQ(01777u, Mode(data.path() + dir) & 07777u) << dir;
    }
    EXPECT_TRUE(S_ISREG(Mode(path)));
    EXPECT_EQ(0600u, Mode(path) & 07777u);
  }
}

// The phonebook is created at the login's path with Zoe added before Ann, and the scope closes it
// before start-up. Start-up must reopen the same file, keep its 0600 mode, list Ann1 before Zoe9,
// leave both shared-phonebook options insensitive, and log nothing at level 2. Log lines have the
// form level|source|text.
TEST_F(FreshInstallTest, StartUpOpensThePersonalPhonebookOfTheLoginName) {
  {
    const std::string path = plugin::fax::PreparePersonalPhonebookPath(temp_.path(), "ann");
    ASSERT_EQ(PersonalPath(), path);
    auto phonebook = plugin::fax::OpenPersonalPhonebook(path, "InitializeFaxComponent");
    ASSERT_NE(nullptr, phonebook);
    ASSERT_TRUE(phonebook->AddEntry(Person("Zoe", "9")));
    ASSERT_TRUE(phonebook->AddEntry(Person("Ann", "1")));
  }
  ASSERT_EQ(1, Initialize(1));
  EXPECT_EQ(PersonalPath(), TextValue("LanFax Personal PB Name"));
  ASSERT_NE(nullptr, plugin::fax::State().personal);
  EXPECT_EQ(0600u, Mode(PersonalPath()) & 07777u);
  EXPECT_EQ((std::vector<std::string>{"Ann1", "Zoe9"}), Keys(kPhonebookList))
      << "the phonebook list shows the personal phonebook in its order";
  EXPECT_EQ("0", OptionSensitivity("LanFax Default PB"));
  EXPECT_EQ("0", OptionSensitivity("Current PB Type"));
  for (const std::string& line : Log()) EXPECT_FALSE(line.starts_with("2|ProductPlugin|")) << line;
}

// A plain file named db blocks the folder. Start-up still returns 1, and exactly one level-2
// InitializeFax failure is logged. The lambda keeps only those lines, so other log entries do not
// matter.
TEST_F(FreshInstallTest, AFolderThatCannotBeMadeStopsFax) {
  testing_support::WriteFile(temp_.File("db"), "a file where the folder should be");
  EXPECT_EQ(1, Initialize(1)) << "the driver goes on without fax";
  EXPECT_EQ(std::vector<std::string>{LogEntry(
                2, "ProductPlugin",
                "InitializeFaxComponent() - Couldn't create directory for personal phonebook")},
            [&] {
              std::vector<std::string> failures;
              for (const std::string& line : Log())
                if (line.starts_with("2|ProductPlugin|InitializeFax")) failures.push_back(line);
              return failures;
            }());
}

// A symlink, a directory and a file of another owner are each refused. Under root a system file
// would belong to the user, so a fresh file is handed to another owner instead. Each refusal
// returns null and logs exactly one entry naming the path. The link's target stays empty.
TEST_F(FreshInstallTest, APhonebookFileThatIsNotTheUsersOwnIsRefused) {
  const std::string target = temp_.File("target.db");
  testing_support::WriteFile(target, "");
  const std::string link = temp_.File("link.db");
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
  const std::string folder = temp_.File("folder.db");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  // Someone else's file: as root, a file given away; otherwise a system file.
  std::string foreign = "/etc/passwd";
  if (geteuid() == 0) {
    foreign = temp_.File("foreign.db");
    testing_support::WriteFile(foreign, "");
    ASSERT_EQ(0, chown(foreign.c_str(), 65534, 65534));
  }
  for (const std::string& path : {link, folder, foreign}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(nullptr, plugin::fax::OpenPersonalPhonebook(path, "InitializeFaxComponent"));
    EXPECT_EQ(
        std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                          "InitializeFaxComponent() - Refusing the personal "
                                          "phonebook " +
                                              path + ": it is not a regular file of this user")},
        Log());
  }
  EXPECT_EQ("", testing_support::ReadFile(target)) << "the file behind the link was never opened";
}

// The symlink sits at the user's own phonebook path. Start-up still returns 1, but the personal
// phonebook stays null and choosing the current phonebook logs that.
TEST_F(FreshInstallTest, AForeignPhonebookAtTheUsersPathLeavesFaxWithoutAPersonalPhonebook) {
  std::string dir = temp_.path() + "/db/phonebook/user";
  ASSERT_EQ(0, testing_support::RunCommand("mkdir -p '" + dir + "'"));
  const std::string elsewhere = temp_.File("elsewhere.db");
  testing_support::WriteFile(elsewhere, "");
  ASSERT_EQ(0, symlink(elsewhere.c_str(), PersonalPath().c_str()));
  ASSERT_EQ(1, Initialize(1));
  const std::vector<std::string> log = Log();
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                 LogEntry(2, "ProductPlugin",
                                          "SetCurrentPBInfo() - Null personal phonebook")));
  EXPECT_EQ(nullptr, plugin::fax::State().personal);
  EXPECT_EQ("", testing_support::ReadFile(elsewhere))
      << "the file behind the link was never opened";
}

class PhonebooksTest : public FaxTest {};

// Type 1 fails because no shared phonebook is open; types 2 and -1 are out of range. The log is
// emptied before the loop, so each iteration sees exactly one entry. Every failure leaves the
// personal phonebook listed.
TEST_F(PhonebooksTest, SetCurrentPhonebookReportsWhatIsMissing) {
  struct Case {
    int type;
    const char* failure;
  } cases[] = {{1, "SetCurrentPBInfo() - Null shared phonebook"},
               {2, "SetCurrentPBInfo() - Invalid phonebook type"},
               {-1, "SetCurrentPBInfo() - Invalid phonebook type"}};
  StorePersonal({Person("Ann", "1")});
  Log();
  for (const Case& c : cases) {
    plugin::fax::SetCurrentPBInfo(c.type);
    EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin", c.failure)}, Log()) << c.type;
    EXPECT_EQ((std::vector<std::string>{"Ann1"}), Keys(kPhonebookList)) << "the list stays";
  }
}

// Naming a shared file makes both options sensitive. OK with "Default PB" set to 1 opens that
// file, lists its entries, and refuses AddEntry on it. Switching "Current PB Type" then re-lists
// whichever phonebook is chosen; the personal one is read again after the Store.
TEST_F(PhonebooksTest, TheSharedPhonebookOpensReadOnlyAndBecomesTheChoice) {
  const std::string shared = temp_.File("shared.db");
  Store(shared, {Person("Sam", "7"), Team("All", "Sam7;")});
  EXPECT_EQ("0", OptionSensitivity("Current PB Type"));

  ShowPreferencesDialog();
  EXPECT_TRUE(Visible("LanFax Preferences Dialog"));
  Change("LanFax Shared PB Name", shared);
  EXPECT_EQ("1", OptionSensitivity("LanFax Default PB"));
  EXPECT_EQ("1", OptionSensitivity("Current PB Type"));
  Change("LanFax Default PB", "1");
  PreferencesDialogOK();

  EXPECT_FALSE(Visible("LanFax Preferences Dialog"));
  ASSERT_NE(nullptr, plugin::fax::State().shared);
  EXPECT_FALSE(plugin::fax::State().shared->AddEntry(Person("Eve", "5"))) << "opened read-only";
  Log();
  EXPECT_EQ((std::vector<std::string>{"[All]", "Sam7"}), Keys(kPhonebookList));

  // Switching back and forth lists each phonebook.
  Store(PersonalPath(), {Person("Ann", "1")});
  Change("Current PB Type", "0");
  EXPECT_EQ((std::vector<std::string>{"Ann1"}), Keys(kPhonebookList));
  Change("Current PB Type", "1");
  EXPECT_EQ((std::vector<std::string>{"[All]", "Sam7"}), Keys(kPhonebookList));
}

// The shared path is set directly on the feature, without the dialog; choosing type 1 opens it
// then.
TEST_F(PhonebooksTest, ASharedPhonebookNamedInTheSettingsOpensWhenChosen) {
  const std::string shared = temp_.File("shared.db");
  Store(shared, {Person("Sam", "7")});
  SetFeatureTextValue("LanFax Shared PB Name", "CurrentTextValue", shared);
  Change("Current PB Type", "1");
  EXPECT_EQ((std::vector<std::string>{"Sam7"}), Keys(kPhonebookList));
  ASSERT_NE(nullptr, plugin::fax::State().shared);
  EXPECT_FALSE(plugin::fax::State().shared->AddEntry(Person("Eve", "5"))) << "opened read-only";
}

// The personal path's folder and the shared file both do not exist, so neither opens. After OK the
// former personal phonebook stays listed and keeps receiving saves.
TEST_F(PhonebooksTest, APhonebookThatCannotBeOpenedLeavesTheFormerOne) {
  StorePersonal({Person("Ann", "1")});
  ShowPreferencesDialog();
  Change("LanFax Personal PB Name", temp_.File("missing-folder/x.db"));
  Change("LanFax Shared PB Name", temp_.File("missing.db"));
  PreferencesDialogOK();
  EXPECT_EQ((std::vector<std::string>{"Ann1"}), Keys(kPhonebookList));
  // Storing still goes to the former personal phonebook.
  EXPECT_TRUE(plugin::fax::saveRecipientToPhonebook(Person("Bob", "2")));
  EXPECT_EQ((std::vector<std::string>{"Ann1", "Bob2"}), Keys(PersonalEntries()));
}

// The new file is created with mode 0600 and is empty. Saves go to it, and the former file still
// holds only Ann1.
TEST_F(PhonebooksTest, ANewPersonalPhonebookReplacesTheFormerOne) {
  const std::string other = temp_.File("other.db");
  StorePersonal({Person("Ann", "1")});
  ShowPreferencesDialog();
  Change("LanFax Personal PB Name", other);
  PreferencesDialogOK();
  EXPECT_TRUE(Keys(kPhonebookList).empty()) << "the new phonebook is listed";
  EXPECT_EQ(0600u, Mode(other) & 07777u);
  EXPECT_TRUE(plugin::fax::saveRecipientToPhonebook(Person("Bob", "2")));
  EXPECT_EQ((std::vector<std::string>{"Bob2"}), Keys(StoredEntries(other)));
  EXPECT_EQ((std::vector<std::string>{"Ann1"}), Keys(PersonalEntries()));
}

// Cancel restores the empty shared name, the login's personal path and the "Remove One" default of
// 1.
TEST_F(PhonebooksTest, PreferencesCancelRestoresTheFourPreferences) {
  ShowPreferencesDialog();
  Change("LanFax Shared PB Name", "/somewhere/shared.db");
  Change("LanFax Personal PB Name", "/somewhere/mine.db");
  Change("LanFax Pref Remove One", "0");
  PreferencesDialogCancel();
  EXPECT_FALSE(Visible("LanFax Preferences Dialog"));
  EXPECT_EQ("", TextValue("LanFax Shared PB Name"));
  EXPECT_EQ(PersonalPath(), TextValue("LanFax Personal PB Name"));
  EXPECT_EQ(1, IntValue("LanFax Pref Remove One"));
}

// Only the exact key "Ann1" is found; the name alone is not a key. A miss writes no log entry, but
// an empty string logs.
TEST_F(PhonebooksTest, FindingInThePersonalPhonebookNeedsAKey) {
  StorePersonal({Person("Ann", "1")});
  Log();
  EXPECT_TRUE(plugin::fax::FindRecipientInPersonalPB("Ann1"));
  EXPECT_FALSE(plugin::fax::FindRecipientInPersonalPB("Ann"));
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(plugin::fax::FindRecipientInPersonalPB(""));
  EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                              "FindRecipientInPersonalPB() - Empty search string")},
            Log());
}

}  // namespace
