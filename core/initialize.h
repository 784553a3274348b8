// Start-up stages and the routines they share with the main window's buttons.
#pragma once

#include <string>

#include "host/api/features.h"

namespace plugin {

// Stage 0 runs stages 1, 2 and 3; 1, 2 or 3 runs that stage; 4 runs only the print pipeline.
// Returns 1 on success, 0 when a stage failed or the print it ran failed (a print that succeeds
// ends the process). The host's job writer holds the reason of a failed print.
int InitializeStages(AttributeMap* arguments, int stage);

// The saved-job name with each of \ / : * ? " < > | ; replaced by "_".
std::string SanitizeSavedFileName(std::string name);

// The print pipeline; ends the process unless an imaging plug-in step failed, when it returns
// false.
bool RunMainPrint();

}  // namespace plugin
