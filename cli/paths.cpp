// Locating the installation and the per-user folders.
#include "cli/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cli {
namespace {

// True only for an existing regular file; a directory or a failed stat gives false, so a folder
// with the plug-in's name is never taken for it.
bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Resolves the running executable through /proc/self/exe and cuts off the last "/" and what
// follows, e.g. /opt/t/bin/tessaly gives /opt/t/bin; an unreadable link gives an empty string.
std::string ProgramDirectory() {
  std::vector<char> buffer(4096);
  // readlink does not terminate its text, so the returned length, not a terminator, bounds the
  // string built below.
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

// An unset or empty HOME falls back to /tmp, so the per-user folders still have a base.
std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/tmp";
}

// Only a value starting with "/" is taken; a relative one such as "cfg" is ignored, and Home()
// plus the fallback, e.g. HOME/.config, is returned instead.
std::string XdgDirectory(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  return Home() + "/" + fallback;
}

}  // namespace

// Candidates are tried in order and the first holding both the plug-in and the description wins; a
// program in /opt/t/bin gives /opt/t/bin, then /opt/t, then TESSALY_INSTALL_PREFIX.
bool FindInstallPaths(InstallPaths& paths, std::string& error) {
  const std::string programDir = ProgramDirectory();
  std::vector<std::string> prefixes;
  if (!programDir.empty()) {
    prefixes.push_back(programDir);
    prefixes.push_back(programDir.substr(0, programDir.rfind('/')));
  }
  prefixes.push_back(TESSALY_INSTALL_PREFIX);

  for (const std::string& prefix : prefixes) {
    InstallPaths candidate;
    candidate.prefix = prefix;
    candidate.pluginDir = prefix + "/" TESSALY_PLUGIN_SUBDIR;
    candidate.plugin = candidate.pluginDir + "/libTessalyR4410.so";
    candidate.dataDir = prefix + "/" TESSALY_DATA_SUBDIR;
    candidate.description = candidate.dataDir + "/TessalyR4410.xml";
    candidate.localeDir = candidate.dataDir + "/locale";
    // When no candidate matches, paths is left as passed in, and only the two overrides below can
    // supply the plug-in and description.
    if (IsFile(candidate.plugin) && IsFile(candidate.description)) {
      paths = candidate;
      break;
    }
  }
  // The overrides apply after the search whether or not it found anything;
  // TESSALY_PLUGIN=/x/lib/p.so sets pluginDir to /x/lib and leaves the data paths alone.
  if (const char* plugin = std::getenv("TESSALY_PLUGIN"); plugin && *plugin) {
    paths.plugin = plugin;
    paths.pluginDir = paths.plugin.substr(0, paths.plugin.rfind('/'));
  }
  if (const char* data = std::getenv("TESSALY_DATA_DIR"); data && *data) {
    paths.dataDir = data;
    paths.description = paths.dataDir + "/TessalyR4410.xml";
    paths.localeDir = paths.dataDir + "/locale";
  }
  if (paths.plugin.empty() || paths.description.empty()) {
    error = "cannot find the driver's plug-in and data beside " + programDir + " or under " +
            TESSALY_INSTALL_PREFIX;
    return false;
  }
  return true;
}

std::string DefaultQueueDirectory() {
  return XdgDirectory("XDG_CONFIG_HOME", ".config") + "/tessaly/default";
}

std::string DefaultLogFile() {
  return XdgDirectory("XDG_STATE_HOME", ".local/state") + "/tessaly/tessaly.log";
}

std::string UserDataDirectory() {
  return XdgDirectory("XDG_DATA_HOME", ".local/share") + "/tessaly";
}

std::string PersonalPhonebookPath(const std::string& login) {
  return UserDataDirectory() + "/db/phonebook/user/" + login + ".db";
}

// Creates each prefix up to every "/" in turn, e.g. /a/b gives "", /a and /a/b; the empty prefix
// of an absolute path is skipped and EEXIST counts as done.
bool MakeDirectories(const std::string& path, std::string& error) {
  std::string partial;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    start = slash + 1;
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot create " + partial + ": " + std::strerror(errno);
      return false;
    }
  }
  // mkdir also reports EEXIST when a prefix is a regular file, so this stat catches a path that
  // exists but is not a folder.
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = path + " is not a folder";
    return false;
  }
  return true;
}

// When getcwd fails, for instance because the path does not fit the 4096-byte buffer, "." is
// returned.
std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string(".");
}

// Empty, "-", absolute and URI paths come back as given; otherwise base is put in front, e.g.
// out.csv against /home/u gives /home/u/out.csv.
std::string Absolute(const std::string& path, const std::string& base) {
  if (path.empty() || path == "-" || path[0] == '/' || path.find("://") != std::string::npos)
    return path;
  return base + "/" + path;
}

}  // namespace cli
