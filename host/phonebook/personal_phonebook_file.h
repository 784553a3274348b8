// The personal phonebook's folders and file, made the way the plug-in makes them, so that the
// command line and the LAN fax window find and trust the same file.
#pragma once

#include <string>

namespace host {

// Makes sure the personal phonebook `path` (DATA/db/phonebook/user/LOGIN.db, DATA being the
// plug-in's "ExecutablePath") can be opened:
// creates its two folders db/phonebook and db/phonebook/user with mode 01777 whatever the umask
// (every user keeps their own file there; the sticky bit keeps anyone from removing another's),
// and the file itself, empty, owner-only (0600), never through a symbolic link. An existing path
// that is not a regular file, or that belongs to another user, is refused. False with `error`.
bool PreparePersonalPhonebook(const std::string& path, std::string& error);

// What a phonebook file the user is about to write is: missing, a regular file of their own,
// or refused with `error` (a symbolic link, not a regular file, another user's file).
enum class PhonebookFile { kMissing, kOwn, kRefused };
PhonebookFile CheckOwnPhonebookFile(const std::string& path, std::string& error);

}  // namespace host
