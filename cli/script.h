// The session script language: one command a line, driving the plug-in as a user and the host
// window would.
#pragma once

#include <istream>
#include <string>

#include "cli/session.h"

namespace cli {

// Runs the script; returns 0 when it ran to its end, 1 at the first failed `expect`, 2 for a
// script error. A plug-in that ends the process ends it with its own status.
int RunScript(Session& session, std::istream& script, const std::string& scriptName);

}  // namespace cli
