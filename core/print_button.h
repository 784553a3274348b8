// The main window's Print button: the accounting decision, the passcode step and the job-type
// prompts that come before the print itself.
#pragma once

namespace plugin {

void PrintButton();

}  // namespace plugin
