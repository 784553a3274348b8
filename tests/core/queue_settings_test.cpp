// Saving the queue settings: the mode of ".settings" under the umask, after the file it replaces
// and when it holds a passcode, a symbolic link kept, temporary files of interrupted saves
// removed, and which tickets count as private.
#include "core/queue_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::PluginTest;
using testing_support::ReadFile;
using testing_support::WriteFile;

class QueueSettingsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
    Log();
  }

  // The button ends the process, so the save runs in a child.
  static void Save() { EXPECT_EXIT(WriteQueueSettings(), ::testing::ExitedWithCode(0), ""); }

  static void UseSecurePrintPasscode() {
    ASSERT_TRUE(SetFeatureIntValue("JobType", "CurrentIntValue", 1));
    ASSERT_TRUE(SetFeatureTextValue("PassCode", "CurrentTextValue", "1234"));
  }

  static mode_t ModeOf(const std::string& path) {
    struct stat info;
    EXPECT_EQ(0, stat(path.c_str(), &info)) << path;
    return info.st_mode & 07777;
  }

  // Names in the queue folder (or `folder`) that start with `prefix`.
  std::vector<std::string> Names(const std::string& prefix, const std::string& folder = "") {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.empty() ? temp_.path() : folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct ModeCase {
  const char* name;
  mode_t umask;
  int existingMode;  // mode of the file replaced; -1 when there is none
  bool symlink;      // ".settings" is a relative link to "real/queue.ticket"
  bool passcode;
  mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class SettingsModeTest : public QueueSettingsTest,
                         public ::testing::WithParamInterface<ModeCase> {};

// Each case runs in a process of its own, so changing the umask touches no other test.
TEST_P(SettingsModeTest, TheSavedFileHasTheExpectedMode) {
  const ModeCase& c = GetParam();
  umask(c.umask);
  std::string target = temp_.File(".settings");
  if (c.symlink) {
    ASSERT_EQ(0, mkdir(temp_.File("real").c_str(), 0755));
    target = temp_.File("real/queue.ticket");
    ASSERT_EQ(0, symlink("real/queue.ticket", temp_.File(".settings").c_str()));
  }
  if (c.existingMode >= 0) {
    WriteFile(target, "old settings");
    ASSERT_EQ(0, chmod(target.c_str(), static_cast<mode_t>(c.existingMode)));
  }
  if (c.passcode) UseSecurePrintPasscode();

  Save();

  struct stat link;
  ASSERT_EQ(0, lstat(temp_.File(".settings").c_str(), &link));
  EXPECT_EQ(c.symlink, S_ISLNK(link.st_mode));
  const std::string ticket = ReadFile(target);
  EXPECT_NE(std::string::npos, ticket.find("<otif version=\"2.07\">")) << ticket;
  EXPECT_EQ(c.passcode, plugin::TicketHoldsPasscodeOrAccountingCode(ticket)) << ticket;
  EXPECT_EQ(c.expected, ModeOf(target)) << std::oct << ModeOf(target);
  // Nothing is left beside the file but the file.
  EXPECT_EQ(std::vector<std::string>{".settings"}, Names(".settings"));
  if (c.symlink) {
    EXPECT_EQ(std::vector<std::string>{"queue.ticket"}, Names("queue", temp_.File("real")));
  }
}

const ModeCase kModeCases[] = {
    {"NewFileUnderUmask077", 077, -1, false, false, 0600},
    {"NewFileUnderUmask022", 022, -1, false, false, 0644},
    {"NewFileUnderUmask027", 027, -1, false, false, 0640},
    {"NewFileWithAPasscode", 022, -1, false, true, 0600},
    {"ExistingOwnerOnlyFileStaysOwnerOnly", 022, 0600, false, false, 0600},
    {"ExistingFileKeepsItsModeWhateverTheUmask", 077, 0644, false, false, 0644},
    {"ExistingReadableFileWithAPasscodeBecomesOwnerOnly", 022, 0644, false, true, 0600},
    {"ExistingGroupFileWithAPasscodeBecomesOwnerOnly", 002, 0664, false, true, 0600},
    {"SymlinkIsKeptAndItsTargetKeepsItsMode", 022, 0640, true, false, 0640},
    {"SymlinkTargetWithAPasscodeBecomesOwnerOnly", 022, 0644, true, true, 0600},
    {"DanglingSymlinkGetsItsTargetCreated", 022, -1, true, false, 0644},
};

INSTANTIATE_TEST_SUITE_P(Saves, SettingsModeTest, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& row) {
                           return std::string(row.param.name);
                         });

// A temporary file of a save interrupted more than a minute ago is removed; a fresh one may be
// another process's save in progress, and names of another pattern are not ours.
TEST_F(QueueSettingsTest, StaleTemporaryFilesOfInterruptedSavesAreRemoved) {
  const std::pair<const char*, int> files[] = {
      {".settings.AbC123", 120},  // stale: removed
      {".settings.XyZ789", 0},    // a save in progress
      {".settings.Ab_123", 120},  // not a temporary name
      {".settings.AbC1234", 120}, {".settings.old", 120}, {"other.AbC123", 120},
  };
  const std::time_t now = std::time(nullptr);
  for (const auto& [name, age] : files) {
    WriteFile(temp_.File(name), "partial");
    const timespec times[2] = {{now - age, 0}, {now - age, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, temp_.File(name).c_str(), times, 0)) << name;
  }
  Save();
  EXPECT_EQ((std::vector<std::string>{".settings", ".settings.AbC1234", ".settings.Ab_123",
                                      ".settings.XyZ789", ".settings.old"}),
            Names(".settings"));
  EXPECT_EQ(std::vector<std::string>{"other.AbC123"}, Names("other"));
}

// Private means what the settings ticket holds: a passcode or an accounting code that a ticket
// callback wrote with a value. Confirmations and values the job does not use are never saved.
TEST_F(QueueSettingsTest, TicketsWithAPasscodeOrAnAccountingCodeArePrivate) {
  struct Case {
    const char* what;
    int jobType;
    int saveSecureJob;
    int accountingSystem;
    std::vector<std::pair<const char*, const char*>> texts;
    bool holds;
  };
  const Case cases[] = {
      {"defaults", 0, 0, 0, {}, false},
      {"secure print passcode", 1, 0, 0, {{"PassCode", "1234"}}, true},
      {"secure print without a passcode", 1, 0, 0, {{"ConfirmPass", "1234"}}, false},
      {"passcode of a normal job", 0, 0, 0, {{"PassCode", "1234"}, {"ConfirmPass", "1234"}}, false},
      {"protected saved job", 4, 1, 0, {{"SecureSavedPassCode", "12"}}, true},
      {"unprotected saved job",
       4,
       0,
       0,
       {{"SecureSavedPassCode", "12"}, {"SecureSavedConfirmPass", "12"}},
       false},
      {"accounting user", 0, 0, 1, {{"JBAUserID", "alice"}}, true},
      {"accounting user passcode", 0, 0, 1, {{"JBAUserPasscode", "99"}}, true},
      {"accounting account", 0, 0, 1, {{"JBAAccountID", "7"}}, true},
      {"billing identifier", 0, 0, 4, {{"JBABillID", "b1"}}, true},
      {"billing passcode", 0, 0, 4, {{"JBABillPasscode", "55"}}, true},
      {"accounting codes with accounting off", 0, 0, 0, {{"JBAUserID", "alice"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFeaturesToDefaults();
    ASSERT_TRUE(SetFeatureIntValue("JobType", "CurrentIntValue", c.jobType));
    ASSERT_TRUE(SetFeatureIntValue("SaveSecureJob", "CurrentIntValue", c.saveSecureJob));
    plugin::State().accountingSystem = c.accountingSystem;
    for (const auto& [feature, value] : c.texts)
      ASSERT_TRUE(SetFeatureTextValue(feature, "CurrentTextValue", value)) << feature;
    std::string ticket;
    ASSERT_TRUE(GetMasterFeatureList()->GenerateOutput(ticket, kOutputTicket, 1, "", ""));
    EXPECT_EQ(c.holds, plugin::TicketHoldsPasscodeOrAccountingCode(ticket)) << ticket;
  }
}

}  // namespace
