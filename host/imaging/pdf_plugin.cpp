// The PDF to PostScript imaging plug-in (v5lib/libPDF2PSPlugin.so): the C interface over
// ConvertPdfToPostScript. It converts the spooled input before the ticket is made.
#include <cstdlib>
#include <memory>

#include "host/imaging/pdf_to_postscript.h"
#include "host/imaging/plugin_parameters.h"
#include "host/output/imaging_plugin.h"

extern "C" {

// Returns the compiled-in IMAGING_PLUGIN_ABI_VERSION unchanged, with no state or parameters
// involved.
int imaging_plugin_abi_version(void) { return IMAGING_PLUGIN_ABI_VERSION; }

// The placement map is accepted but never read: only the layout's paper size and the two
// environment variables shape the conversion. Every failure returns IMAGING_PLUGIN_FAILED with one
// line in the message buffer.
int imaging_plugin_prepare(const ImagingParameterList* layout,
                           const ImagingParameterList* /*placement*/, void** state, char* message,
                           size_t message_size) {
  return imaging::Guarded(message, message_size, [&] {
    if (!state) {
      imaging::SetMessage(message, message_size, "no place for the plug-in's state");
      return IMAGING_PLUGIN_FAILED;
    }
    // With PATH unset, the search falls back to /usr/bin:/bin rather than finding nothing.
    const char* path = std::getenv("PATH");
    // Held by unique_ptr so that a failed read or a thrown exception frees it; only the success
    // path hands it over.
    auto conversion = std::make_unique<imaging::PdfConversion>();
    std::string error;
    if (!imaging::ReadPdfConversion(imaging::Parameters(layout), std::getenv("TESSALY_PDFTOPS"),
                                    std::getenv("TESSALY_PDFTOPS_TIMEOUT"),
                                    path ? path : "/usr/bin:/bin", *conversion, error)) {
      imaging::SetMessage(message, message_size, error);
      return IMAGING_PLUGIN_FAILED;
    }
    *state = conversion.release();
    return IMAGING_PLUGIN_OK;
  });
}

int imaging_plugin_run(void* state, int stage, const char* input_path, const char* output_path,
                       char* message, size_t message_size) {
  return imaging::Guarded(message, message_size, [&] {
    if (!state || !input_path || !output_path) {
      imaging::SetMessage(message, message_size, "run without a prepared state or file paths");
      return IMAGING_PLUGIN_FAILED;
    }
    // The imposers demand the post-ticketing stage; this converter accepts only the pre-ticketing
    // one.
    if (stage != IMAGING_PLUGIN_STAGE_PRE_TICKETING) {
      imaging::SetMessage(message, message_size,
                          "the PDF converter runs before the ticket is made, not after");
      return IMAGING_PLUGIN_FAILED;
    }
    std::string error;
    if (!imaging::ConvertPdfToPostScript(*static_cast<const imaging::PdfConversion*>(state),
                                         input_path, output_path, error)) {
      imaging::SetMessage(message, message_size, error);
      return IMAGING_PLUGIN_FAILED;
    }
    return IMAGING_PLUGIN_OK;
  });
}

// Deleting a null state does nothing, so a release after a failed prepare is a no-op.
void imaging_plugin_release(void* state) { delete static_cast<imaging::PdfConversion*>(state); }

}  // extern "C"
