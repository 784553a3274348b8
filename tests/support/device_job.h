// Reading a device job in the end-to-end tests: its ticket, its PostScript, and the pages
// Ghostscript prints from it.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

// The ticket lines of a device job, without their "@PJL PTKT " prefix, each ending in a newline.
std::string TicketOfJob(const std::string& job);

// The PostScript of a device job: what follows the language switch. Null when the job has none.
std::optional<std::string> PostScriptOfJob(const std::string& job);

// The pages Ghostscript prints from the PostScript file `path`, running it in full (an error in
// it fails the run); -1 when Ghostscript fails, with what it said in `output`.
int GhostscriptPages(const std::string& path, std::string& output);

}  // namespace testing_support
