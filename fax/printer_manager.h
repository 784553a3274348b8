// Opening a phonebook in the printer manager program.
#pragma once

#include <string>
#include <vector>

namespace plugin::fax {

// The program and arguments that open `phonebook` in the printer manager: the program is
// "vozovodozav", or the one TESSALY_PRINTER_MANAGER names.
std::vector<std::string> PrinterManagerCommand(const std::string& phonebook);

// Starts `command` without a shell and without waiting for it to end; an intermediate child
// that exits at once leaves the program to init, so no zombie remains. False with `error` when
// the program could not be started.
bool StartDetached(const std::vector<std::string>& command, std::string& error);

}  // namespace plugin::fax
