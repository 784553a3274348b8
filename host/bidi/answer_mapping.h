// Turns an IPP answer (Get-Printer-Attributes or Get-Jobs) into the data buffer's groups. Pure
// code over an ipp_t: no I/O, no log.
#pragma once

#include <cups/ipp.h>

#include <string>
#include <vector>

#include "host/bidi/device_data.h"

namespace host::bidi {

// The groups of a printer's attributes: GeneralInfo, InstallableOptions, DFAProfiles,
// InputTrays, ColorantHousing, AlertStatus.
Groups MapPrinterAttributes(ipp_t* answer);
// The group JobData: one member per job of a Get-Jobs answer.
Groups MapJobs(ipp_t* answer);

// The attributes outside "all" that the mapping reads; a query for "all" names them too, since
// a printer returns its own extension attributes only when asked for them by name.
const std::vector<std::string>& NamedExtensionAttributes();

// One value of an attribute as text: integers and enums in decimal, booleans "true"/"false",
// dates as "YYYY-MM-DDTHH:MM:SS" with "Z" or the device's offset, strings as they are.
std::string ValueText(ipp_attribute_t* attribute, int index);
// Every value of the attribute, separated by ",".
std::string AttributeText(ipp_attribute_t* attribute);

}  // namespace host::bidi
