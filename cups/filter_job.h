// A CUPS filter run (job-id user title copies options [file]) turned into the print the
// command line does: the settings, job name, user and input.
#pragma once

#include <string>
#include <vector>

#include "cups/option_map.h"

namespace cupsdriver {

struct FilterPrint {
  std::string jobId;
  std::string user;
  std::string title;
  std::string input;  // the file, or "-" for standard input
  std::string queue;  // the folder the session works in
  MappedOptions mapped;
};

// Reads the filter's arguments, the queue's PPD defaults (the file in `ppdPath`, may be empty)
// and maps the options; `contentType` is the document's type as CUPS gives it (CONTENT_TYPE).
// False with `error` for arguments that are not a filter's.
bool PrepareFilterPrint(const std::vector<std::string>& arguments, const std::string& ppdPath,
                        const std::string& contentType, const std::string& tempDirectory,
                        long long nowUtc, FilterPrint& print, std::string& error);

// The "*DefaultKEYWORD: CHOICE" lines of a PPD, as options; none when it cannot be read.
std::vector<FilterOption> PpdDefaults(const std::string& ppdPath);

// The filter's options text ("name=value name2='a b'") as options, in order.
std::vector<FilterOption> ParseOptions(const std::string& text);

// Points the PDF conversion at poppler's pdftops on PATH, passing over the CUPS filter of that
// name, unless TESSALY_PDFTOPS already names a program.
void UsePopplerPdfToPs();

}  // namespace cupsdriver
