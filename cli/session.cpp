// Setting up the host and the plug-in for one run.
#include "cli/session.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cli/fax_recipients.h"
#include "host/host.h"
#include "host/i18n/translator.h"
#include "host/output/job_writer.h"
#include "host/output/transmit_queue.h"
#include "host/ticket/ticket_parser.h"

namespace cli {
namespace {

using InitializeFunction = int (*)(AttributeMap*, int);

}  // namespace

bool Session::Start(const LogOptions& log, std::string& error) {
  // Taken before anything can change the working directory; relative paths given later are
  // resolved against it.
  startDirectory_ = CurrentDirectory();

  int level = log.level;
  if (level < 0) {
    const char* env = std::getenv("TESSALY_LOG_LEVEL");
    // The option comes first, then the environment, then 2; a value that is not a number gives
    // atoi's 0.
    level = env && *env ? std::atoi(env) : 2;
  }
  std::string destination = log.destination;
  if (destination.empty()) {
    const char* env = std::getenv("TESSALY_LOG");
    destination = env && *env ? env : DefaultLogFile();
  }
  // "-" stands for standard error and is kept as it is; "logs/run.log" makes the folder "logs",
  // while "/run.log" has its slash at 0 and makes no folder. A failure to make the folder is
  // ignored.
  if (destination != "-") {
    // Only a path with a folder part has a folder to make; a bare name is a file right here.
    const std::size_t slash = destination.rfind('/');
    std::string ignored;
    if (slash != std::string::npos && slash > 0)
      MakeDirectories(destination.substr(0, slash), ignored);
    destination = Absolute(destination, startDirectory_);
  }
  host::SetLogThreshold(level);
  host::SetLogDestination(destination);

  if (!FindInstallPaths(paths_, error)) return false;
  if (!host::LoadDescription(paths_.description, error)) return false;
  if (!host::LoadTranslations(paths_.localeDir, "", error)) return false;
  host::CreateJobWriter();
  host::SetImagingPluginDirectory(paths_.pluginDir);

  // RTLD_NOW resolves every symbol at load, so a missing one fails here and not in the middle of a
  // run; RTLD_LOCAL keeps the plug-in's symbols out of the global scope.
  plugin_ = dlopen(paths_.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin_) {
    error = std::string("cannot load the plug-in: ") + dlerror();
    return false;
  }
  void* handle = plugin_;
  // Each callback name in the description is looked up in the plug-in's own handle, so binding has
  // to follow dlopen.
  if (!host::BindCallbacks(
          [handle](const std::string& name) { return dlsym(handle, name.c_str()); }, error)) {
    error = paths_.description + ": " + error;
    return false;
  }

  std::string user;
  // UserName is set only when the lookup succeeds.
  if (GetCurrentUserName(user, false, true)) arguments_["UserName"] = user;
  // The plug-in keeps per-user files (the personal phonebook) under "ExecutablePath": the
  // user's data folder, not the installation, which other users may not write.
  arguments_["ExecutablePath"] = UserDataDirectory();
  arguments_["FaxNumberCleanseString"] = kFaxNumberCleanseCharacters;
  return true;
}

bool Session::EnterQueue(const std::string& queue, std::string& error) {
  // An empty name picks the default queue; a relative one is taken from the start directory, not
  // from the current one.
  queue_ = Absolute(queue.empty() ? DefaultQueueDirectory() : queue, startDirectory_);
  if (!MakeDirectories(queue_, error)) return false;
  if (chdir(queue_.c_str()) != 0) {
    error = "cannot enter queue folder " + queue_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

int Session::Initialize(int stage) {
  // Looked up on each call; a missing symbol returns 0, the same result as a plug-in that returns
  // 0.
  auto initialize = reinterpret_cast<InitializeFunction>(dlsym(plugin_, "InitializeProductPlugin"));
  return initialize ? initialize(&arguments_, stage) : 0;
}

bool Session::LoadTicket(const std::string& path, std::string& error) {
  // The ticket is applied only when it parsed.
  if (ParseJobTicket(path) && ApplyJobTicket("JobTicketPTKTTagHandler")) return true;
  error = host::LastTicketError();
  // The host's own message is used when there is one, else a generic one naming the file.
  if (error.empty()) error = "cannot load the settings of " + path;
  return false;
}

bool Session::LoadQueueSettings(std::string& error) {
  const std::string settings = queue_ + "/.settings";
  // A queue without a .settings file is not an error.
  if (access(settings.c_str(), F_OK) != 0) return true;
  return LoadTicket(settings, error);
}

bool Session::ApplySettings(const std::vector<std::string>& settings, std::string& error) {
  // Stops at the first bad setting; the settings before it stay applied.
  for (const std::string& setting : settings) {
    std::size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0) {
      error = "a setting is NAME=VALUE, not \"" + setting + "\"";
      return false;
    }
    std::string name = setting.substr(0, equals);
    std::string value = setting.substr(equals + 1);
    Feature* feature = GetMasterFeatureList()->FindFeature(name);
    if (!feature) {
      error = "no setting named \"" + name + "\" (tessaly features lists them)";
      return false;
    }
    if (feature->Type() == kFeatureOther) {
      error = "\"" + name + "\" is not a setting with a value";
      return false;
    }
    // Changed with runCallback true, as the set command does.
    if (!host::ChangeFeature(name, host::ValueProperty(feature), value, true, error)) return false;
  }
  return true;
}

std::string Session::DefaultJobDestination(std::string& error, std::string jobName) const {
  // jobName first, then JobTitle; else the file name of TargetPrintFile, so "/in/report.pdf" gives
  // "report". When there is no "/", rfind gives npos, npos + 1 wraps to 0 and the whole text is
  // kept; ".profile" keeps its leading dot.
  if (jobName.empty() && !arguments_.loadMapVariable("JobTitle", jobName, nullptr)) {
    arguments_.loadMapVariable("TargetPrintFile", jobName, nullptr);
    jobName = jobName.substr(jobName.rfind('/') + 1);
    if (std::size_t dot = jobName.rfind('.'); dot != std::string::npos && dot > 0)
      jobName.resize(dot);
  }
  constexpr std::string_view kExtension = ".prn";
  std::string folder = queue_ + "/jobs";
  if (!MakeDirectories(folder, error)) return {};
  std::string stem;
  // "/" and NUL become "_", so a title cannot name another folder or cut the path short.
  for (char c : jobName) stem += (c == '/' || c == '\0') ? '_' : c;
  // A long title is cut to what the folder takes, leaving room for the job number.
  stem = host::output::CutAtCharacterBoundary(
      stem,
      host::output::MaxFileNameLength(folder) - kExtension.size() - host::output::kJobNumberRoom);
  // An empty stem, which also covers a missing TargetPrintFile, or "." or "..", becomes "job".
  if (stem.empty() || stem == "." || stem == "..") stem = "job";
  // With queue "/q" and the title "a/b", the result is "/q/jobs/a_b.prn".
  return folder + "/" + stem + std::string(kExtension);
}

std::string LastFailure() {
  std::string last;
  // Keeps the text of the last line at level 2 or below, skipping the ProductPluginDriverFeature
  // category and the version line; "" when there is none.
  for (const host::LogLine& line : host::TakeLogLines()) {
    // Level 1 also carries the start-up version line, which is a fact, not a failure.
    if (line.level <= 2 && line.category != "ProductPluginDriverFeature" &&
        line.text.find("Driver Version:") == std::string::npos)
      last = line.text;
  }
  return last;
}

}  // namespace cli
