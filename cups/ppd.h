// The PPD of a CUPS queue, made from the feature description loaded in the host.
#pragma once

#include <string>

namespace cupsdriver {

// The filter's name in the PPD and in CUPS' filter folder.
inline constexpr const char* kFilterName = "tessaly-cups-filter";
// The PPD's file name in CUPS' model folder.
inline constexpr const char* kPpdFileName = "TessalyR4410.ppd";

// Writes the PPD to `out`; false with `error` when the description lacks what the PPD needs.
bool GeneratePpd(const std::string& version, std::string& out, std::string& error);

}  // namespace cupsdriver
