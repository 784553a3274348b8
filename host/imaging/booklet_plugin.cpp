// The booklet imaging plug-in's exported functions: thin wrappers over imposition.h.
#include "host/imaging/imposition.h"
#include "host/output/imaging_plugin.h"

extern "C" {

int imaging_plugin_abi_version(void) { return IMAGING_PLUGIN_ABI_VERSION; }

int imaging_plugin_prepare(const ImagingParameterList* layout,
                           const ImagingParameterList* placement, void** state, char* message,
                           size_t message_size) {
  return imaging::Guarded(message, message_size, [&] {
    std::string error;
    std::optional<imaging::BookletSettings> settings = imaging::ReadBookletSettings(
        imaging::Parameters(layout), imaging::Parameters(placement), error);
    if (!settings || !state) {
      imaging::SetMessage(message, message_size, settings ? "No place for the state" : error);
      return IMAGING_PLUGIN_FAILED;
    }
    *state = new imaging::BookletSettings(*settings);
    return IMAGING_PLUGIN_OK;
  });
}

int imaging_plugin_run(void* state, int stage, const char* input_path, const char* output_path,
                       char* message, size_t message_size) {
  return imaging::Guarded(message, message_size, [&] {
    std::string error;
    if (!state || !input_path || !output_path)
      error = "The booklet was run without its settings or files";
    else if (stage != IMAGING_PLUGIN_STAGE_POST_TICKETING)
      error = "The booklet imposes the finished PostScript, after the ticket is made";
    else
      error = imaging::ImposeBooklet(*static_cast<const imaging::BookletSettings*>(state),
                                     input_path, output_path);
    imaging::SetMessage(message, message_size, error);
    return error.empty() ? IMAGING_PLUGIN_OK : IMAGING_PLUGIN_FAILED;
  });
}

void imaging_plugin_release(void* state) { delete static_cast<imaging::BookletSettings*>(state); }

}  // extern "C"
