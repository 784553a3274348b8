// The four exported functions of an imposition plug-in, written once over the settings it
// reads and the function that imposes: each plug-in's file instantiates them with its own.
#pragma once

#include <optional>
#include <string>

#include "host/imaging/plugin_parameters.h"
#include "host/output/imaging_plugin.h"

namespace imaging {

template <typename Settings>
struct Imposer {
  using ReadSettings = std::optional<Settings> (*)(const Parameters& layout,
                                                   const Parameters& placement, std::string& error);
  using Impose = std::string (*)(const Settings& settings, const std::string& input,
                                 const std::string& output);

  ReadSettings read;
  Impose impose;
  const char* subject;  // "N-up", "The booklet": starts the plug-in's own failure texts

  int Prepare(const ImagingParameterList* layout, const ImagingParameterList* placement,
              void** state, char* message, std::size_t size) const {
    return Guarded(message, size, [&] {
      std::string error;
      std::optional<Settings> settings = read(Parameters(layout), Parameters(placement), error);
      if (!settings || !state) {
        SetMessage(message, size, settings ? "No place for the state" : error);
        return IMAGING_PLUGIN_FAILED;
      }
      *state = new Settings(*settings);
      return IMAGING_PLUGIN_OK;
    });
  }

  int Run(void* state, int stage, const char* input, const char* output, char* message,
          std::size_t size) const {
    return Guarded(message, size, [&] {
      std::string error;
      if (!state || !input || !output)
        error = std::string(subject) + " was run without its settings or files";
      else if (stage != IMAGING_PLUGIN_STAGE_POST_TICKETING)
        error = std::string(subject) + " imposes the finished PostScript, after the ticket is made";
      else
        error = impose(*static_cast<const Settings*>(state), input, output);
      SetMessage(message, size, error);
      return error.empty() ? IMAGING_PLUGIN_OK : IMAGING_PLUGIN_FAILED;
    });
  }

  static void Release(void* state) { delete static_cast<Settings*>(state); }
};

}  // namespace imaging
