// Loading, preparing and running imaging plug-ins through their C interface.
#include "host/output/imaging_plugins.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/output/spool_file.h"

namespace host::output {
namespace {

// Size of the message buffer handed to prepare and run. After each call the last byte is forced to
// NUL, so a plug-in message without a terminator is cut at 1023 bytes.
constexpr std::size_t kMessageSize = 1024;

// A text for a plug-in's failure: its own message when it wrote one.
std::string PluginMessage(const char* message) {
  // An untouched buffer has NUL as its first byte and gives an empty suffix, so the error text
  // ends after "failed" or "refused its parameters". Otherwise ": " and the plug-in's text are
  // appended.
  return message[0] ? std::string(": ") + message : std::string();
}

// The items borrow the map's own strings. The vector is therefore only usable while `map` lives
// and is not changed, which holds for the prepare calls in Prepare.
std::vector<ImagingParameter> Parameters(const AttributeMap& map) {
  std::vector<ImagingParameter> parameters;
  parameters.reserve(map.size());
  for (const auto& [name, value] : map) parameters.push_back({name.c_str(), value.c_str()});
  return parameters;
}

// An absolute path passes through unchanged. A relative one is joined to `directory` when one is
// set, so "nup.so" with "/opt/p" becomes "/opt/p/nup.so".
std::string ResolvePath(const std::string& path, const std::string& directory) {
  if (!path.empty() && path.front() == '/') return path;
  if (!directory.empty()) return directory + "/" + path;
  // A bare name would send dlopen through the library search path.
  return path.find('/') == std::string::npos ? "./" + path : path;
}

}  // namespace

// path_ is set only by a successful Create. Every name handed out by NewFile is unlinked, written
// or not, with errors ignored. rmdir then fails if the folder still holds a file that was not
// named through NewFile.
WorkFolder::~WorkFolder() {
  if (path_.empty()) return;
  for (const std::string& file : files_) unlink(file.c_str());
  rmdir(path_.c_str());
}

bool WorkFolder::Create(std::string& error) {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one. mkdtemp replaces the six X's in place, so on
  // success `pattern` is the new folder's path.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/job-writer-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    // The message names the parent folder, cut off at the last slash of the pattern.
    error = "Cannot create a work folder in " + pattern.substr(0, pattern.rfind('/')) + ": " +
            ErrorText(errno);
    return false;
  }
  path_ = pattern;
  return true;
}

// Only records the name; no file is created here, which matches run's rule that the output file
// does not exist yet. Call it only after Create has succeeded.
std::string WorkFolder::NewFile(const std::string& name) {
  files_.push_back(path_ + "/" + name);
  return files_.back();
}

ImagingPlugins::~ImagingPlugins() { Unload(); }

bool ImagingPlugins::Load(const ImagingPluginList& list, const std::string& directory,
                          std::string& error) {
  // A second Load first releases and closes whatever was loaded before.
  Unload();
  for (const auto& [listed, preTicketing] : list) {
    Plugin plugin;
    plugin.path = ResolvePath(listed, directory);
    plugin.preTicketing = preTicketing;
    // RTLD_NOW makes a plug-in with unresolved symbols fail here rather than in the middle of a
    // job. RTLD_LOCAL keeps each plug-in's symbols from serving the others, since they all export
    // the same four names.
    plugin.handle = dlopen(plugin.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!plugin.handle) {
      const char* why = dlerror();
      error = "Cannot load imaging plug-in " + plugin.path + ": " + (why ? why : "unknown error");
      Unload();
      return false;
    }
    // Keep the handle in the list at once, so that a failure below closes it too.
    plugins_.push_back(plugin);
    // `plugin` is the copy taken before push_back. Its handle is the stored one, but the function
    // pointers are written into the stored entry through `loaded`.
    auto version = reinterpret_cast<ImagingPluginAbiVersionFunction>(
        dlsym(plugin.handle, IMAGING_PLUGIN_ABI_VERSION_SYMBOL));
    // Taken after push_back, so no later growth of the vector can invalidate it during this
    // iteration.
    Plugin& loaded = plugins_.back();
    loaded.prepare = reinterpret_cast<ImagingPluginPrepareFunction>(
        dlsym(plugin.handle, IMAGING_PLUGIN_PREPARE_SYMBOL));
    loaded.run =
        reinterpret_cast<ImagingPluginRunFunction>(dlsym(plugin.handle, IMAGING_PLUGIN_RUN_SYMBOL));
    loaded.release = reinterpret_cast<ImagingPluginReleaseFunction>(
        dlsym(plugin.handle, IMAGING_PLUGIN_RELEASE_SYMBOL));
    // All four functions are required. On a failure every plug-in loaded so far is unloaded, this
    // one included, keeping Load all or nothing.
    if (!version || !loaded.prepare || !loaded.run || !loaded.release) {
      error = "Imaging plug-in " + plugin.path + " does not export the imaging plug-in functions";
      Unload();
      return false;
    }
    int found = version();
    if (found != IMAGING_PLUGIN_ABI_VERSION) {
      error = "Imaging plug-in " + plugin.path + " was built for interface version " +
              std::to_string(found) + ", not " + std::to_string(IMAGING_PLUGIN_ABI_VERSION);
      Unload();
      return false;
    }
  }
  return true;
}

