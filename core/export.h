// The one way an entry point leaves the plug-in: a plain C symbol with default visibility whose
// body runs inside Guarded, so that no exception reaches the host.
#pragma once

#include <exception>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace plugin {

// Logs "<entry>() - failed: <what>", or "<entry>() - failed" when `what` is null.
void LogEntryFailure(const char* entry, const char* what) noexcept;

// Runs the body of the exported entry point `entry` (its __func__) and returns the body's
// result; an exception is logged and `failure` returned instead.
template <typename Result, typename Body>
Result Guarded(const char* entry, Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& caught) {
    LogEntryFailure(entry, caught.what());
  } catch (...) {
    LogEntryFailure(entry, nullptr);
  }
  return failure;
}

// The same for an entry point that returns nothing.
template <typename Body>
void Guarded(const char* entry, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& caught) {
    LogEntryFailure(entry, caught.what());
  } catch (...) {
    LogEntryFailure(entry, nullptr);
  }
}

}  // namespace plugin
