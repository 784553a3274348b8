// The imaging plug-ins of one job: loading them by path, preparing them with the driver's
// parameter maps and running them, in list order, over a file of the job.
#pragma once

#include <string>
#include <vector>

#include "host/api/job_output.h"
#include "host/output/imaging_plugin.h"

namespace host::output {

// A private folder for the files a plug-in run reads and writes; removed with what it holds.
class WorkFolder {
 public:
  WorkFolder() = default;
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // Creates the folder under $TMPDIR (or /tmp).
  bool Create(std::string& error);
  // A path for a new file in the folder, removed with it.
  std::string NewFile(const std::string& name);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

class ImagingPlugins {
 public:
  ImagingPlugins() = default;
  ~ImagingPlugins();
  ImagingPlugins(const ImagingPlugins&) = delete;
  ImagingPlugins& operator=(const ImagingPlugins&) = delete;

  // Loads every plug-in of `list` (a relative path is taken in `directory`, or in the current
  // folder when `directory` is empty), replacing those loaded before. All or nothing: on a
  // failure nothing stays loaded and `error` names the plug-in and the cause.
  bool Load(const ImagingPluginList& list, const std::string& directory, std::string& error);
  void Unload();
  bool empty() const { return plugins_.empty(); }

  // Forgets an earlier preparation (a new job's maps are coming).
  void ResetPreparation();
  // Hands both maps to every plug-in; all must accept them.
  bool Prepare(const AttributeMap& layout, const AttributeMap& placement, std::string& error);
  bool prepared() const { return prepared_; }

  // Whether any plug-in belongs to the stage (pre-ticketing when `preTicketing`).
  bool HasStage(bool preTicketing) const;
  // Runs the stage's plug-ins in order, each over the previous one's output, starting from
  // `input`; `output` is the last one's output, a file in `folder`.
  bool Run(bool preTicketing, const std::string& input, WorkFolder& folder, std::string& output,
           std::string& error);

 private:
  struct Plugin {
    std::string path;
    bool preTicketing = false;
    void* handle = nullptr;
    ImagingPluginPrepareFunction prepare = nullptr;
    ImagingPluginRunFunction run = nullptr;
    ImagingPluginReleaseFunction release = nullptr;
    void* state = nullptr;
    bool prepared = false;
  };

  std::vector<Plugin> plugins_;
  bool prepared_ = false;
};

}  // namespace host::output
