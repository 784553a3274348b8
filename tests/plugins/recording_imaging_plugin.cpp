// An imaging plug-in for the tests: it writes the parameters it was prepared with to the file
// named by TESSALY_TEST_PLUGIN_RECORD ("layout NAME=VALUE" and "placement NAME=VALUE" lines) and
// passes the job body through unchanged; while TESSALY_TEST_PLUGIN_FAIL is set, its run fails.
#include <cstdio>
#include <cstdlib>

#include "host/output/imaging_plugin.h"

namespace {

void Record(std::FILE* out, const char* map, const ImagingParameterList* list) {
  for (std::size_t i = 0; list && i < list->count; ++i)
    std::fprintf(out, "%s %s=%s\n", map, list->items[i].name, list->items[i].value);
}

}  // namespace

extern "C" {

IMAGING_PLUGIN_EXPORT int imaging_plugin_abi_version(void) { return IMAGING_PLUGIN_ABI_VERSION; }

IMAGING_PLUGIN_EXPORT int imaging_plugin_prepare(const ImagingParameterList* layout,
                                                 const ImagingParameterList* placement,
                                                 void** state, char*, size_t) {
  *state = nullptr;
  const char* path = std::getenv("TESSALY_TEST_PLUGIN_RECORD");
  std::FILE* out = path ? std::fopen(path, "a") : nullptr;
  if (!out) return IMAGING_PLUGIN_FAILED;
  Record(out, "layout", layout);
  Record(out, "placement", placement);
  std::fclose(out);
  return IMAGING_PLUGIN_OK;
}

IMAGING_PLUGIN_EXPORT int imaging_plugin_run(void*, int, const char* input_path,
                                             const char* output_path, char*, size_t) {
  if (std::getenv("TESSALY_TEST_PLUGIN_FAIL")) return IMAGING_PLUGIN_FAILED;
  std::FILE* in = std::fopen(input_path, "rb");
  std::FILE* out = std::fopen(output_path, "wb");
  char buffer[65536];
  std::size_t n;
  while (in && out && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    std::fwrite(buffer, 1, n, out);
  const bool ok = in && out;
  if (in) std::fclose(in);
  if (out) std::fclose(out);
  return ok ? IMAGING_PLUGIN_OK : IMAGING_PLUGIN_FAILED;
}

IMAGING_PLUGIN_EXPORT void imaging_plugin_release(void*) {}

}  // extern "C"
