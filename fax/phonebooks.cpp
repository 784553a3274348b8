// The fax phonebooks: the personal one under the user's data folder, the shared one named in the
// preferences, the list box that mirrors the current one, and the preferences dialog.
#include "fax/phonebooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/entry_points.h"
#include "core/export.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "dialogs/dialog_transactions.h"
#include "fax/fax_state.h"

namespace plugin::fax {
namespace {

constexpr const char* kPersonalName = "LanFax Personal PB Name";
constexpr const char* kSharedName = "LanFax Shared PB Name";
constexpr const char* kDefaultPhonebook = "LanFax Default PB";
constexpr const char* kCurrentType = "Current PB Type";
constexpr const char* kPreferencesDialog = "LanFax Preferences Dialog";
// The preferences dialog's transaction: these four values are saved when it opens and put back by
// its Cancel.
constexpr const char* kPreferenceMembers[] = {kDefaultPhonebook, kPersonalName, kSharedName,
                                              "LanFax Pref Remove One"};

// The lists whose option 1 chooses the shared phonebook.
constexpr const char* kPhonebookChoices[] = {kDefaultPhonebook, kCurrentType};

// What InitializeFaxComponent needs of each list box, in the order it looks, with the failure.
struct RequiredBox {
  ListBox box;
  const char* failure;
};
// InitializeFaxComponent checks these boxes in this order and fails with the message of the first
// one that is missing; two of the boxes share a message.
constexpr RequiredBox kRequiredBoxes[] = {
    {kRecipientList, "Couldn't find recipient list dynamic feature group"},
    {kSavedRecipientList, "Couldn't find recipient list dynamic feature group"},
    {kGroupList, "Couldn't find group member list dynamic feature group"},
    {kTemporaryList, "Couldn't find current list dynamic feature group"},
    {kPhonebookList, "Couldn't find phonebook list dynamic feature group"},
};

// The phonebook is opened read-write or read-only as asked; a failed creation is logged with the
// path, and the null pointer is still returned.
std::unique_ptr<FaxPhonebook> Open(const std::string& path, bool readOnly, const char* routine) {
  std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path, readOnly));
  if (!phonebook) LogFailure(routine, "Couldn't open the phonebook " + path);
  return phonebook;
}

// Creates `dir` when it is missing: sticky and writable by everyone whatever the umask (the mode
// is set after mkdir, which the umask narrows).
bool MakeSharedDirectory(const std::string& dir) {
  struct stat info;
  // Any existing path returns true at once and keeps its mode; only a folder made here is given
  // 01777.
  if (stat(dir.c_str(), &info) == 0) return true;
  // EEXIST means the folder appeared between stat and mkdir; chmod still runs on it.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return chmod(dir.c_str(), 01777) == 0;
}

// Switches option 1 of both phonebook lists; a missing feature list, feature or option is passed
// over.
void EnableSharedChoice(bool enabled) {
  MasterFeatureList* features = GetMasterFeatureList();
  for (const char* list : kPhonebookChoices) {
    Feature* feature = features ? features->FindFeature(list) : nullptr;
    if (FeatureOption* shared = feature ? feature->OptionAt(kSharedPhonebook) : nullptr)
      shared->SetBoolProperty("Sensitivity", enabled);
  }
}

// Replaces the phonebook `held` by the one at `path` when the path changed and it opens; the
// former one stays when the new one cannot be opened.
void ReopenIfRenamed(const std::string& name, std::string& path,
                     std::unique_ptr<FaxPhonebook>& held, bool shared) {
  // An unchanged path keeps the phonebook that is already open.
  if (name == path) return;
  std::unique_ptr<FaxPhonebook> replacement =
      shared ? OpenSharedPhonebook(name, "PreferencesDialogOK")
             : OpenPersonalPhonebook(name, "PreferencesDialogOK");
  if (!replacement) return;
  FaxState& state = State();
  // current is pointed at the replacement before the move, because the assignment destroys the
  // former phonebook, which current may point to.
  if (state.current == held.get()) state.current = replacement.get();
  held = std::move(replacement);
  // The path changes only after a successful open, so a path that failed to open is tried again at
  // the next OK.
  path = name;
}

}  // namespace

