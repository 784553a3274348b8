// Asking the device: the refresh that queries it and spreads the answer over the window, manual
// mode, the installed options and the finishing profiles it reports.
#pragma once

#include <string>

#include "host/api/bidi.h"

namespace plugin {

// The two get-printer-attributes queries of a refresh, after "SCHEME://ADDRESS".
inline constexpr const char* kInstalledOptionsQuery =
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream"
    "&requested-attributes=installable-options-actual-col,sys-obj-id";
inline constexpr const char* kFullQuery =
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream&requested-attributes=all";

// "https://" or "http://", whichever the device answered last.
std::string QueryScheme();

// Queries the device at "BiDiIPAddress" and refreshes every feature drawn from its answer. No
// address, or no answer to the full query, switches device communication off for this run.
void RefreshDeviceData();

// Manual mode because the user switched device communication off: the status frame and media
// menu hidden, the installed options editable, the switch off and the address forgotten.
void DisableBiDi();

// Manual mode for the rest of this run because the device cannot be asked; the queue keeps its
// switch and address, so saving the settings keeps them too.
void SwitchOffForThisRun();

// The installed options and the model from the answer to the options query.
void ApplyInstallableOptions(BiDiDataBuffer& buffer);

// The device's finishing profiles into "InstOptDFAProfileGroup", when the finisher takes them.
void LoadDFAProfileList(const BiDiDataBuffer* buffer);

}  // namespace plugin
