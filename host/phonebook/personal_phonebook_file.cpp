// Creating the personal phonebook's folders and file.
#include "host/phonebook/personal_phonebook_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr mode_t kSharedFolderMode = 01777;
constexpr mode_t kOwnFolderMode = 0755;
constexpr mode_t kFileMode = 0600;

std::string Parent(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? path.substr(0, slash == 0 ? 1 : 0)
                                                  : path.substr(0, slash);
}

// Creates `folder` with `mode`, and its missing parents as the user's own folders (0755 less
// the umask). A shared mode is set with chmod as well, since mkdir passes it through the umask.
bool MakeFolder(const std::string& folder, mode_t mode, std::string& error) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    error = "cannot use " + folder + " for the phonebook: it is not a folder";
    return false;
  }
  const std::string parent = Parent(folder);
  if (!parent.empty() && parent != folder && !MakeFolder(parent, kOwnFolderMode, error))
    return false;
  if (mkdir(folder.c_str(), mode) != 0) {
    // Another process made it meanwhile: it is theirs to have set up.
    if (errno == EEXIST) return true;
    error = "cannot create " + folder + ": " + std::strerror(errno);
    return false;
  }
  if (mode == kSharedFolderMode && chmod(folder.c_str(), mode) != 0) {
    error = "cannot set the mode of " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool PreparePersonalPhonebook(const std::string& path, std::string& error) {
  // user/ and phonebook/ are both shared folders; the data folder above them is the user's.
  const std::string userFolder = Parent(path);
  const std::string phonebookFolder = Parent(userFolder);
  if (!MakeFolder(phonebookFolder, kSharedFolderMode, error) ||
      !MakeFolder(userFolder, kSharedFolderMode, error))
    return false;

  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd >= 0) {
    // Exactly owner-only, whatever the umask took away.
    bool moded = fchmod(fd, kFileMode) == 0;
    int failure = errno;
    close(fd);
    if (moded) return true;
    error = "cannot set the mode of " + path + ": " + std::strerror(failure);
    return false;
  }
  if (errno != EEXIST) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  PhonebookFile file = CheckOwnPhonebookFile(path, error);
  // Removed again between the two opens: nothing of ours to vouch for.
  if (file == PhonebookFile::kMissing) error = "cannot create " + path + ": it vanished meanwhile";
  return file == PhonebookFile::kOwn;
}

PhonebookFile CheckOwnPhonebookFile(const std::string& path, std::string& error) {
  // Looked at through a descriptor that did not follow a link.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  bool looked = fd >= 0 && fstat(fd, &info) == 0;
  int failure = errno;
  if (fd >= 0) close(fd);
  if (!looked && failure == ENOENT) return PhonebookFile::kMissing;
  if (!looked && failure == ELOOP)
    error = "refusing phonebook " + path + ": it is a symbolic link, not a regular file";
  else if (!looked)
    error = "cannot open " + path + ": " + std::strerror(failure);
  else if (!S_ISREG(info.st_mode))
    error = "refusing phonebook " + path + ": it is not a regular file";
  else if (info.st_uid != geteuid())
    error = "refusing phonebook " + path + ": it belongs to another user";
  else
    return PhonebookFile::kOwn;
  return PhonebookFile::kRefused;
}

}  // namespace host
