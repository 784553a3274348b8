// The text to PostScript imaging plug-in: converts a plain text file into DSC PostScript on the
// layout map's paper, margins, font and orientation, before the ticket is made.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "host/imaging/plugin_parameters.h"
#include "host/imaging/text_postscript.h"

namespace {

using imaging::text::TextPage;

std::string ErrorText(int error) { return std::strerror(error); }

int Prepare(const ImagingParameterList* layout, void** state, char* message,
            std::size_t messageSize) {
  imaging::text::TextPageSettings settings;
  std::string error = ReadTextPageSettings(imaging::Parameters(layout), settings);
  auto page = std::make_unique<TextPage>();
  if (error.empty()) error = PlanTextPage(settings, *page);
  if (!error.empty()) {
    imaging::SetMessage(message, messageSize, error);
    return IMAGING_PLUGIN_FAILED;
  }
  *state = page.release();
  return IMAGING_PLUGIN_OK;
}

int Run(const TextPage* page, int stage, const char* inputPath, const char* outputPath,
        char* message, std::size_t messageSize) {
  auto fail = [&](const std::string& text) {
    imaging::SetMessage(message, messageSize, text);
    return IMAGING_PLUGIN_FAILED;
  };
  if (!page) return fail("The text plug-in was not prepared");
  if (stage != IMAGING_PLUGIN_STAGE_PRE_TICKETING)
    return fail("The text plug-in converts the input before the ticket is made, not after");
  if (!inputPath || !outputPath) return fail("The text plug-in was given no input or output file");

  std::ifstream in(inputPath, std::ios::binary);
  if (!in) return fail(std::string("Cannot read ") + inputPath + ": " + ErrorText(errno));
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  if (!out) return fail(std::string("Cannot create ") + outputPath + ": " + ErrorText(errno));

  const imaging::text::TextConversion done = ConvertText(in, out, *page);
  if (in.bad()) return fail(std::string("Cannot read ") + inputPath + ": " + ErrorText(errno));
  out.close();
  if (!out) return fail(std::string("Cannot write ") + outputPath + ": " + ErrorText(errno));
  // Not a failure, but the reader should know some characters did not print as written.
  if (done.replaced > 0) {
    std::fprintf(stderr,
                 "tessaly: text to PostScript: %ld character%s outside the Western European set "
                 "printed as \"%c\"\n",
                 done.replaced, done.replaced == 1 ? "" : "s", imaging::text::kReplacementCode);
  }
  return IMAGING_PLUGIN_OK;
}

}  // namespace

extern "C" {

IMAGING_PLUGIN_EXPORT int imaging_plugin_abi_version(void) { return IMAGING_PLUGIN_ABI_VERSION; }

IMAGING_PLUGIN_EXPORT int imaging_plugin_prepare(const ImagingParameterList* layout,
                                                 const ImagingParameterList*, void** state,
                                                 char* message, size_t message_size) {
  return imaging::Guarded(message, message_size, [&] {
    if (!state) {
      imaging::SetMessage(message, message_size, "The text plug-in was given no state to fill");
      return IMAGING_PLUGIN_FAILED;
    }
    *state = nullptr;
    return Prepare(layout, state, message, message_size);
  });
}

IMAGING_PLUGIN_EXPORT int imaging_plugin_run(void* state, int stage, const char* input_path,
                                             const char* output_path, char* message,
                                             size_t message_size) {
  return imaging::Guarded(message, message_size, [&] {
    return Run(static_cast<const TextPage*>(state), stage, input_path, output_path, message,
               message_size);
  });
}

IMAGING_PLUGIN_EXPORT void imaging_plugin_release(void* state) {
  delete static_cast<TextPage*>(state);
}

}  // extern "C"
