// The Save Queue Settings button: the settings as a ticket in ".settings" of the working
// directory, written so that a failed save never destroys the previous settings, and kept
// owner-only whenever the ticket carries a passcode or an accounting code.
#include "core/queue_settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/entry_points.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"

namespace plugin {
namespace {

constexpr const char* kSettingsFile = ".settings";

// Ticket attributes whose value is a passcode or an accounting code. Passcodes are written
// scrambled, which hides them from a glance but not from anyone who can read the file.
constexpr std::string_view kPrivateAttributes[] = {
    // secure print, protected saved job
    "job-password",
    "save-password",
    // job-based accounting
    "job-accounting-user-id",
    "job-accounting-user-passcode",
    "job-account-id",
    "job-billing-id",
    "job-billing-passcode",
};

// Temporary files are PATH.XXXXXX; one older than this belongs to a save that was interrupted,
// since a save takes milliseconds.
constexpr int kTemporarySuffixLength = 6;
constexpr time_t kStaleTemporarySeconds = 60;
constexpr int kMaxSymlinkHops = 40;
constexpr char kSuffixCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The file a save replaces: `path`, or where its chain of symbolic links ends (which may not
// exist yet), so that replacing it keeps the links.
bool FollowLinks(std::string path, std::string& target, std::string& error) {
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = path;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) {
      error = std::strerror(errno);
      return false;
    }
    const std::string next(link, static_cast<std::size_t>(length));
    path = next.starts_with('/') || path.find('/') == std::string::npos ? next
                                                                        : Folder(path) + "/" + next;
  }
  error = std::strerror(ELOOP);
  return false;
}

bool IsSuffixCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsTemporaryName(const std::string& name, const std::string& base) {
  if (name.size() != base.size() + 1 + kTemporarySuffixLength || !name.starts_with(base) ||
      name[base.size()] != '.')
    return false;
  for (std::size_t i = base.size() + 1; i < name.size(); ++i) {
    if (!IsSuffixCharacter(name[i])) return false;
  }
  return true;
}

// Removes our own regular files named like the temporary files of `target` that were last
// written more than a minute before `now` (the file system's clock, read from a file just
// made), leaving a save in progress in another process alone.
void RemoveStaleTemporaryFiles(const std::string& target, const std::string& keep, time_t now) {
  const std::string folder = Folder(target);
  const std::string base = BaseName(target);
  DIR* directory = opendir(folder.c_str());
  if (!directory) return;
  const int folderFd = dirfd(directory);
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == keep || !IsTemporaryName(name, base)) continue;
    struct stat info;
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        info.st_mtime < now - kStaleTemporarySeconds)
      unlinkat(folderFd, name.c_str(), 0);
  }
  closedir(directory);
}

// Creates a new temporary file beside `target`; the umask applies to its mode.
int CreateTemporaryFile(const std::string& target, std::string& temporary) {
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kSuffixCharacters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + ".";
    for (int i = 0; i < kTemporarySuffixLength; ++i) temporary += kSuffixCharacters[pick(random)];
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool TicketHoldsPasscodeOrAccountingCode(std::string_view ticket) {
  // One element a line; an attribute without a value is written self-closing.
  constexpr std::string_view kOpen = "<attribute name=\"";
  std::size_t start = 0;
  while (start < ticket.size()) {
    std::size_t end = ticket.find('\n', start);
    if (end == std::string_view::npos) end = ticket.size();
    std::string_view line = ticket.substr(start, end - start);
    start = end + 1;
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (!line.starts_with(kOpen) || line.ends_with("/>")) continue;
    line.remove_prefix(kOpen.size());
    const std::string_view name = line.substr(0, line.find('"'));
    for (std::string_view attribute : kPrivateAttributes) {
      if (name == attribute) return true;
    }
  }
  return false;
}

bool ReplaceFileKeepingMode(const std::string& path, const std::string& text, bool ownerOnly,
                            std::string& error) {
  std::string target;
  if (!FollowLinks(path, target, error)) return false;

  std::string temporary;
  const int fd = CreateTemporaryFile(target, temporary);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The mode is settled before anything private is written: the replaced file's, or the one
  // the umask gave the new file, without the group and others when the text is private.
  struct stat created, existing;
  bool ok = fstat(fd, &created) == 0;
  if (ok) {
    mode_t mode = created.st_mode & 0777;
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
      mode = existing.st_mode & 0777;
    if (ownerOnly) mode &= S_IRWXU;
    ok = mode == (created.st_mode & 0777) || fchmod(fd, mode) == 0;
    RemoveStaleTemporaryFiles(target, BaseName(temporary), created.st_mtime);
  }
  ok = ok && WriteAll(fd, text) && fsync(fd) == 0;
  if (!ok) error = std::strerror(errno);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}

void WriteSettings() {
  constexpr const char* kRoutine = "WriteQueueSettings";
  std::string ticket;
  MasterFeatureList* features = State().features ? State().features : GetMasterFeatureList();
  if (!features || !features->GenerateOutput(ticket, kOutputTicket, 1, "", "")) {
    LogFailure(kRoutine, "Cannot generate the settings ticket", 1);
    EndProcess(1);
  }
  std::string error;
  if (!ReplaceFileKeepingMode(kSettingsFile, ticket, TicketHoldsPasscodeOrAccountingCode(ticket),
                              error)) {
    LogFailure(kRoutine, std::string("Cannot write ") + kSettingsFile + ": " + error, 1);
    EndProcess(1);
  }
  EndProcess(0);
}

}  // namespace plugin

PLUGIN_EXPORT void WriteQueueSettings() {
  plugin::Guarded(__func__, [&] { plugin::WriteSettings(); });
}
