// Runs a plug-in callback so that an exception it throws stops at the host: the failure is
// logged and the host goes on with its next step.
#pragma once

#include <exception>
#include <string>

#include "host/api/features.h"

namespace host {

// Logs "<callback>() failed: <what>" (or "<callback>() failed" when `what` is null) in the
// host's category.
void LogCallbackFailure(const std::string& callback, const char* what) noexcept;

// Calls `call`; false when it threw.
template <typename Call>
bool GuardedCallback(const std::string& callback, Call&& call) noexcept {
  try {
    call();
    return true;
  } catch (const std::exception& caught) {
    LogCallbackFailure(callback, caught.what());
  } catch (...) {
    LogCallbackFailure(callback, nullptr);
  }
  return false;
}

}  // namespace host
