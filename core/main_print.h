// The print pipeline and the PJL envelope of the ticket.
#pragma once

#include <string>

#include "host/api/job_output.h"

namespace plugin {

// The imaging plug-ins an input type and page layout need, converter first.
ImagingPluginList ChooseImagingPlugins(int inputType, int pageLayout, int nUp);

// The ticket as "@PJL PTKT " lines between the PJL job line and the language switch; a line
// holding "><" is split there.
std::string WrapTicketInPjl(const std::string& ticket);

// Builds the job and sends it; ends the process, returning (false) only when an imaging
// plug-in step failed.
bool MainPrint();

}  // namespace plugin
