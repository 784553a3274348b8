// One run of the driver: the host set up with the description, catalogs and job writer, the
// plug-in loaded and bound, and the argument map the plug-in is initialised with.
#pragma once

#include <string>
#include <vector>

#include "cli/paths.h"
#include "host/api/features.h"

namespace cli {

struct LogOptions {
  int level = -1;           // -1: TESSALY_LOG_LEVEL or 2
  std::string destination;  // "": TESSALY_LOG or the default log file; "-" standard error
};

class Session {
 public:
  // Loads everything; false with a one-line `error` when something is missing or broken.
  bool Start(const LogOptions& log, std::string& error);

  // Makes `queue` (created when missing) the working folder, as the plug-in writes its
  // settings in the working directory. Paths given before this must already be absolute.
  bool EnterQueue(const std::string& queue, std::string& error);

  AttributeMap& arguments() { return arguments_; }
  const InstallPaths& paths() const { return paths_; }
  const std::string& queue() const { return queue_; }
  const std::string& startDirectory() const { return startDirectory_; }

  // InitializeProductPlugin(arguments, stage).
  int Initialize(int stage);
  // Loads the ticket file at `path` into the settings; false with a one-line `error`, the
  // settings unchanged, when the file is refused.
  bool LoadTicket(const std::string& path, std::string& error);
  // Loads the queue's own settings (QUEUE/.settings) when the queue has them.
  bool LoadQueueSettings(std::string& error);
  // Applies NAME=VALUE settings as the user changing each control.
  bool ApplySettings(const std::vector<std::string>& settings, std::string& error);
  // The default job destination, QUEUE/jobs/NAME.prn, to be handed to the job writer as a
  // numbered destination (which claims NAME-2.prn, ... when the name is taken). NAME is
  // `jobName` when given, else the "JobTitle" argument, else the "TargetPrintFile" argument's
  // file name without its extension, else "job"; it is cut to what the folder takes.
  std::string DefaultJobDestination(std::string& error, std::string jobName = "") const;

 private:
  InstallPaths paths_;
  AttributeMap arguments_;
  std::string queue_;
  std::string startDirectory_;
  void* plugin_ = nullptr;
};

// The last failure the plug-in or the host logged (levels 1 and 2), for a one-line message.
std::string LastFailure();

}  // namespace cli