std::string PreparePersonalPhonebookPath(const std::string& base, const std::string& login) {
  // The data folder and its db/ are the user's own and made as any folder is (the umask
  // applies); the two phonebook folders below them are shared.
  const std::string parents = base + "/db";
  bool made = true;
  // Creates each prefix of base/db in turn; for "/opt/app" it tries "/opt", then "/opt/app", then
  // "/opt/app/db". Starting the search at 1 skips the leading '/', and the first failure ends the
  // loop.
  for (std::size_t end = parents.find('/', 1); made; end = parents.find('/', end + 1)) {
    const std::string parent = parents.substr(0, end);
    struct stat info;
    if (stat(parent.c_str(), &info) != 0 && mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST)
      made = false;
    if (end == std::string::npos) break;
  }
  std::string dir = base + "/db/phonebook";
  // Two levels, base/db/phonebook and then base/db/phonebook/user, both made shared; a failure at
  // the first level skips the second.
  for (int level = 0; made && level < 2; ++level, dir += "/user") made = MakeSharedDirectory(dir);
  if (!made) {
    LogFailure("InitializeFaxComponent", "Couldn't create directory for personal phonebook");
    return {};
  }
  // For example, the login "u1" gives base + "/db/phonebook/user/u1.db".
  return base + "/db/phonebook/user/" + login + ".db";
}

std::unique_ptr<FaxPhonebook> OpenPersonalPhonebook(const std::string& path, const char* routine) {
  struct stat info;
  // lstat does not follow links, so a symlink at the path counts as not regular and is refused, as
  // is a file whose owner is not the effective user.
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
      LogFailure(routine, "Refusing the personal phonebook " + path +
                              ": it is not a regular file of this user");
      return nullptr;
    }
  } else {
    // O_EXCL and O_NOFOLLOW: a link or file someone placed there meanwhile is never opened.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      LogFailure(routine,
                 "Couldn't create the personal phonebook " + path + ": " + std::strerror(errno));
      return nullptr;
    }
    // The descriptor only creates the empty file with mode 0600; the phonebook itself is opened by
    // its path below, read-write.
    close(fd);
  }
  return Open(path, false, routine);
}

// Shared phonebooks are always opened read-only; saveRecipientToPhonebook writes only to the
// personal one.
std::unique_ptr<FaxPhonebook> OpenSharedPhonebook(const std::string& path, const char* routine) {
  return Open(path, true, routine);
}

bool InitializeFaxComponent() {
  constexpr const char* kRoutine = "InitializeFaxComponent";
  FaxState& state = State();
  // Paths already held in the state win. The feature values are used only when the state is empty,
  // and the personal path is derived from the executable path and the login name only as a last
  // resort.
  if (state.personalPath.empty()) state.personalPath = CurrentText(kPersonalName, "");
  if (state.sharedPath.empty()) state.sharedPath = CurrentText(kSharedName, "");

  if (state.personalPath.empty()) {
    std::string base, login;
    if (!ReadArgument("ExecutablePath", base) || base.empty()) {
      LogFailure(kRoutine, "Couldn't find the folder for the personal phonebook");
      return false;
    }
    if (!GetCurrentUserName(login, false, true) || login.empty()) {
      LogFailure(kRoutine, "Couldn't find the user's login name");
      return false;
    }
    state.personalPath = PreparePersonalPhonebookPath(base, login);
    if (state.personalPath.empty()) return false;
  }
  // Opened once per process; the name field shows the path even when opening failed and personal
  // stays null.
  if (!state.personal) {
    state.personal = OpenPersonalPhonebook(state.personalPath, kRoutine);
    SetFeatureTextValue(kPersonalName, "CurrentTextValue", state.personalPath);
  }
  // The shared option stays disabled until SelectSharedPB finds a shared name entered.
  EnableSharedChoice(false);

  for (const RequiredBox& required : kRequiredBoxes) {
    if (!Group(required.box)) {
      LogFailure(kRoutine, required.failure);
      return false;
    }
  }
  // The personal phonebook is loaded into the phonebook list only after all five boxes are found.
  SetCurrentPBInfo(kPersonalPhonebook);
  return true;
}

