// PDF to PostScript through poppler's pdftops: DSC PostScript level 3 with a %%Page comment per
// page, on the layout's paper when the layout names one, else each page on its own size.
//
// Two environment variables change how pdftops is run (read when the plug-in is prepared):
//   TESSALY_PDFTOPS          the program to run instead of the pdftops found on PATH
//   TESSALY_PDFTOPS_TIMEOUT  seconds pdftops may take before it is killed (default 300)
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/imaging/plugin_parameters.h"

namespace imaging {

// How one PDF is converted: everything read from the layout map and the environment.
struct PdfConversion {
  // The pdftops program to run; empty when none was found.
  std::string program;
  // Paper in PostScript points; absent means each page keeps its own size.
  std::optional<int> paperWidthPoints;
  std::optional<int> paperHeightPoints;
  std::chrono::milliseconds timeout = std::chrono::seconds(300);
};

// Reads the paper from the layout map ("PaperWidthInches", "PaperHeightInches"), the program
// from `programOverride` or else `searchPath`, and the time-out from `timeoutOverride` (whole
// seconds). Null overrides are absent. False with one line in `error` for a value it cannot use.
bool ReadPdfConversion(const Parameters& layout, const char* programOverride,
                       const char* timeoutOverride, const std::string& searchPath,
                       PdfConversion& conversion, std::string& error);

// The argument vector for pdftops, program first.
std::vector<std::string> PdftopsArguments(const PdfConversion& conversion,
                                          const std::string& inputPath,
                                          const std::string& outputPath);

// The one line that explains a failed pdftops run from what it wrote on standard error.
std::string PdftopsFailureMessage(std::string_view errorText, int exitStatus);

// Converts `inputPath` into `outputPath`; false with one line in `message` when it cannot.
bool ConvertPdfToPostScript(const PdfConversion& conversion, const std::string& inputPath,
                            const std::string& outputPath, std::string& message);

}  // namespace imaging
