// The host's own API for the command-line host and the tests: loading the description, binding
// the plug-in, driving controls, and reading back what the log and pop-ups recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/api/features.h"

namespace host {

// ---- feature description and plug-in ----

// Loads the description into a new store that GetMasterFeatureList() then returns. On failure
// `error` names the element at fault and the previous store (if any) stays.
bool LoadDescription(const std::string& path, std::string& error);
bool LoadDescriptionText(const std::string& xml, std::string& error);
void UnloadDescription();

// Every feature's name (list-box groups included), in description order.
std::vector<std::string> FeatureNames();
// A list-box group's field names and its records, one value a field, without loading any record
// into the field features. False when there is no such group.
struct GroupContents {
  std::vector<std::string> fields;
  std::vector<std::vector<std::string>> records;
};
bool ReadGroup(const std::string& group, GroupContents& out);

// Resolves every callback the description names through `resolve` (the plug-in's exported
// symbols). Fails naming the first callback that cannot be resolved.
using SymbolResolver = std::function<void*(const std::string& name)>;
bool BindCallbacks(const SymbolResolver& resolve, std::string& error);
// Looks up any exported plug-in function by name (null when the plug-in has none).
void* ResolvePluginSymbol(const std::string& name);
// What the description binds a callback name to: a control's on-change or on-press (a function
// without arguments), the ticket or PostScript output (functions with arguments of their own),
// or nothing.
enum class CallbackUse { None, Control, Output };
CallbackUse BoundCallbackUse(const std::string& name);

// The user changing a control: stores the value (for an option list, text may be the option's
// Name, its OTIFCommand or its index), then runs the control's on-change callback.
bool ChangeFeature(const std::string& feature, const std::string& property,
                   const std::string& value, bool runCallback, std::string& error);
// The user pressing a button: runs its on-press callback.
bool PressButton(const std::string& button, std::string& error);
// The property that holds a feature's value: CurrentIntValue for option lists and integers,
// CurrentTextValue, CurrentFloatValue, RecordInFocus for a list-box group, and Visibility for
// dialogs, buttons and other controls.
std::string ValueProperty(Feature* feature);
// The shortest text that reads back as the same single-precision value.
std::string FloatText(float value);
// A property read as text: booleans 1/0, floats so that reading them back gives the same value,
// option lists as the option index.
bool ReadProperty(const std::string& feature, const std::string& property, std::string& out);

// ---- log ----

struct LogLine {
  int level;
  std::string category;
  std::string text;
};
// Lines at or below `level` are written to the destination: a file path, "-" for standard
// error, or "" for nowhere.
void SetLogThreshold(int level);
void SetLogDestination(const std::string& destination);
// Every line logged since the last call, whatever the threshold.
std::vector<LogLine> TakeLogLines();

// ---- pop-ups ----

struct PopupRecord {
  std::string kind;
  std::string caption;
  std::string message;
};
// Answers for the next Question pop-ups, in order; an unanswered Question gets "no".
void QueuePopupAnswer(bool yes);
// Whether pop-ups are also printed to standard error (the default).
void SetPopupEcho(bool echo);
std::vector<PopupRecord> TakePopups();
// Prints a pop-up on standard error as echoed pop-ups are: "KIND - CAPTION: MESSAGE".
void EchoPopup(const PopupRecord& popup);

// ---- process end, clock and user ----

// Runs before EndProcess exits, with the status; the CLI reports where the job went here.
void SetEndProcessHook(std::function<void(int status)> hook);
// A fixed time for GetCurrentTimeWithFormat and everything that asks the host the time (tests
// and reproducible output); 0 returns to the real clock.
void SetFixedTime(long long epochSeconds);
long long CurrentTime();
// A fixed login name; empty returns to the real one.
void SetFixedUserName(const std::string& name);

}  // namespace host

namespace host {

// Option properties by the option's Name: text properties, and Visibility / Sensitivity as 1/0.
bool ReadOptionProperty(const std::string& feature, const std::string& option,
                        const std::string& property, std::string& out);
bool ChangeOptionProperty(const std::string& feature, const std::string& option,
                          const std::string& property, const std::string& value);

}  // namespace host

namespace host {

// ---- device communication ----

// The total time-out of each device request in seconds (0 returns to the default or
// TESSALY_DEVICE_TIMEOUT); the connect time-out is never longer.
void SetDeviceTimeout(double seconds);
// Work that finished away from the host thread and is handed over on it: a finished
// maintenance link fetch runs its callback here (unless it was cancelled), and browsers that
// ended are reaped. The script runner calls it before each command and at the end of a script.
void RunPendingCallbacks();
// Whether PulseProgressBar last started (true) or stopped the pulse of the feature.
bool ProgressPulsing(const std::string& feature);

}  // namespace host
