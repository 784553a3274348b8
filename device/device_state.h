// State the device files share: the host's session and buffers, created on the first refresh
// that has an address and kept for the rest of the process, the scheme of the next query, and
// whether the device failed to answer in this run.
#pragma once

#include "host/api/bidi.h"

namespace plugin {

struct DeviceState {
  // Never released: the host's objects outlive every refresh, as the buffer is read later by
  // the status window and the maintenance assistant.
  BiDiSession* session = nullptr;
  BiDiDataBuffer* buffer = nullptr;         // the answer of the last full query
  BiDiDataBuffer* activeJobs = nullptr;     // the answer of the last active job query
  BiDiDataBuffer* completedJobs = nullptr;  // the answer of the last completed job query
  bool useHttps = true;                     // false once the device answered only over http
  // Set by a refresh that found no address or got no answer, cleared by one that got an
  // answer. The queue keeps its address and switch (so saved settings keep them); only this
  // run treats device communication as off.
  bool unavailableThisRun = false;
  bool mediaSelectionRunning = false;  // a media menu selection is being applied
};

DeviceState& Device();

// Whether device communication is on for this run: switched on in "BiDiActivation" and the
// last refresh got an answer. Code that behaves differently while the device is in use asks
// this instead of reading the switch.
bool DeviceCommunicationOn();

}  // namespace plugin
