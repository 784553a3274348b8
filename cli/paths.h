// Where the command finds its plug-in and data, and where queues, jobs and logs live.
#pragma once

#include <string>

namespace cli {

struct InstallPaths {
  std::string prefix;       // the folder holding bin/ or the build tree
  std::string pluginDir;    // lib/tessaly: the plug-in and its v5lib/ imaging plug-ins
  std::string plugin;       // the plug-in library
  std::string dataDir;      // share/tessaly
  std::string description;  // the feature description
  std::string localeDir;    // compiled catalogs
};

// Looks beside the program (the build tree), one folder up (an installed bin/), then in the
// configured install prefix; TESSALY_PLUGIN and TESSALY_DATA_DIR override.
bool FindInstallPaths(InstallPaths& paths, std::string& error);

// $XDG_CONFIG_HOME/tessaly/default, or ~/.config/tessaly/default.
std::string DefaultQueueDirectory();
// $XDG_STATE_HOME/tessaly/tessaly.log, or ~/.local/state/tessaly/tessaly.log.
std::string DefaultLogFile();

// The user's data folder for the driver, $XDG_DATA_HOME/tessaly or ~/.local/share/tessaly: the
// plug-in's "ExecutablePath", under which it keeps the personal fax phonebook, so that each
// user's phonebook is their own whoever installed the driver.
std::string UserDataDirectory();
// The personal phonebook the plug-in opens for `login`:
// UserDataDirectory()/db/phonebook/user/LOGIN.db.
std::string PersonalPhonebookPath(const std::string& login);

// Creates `path` and its parents; false with `error` when it cannot.
bool MakeDirectories(const std::string& path, std::string& error);
// `path` made absolute against `base` (unchanged when it is "-", a URI or already absolute).
std::string Absolute(const std::string& path, const std::string& base);
std::string CurrentDirectory();

}  // namespace cli
