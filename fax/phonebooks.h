// The personal and shared fax phonebooks: where the personal one lives, opening both, which one
// the window shows, and storing entries in the personal one.
#pragma once

#include <memory>
#include <string>

#include "host/api/fax_phonebook.h"

namespace plugin::fax {

// Finds the list boxes, opens the personal phonebook (creating its folders and file when
// missing) and, when a name is set, the shared one; false when fax cannot run.
bool InitializeFaxComponent();

// Makes the personal (0) or shared (1) phonebook current and lists its entries.
void SetCurrentPBInfo(int type);

// Creates base/db/phonebook/user (sticky, writable by all, so every user can keep a file of
// their own there that nobody else may delete) and returns the phonebook path of `login`;
// empty after logging when a folder cannot be made.
std::string PreparePersonalPhonebookPath(const std::string& base, const std::string& login);

// Opens the personal phonebook at `path`. A missing file is created owner-only (0600) without
// following a link; an existing one must be a regular file of this user, else it is refused.
std::unique_ptr<FaxPhonebook> OpenPersonalPhonebook(const std::string& path, const char* routine);
// Opens the shared phonebook, read-only.
std::unique_ptr<FaxPhonebook> OpenSharedPhonebook(const std::string& path, const char* routine);

// Adds `entry` to the personal phonebook; false after logging when none is open.
bool saveRecipientToPhonebook(const RecipientInfo& entry);
// Whether the personal phonebook holds an entry whose key is `key`.
bool FindRecipientInPersonalPB(const std::string& key);

}  // namespace plugin::fax