void ImagingPlugins::Unload() {
  ResetPreparation();
  // States are released before dlclose, because the release functions live in the libraries being
  // closed.
  for (Plugin& plugin : plugins_) dlclose(plugin.handle);
  plugins_.clear();
}

void ImagingPlugins::ResetPreparation() {
  for (Plugin& plugin : plugins_) {
    // release is called only where prepare succeeded, once for each successful prepare.
    if (plugin.prepared) plugin.release(plugin.state);
    plugin.state = nullptr;
    plugin.prepared = false;
  }
  prepared_ = false;
}

bool ImagingPlugins::Prepare(const AttributeMap& layout, const AttributeMap& placement,
                             std::string& error) {
  // Any earlier job's states are released before the new maps go out.
  ResetPreparation();
  std::vector<ImagingParameter> layoutItems = Parameters(layout);
  std::vector<ImagingParameter> placementItems = Parameters(placement);
  ImagingParameterList layoutList{layoutItems.data(), layoutItems.size()};
  ImagingParameterList placementList{placementItems.data(), placementItems.size()};
  for (Plugin& plugin : plugins_) {
    char message[kMessageSize] = "";
    void* state = nullptr;
    if (plugin.prepare(&layoutList, &placementList, &state, message, sizeof message) !=
        IMAGING_PLUGIN_OK) {
      message[kMessageSize - 1] = '\0';
      error = "Imaging plug-in " + plugin.path + " refused its parameters" + PluginMessage(message);
      // The plug-ins already prepared are released. The refusing plug-in's state was never stored,
      // so release is not called for it. prepared_ stays false.
      ResetPreparation();
      return false;
    }
    plugin.state = state;
    plugin.prepared = true;
  }
  prepared_ = true;
  return true;
}

bool ImagingPlugins::HasStage(bool preTicketing) const {
  for (const Plugin& plugin : plugins_) {
    if (plugin.preTicketing == preTicketing) return true;
  }
  return false;
}

bool ImagingPlugins::Run(bool preTicketing, const std::string& input, WorkFolder& folder,
                         std::string& output, std::string& error) {
  // The stage number also names the files: the second post-ticketing plug-in writes
  // "stage2-2.out".
  int stage =
      preTicketing ? IMAGING_PLUGIN_STAGE_PRE_TICKETING : IMAGING_PLUGIN_STAGE_POST_TICKETING;
  std::string current = input;
  int step = 0;
  for (Plugin& plugin : plugins_) {
    // Plug-ins of the other stage are skipped; the rest run in list order.
    if (plugin.preTicketing != preTicketing) continue;
    std::string next =
        folder.NewFile("stage" + std::to_string(stage) + "-" + std::to_string(++step) + ".out");
    char message[kMessageSize] = "";
    int status =
        plugin.run(plugin.state, stage, current.c_str(), next.c_str(), message, sizeof message);
    message[kMessageSize - 1] = '\0';
    if (status != IMAGING_PLUGIN_OK) {
      error = "Imaging plug-in " + plugin.path + " failed" + PluginMessage(message);
      return false;
    }
    struct stat info {};
    // A success status alone is not enough: the plug-in must also have created a regular file at
    // `next`.
    if (stat(next.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error = "Imaging plug-in " + plugin.path + " wrote no output file";
      return false;
    }
    // The next plug-in reads this plug-in's output. The files stay in `folder` until it is
    // destroyed.
    current = next;
  }
  // With no plug-in for the stage, `output` is `input` unchanged.
  output = current;
  return true;
}

}  // namespace host::output