void SetCurrentPBInfo(int type) {
  constexpr const char* kRoutine = "SetCurrentPBInfo";
  FaxState& state = State();
  // currentType takes the requested value even when no phonebook can be shown; current and the
  // list box then keep what they had.
  state.currentType = type;
  FaxPhonebook* phonebook = nullptr;
  if (type == kPersonalPhonebook) {
    phonebook = state.personal.get();
    if (!phonebook) return LogFailure(kRoutine, "Null personal phonebook");
  } else if (type == kSharedPhonebook) {
    // A shared phonebook named in the saved settings is opened the first time it is chosen.
    if (!state.shared) {
      if (state.sharedPath.empty()) state.sharedPath = CurrentText(kSharedName, "");
      if (!state.sharedPath.empty()) state.shared = OpenSharedPhonebook(state.sharedPath, kRoutine);
    }
    phonebook = state.shared.get();
    if (!phonebook) return LogFailure(kRoutine, "Null shared phonebook");
  } else {
    return LogFailure(kRoutine, "Invalid phonebook type");
  }
  state.current = phonebook;
  // The list box is emptied and then refilled with every entry of the chosen phonebook, in the
  // order GetAllEntries gives them.
  RemoveAllRecords(kPhonebookList);
  std::vector<RecipientInfo> entries;
  phonebook->GetAllEntries(entries);
  for (const RecipientInfo& entry : entries) AddRecord(kPhonebookList, entry);
}

// Always writes to the personal phonebook, whichever one the window shows.
bool saveRecipientToPhonebook(const RecipientInfo& entry) {
  FaxPhonebook* personal = State().personal.get();
  if (!personal) {
    LogFailure("saveRecipientToPhonebook", "Personal phonebook not open");
    return false;
  }
  return personal->AddEntry(entry);
}

// A full scan of the personal phonebook's entries; it also returns false when that phonebook is
// not open or its entries cannot be read.
bool FindRecipientInPersonalPB(const std::string& key) {
  if (key.empty()) {
    LogFailure("FindRecipientInPersonalPB", "Empty search string");
    return false;
  }
  FaxPhonebook* personal = State().personal.get();
  std::vector<RecipientInfo> entries;
  if (!personal || !personal->GetAllEntries(entries)) return false;
  for (const RecipientInfo& entry : entries) {
    if (entry.key == key) return true;
  }
  return false;
}

}  // namespace plugin::fax

PLUGIN_EXPORT void SetCurrentPBType() {
  plugin::Guarded(__func__, [] {
    // Reloads only on a real change, so choosing the phonebook already shown does not rebuild the
    // list.
    const int type = plugin::CurrentInt("Current PB Type", plugin::fax::kPersonalPhonebook);
    if (type != plugin::fax::State().currentType) plugin::fax::SetCurrentPBInfo(type);
  });
}

PLUGIN_EXPORT void SelectSharedPB() {
  plugin::Guarded(__func__, [] {
    // Nothing is enabled until a shared name has been entered.
    if (plugin::CurrentText(plugin::fax::kSharedName, "").empty()) return;
    plugin::fax::EnableSharedChoice(true);
    plugin::fax::Enable(plugin::fax::kDefaultPhonebook, true);
  });
}

PLUGIN_EXPORT void ShowPreferencesDialog() {
  plugin::Guarded(__func__, [] {
    SaveCurrentFeatureValues(plugin::DialogMembers(plugin::fax::kPreferenceMembers));
    plugin::fax::ShowWindow(plugin::fax::kPreferencesDialog, true, "ShowPreferencesDialog");
  });
}

PLUGIN_EXPORT void PreferencesDialogOK() {
  plugin::Guarded(__func__, [] {
    using namespace plugin::fax;
    FaxState& state = State();
    // The personal phonebook is reopened before the shared one, and then the default phonebook is
    // shown; a failed reopen leaves that phonebook and its path as they were.
    ReopenIfRenamed(plugin::CurrentText(kPersonalName, ""), state.personalPath, state.personal,
                    false);
    ReopenIfRenamed(plugin::CurrentText(kSharedName, ""), state.sharedPath, state.shared, true);
    SetCurrentPBInfo(plugin::CurrentInt(kDefaultPhonebook, kPersonalPhonebook));
    ShowWindow(kPreferencesDialog, false, "PreferencesDialogOK");
  });
}

PLUGIN_EXPORT void PreferencesDialogCancel() {
  plugin::Guarded(__func__, [] {
    // Puts back the four preferences; the phonebooks that are already open are left as they are.
    RestoreOriginalFeatureValues(plugin::DialogMembers(plugin::fax::kPreferenceMembers));
    plugin::fax::ShowWindow(plugin::fax::kPreferencesDialog, false, "PreferencesDialogCancel");
  });
}
