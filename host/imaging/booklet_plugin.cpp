// The booklet imaging plug-in's exported functions over imposition.h.
#include "host/imaging/imposition.h"
#include "host/imaging/imposition_plugin.h"

namespace {

// One constant imposer pairs the booklet settings reader with the booklet imposition; each
// exported function below only forwards to it.
constexpr imaging::Imposer<imaging::BookletSettings> kImposer{
    imaging::ReadBookletSettings, imaging::ImposeBooklet, "The booklet"};

}  // namespace

extern "C" {

// Reports the ABI version from the plug-in header this plug-in was compiled with.
int imaging_plugin_abi_version(void) { return IMAGING_PLUGIN_ABI_VERSION; }

// The prepared state comes back through `state`; run and release take that same pointer.
int imaging_plugin_prepare(const ImagingParameterList* layout,
                           const ImagingParameterList* placement, void** state, char* message,
                           size_t message_size) {
  return kImposer.Prepare(layout, placement, state, message, message_size);
}

int imaging_plugin_run(void* state, int stage, const char* input_path, const char* output_path,
                       char* message, size_t message_size) {
  return kImposer.Run(state, stage, input_path, output_path, message, message_size);
}

void imaging_plugin_release(void* state) { kImposer.Release(state); }

}  // extern "C"
