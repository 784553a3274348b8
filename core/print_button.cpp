// The main window's Print button: the accounting decision, the passcode step and the job-type
// prompts that come before the print itself.
#include "core/print_button.h"

#include "accounting/accounting.h"
#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/initialize.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "ticket/job_type_ticket.h"
#include "ticket/passcode.h"

namespace plugin {
namespace {

// Replaces a passcode feature by its encoded form. The form last stored is remembered, so a
// second press of Print (after a prompt was answered) does not encode the encoded text again.
bool EncodePasscodeFeature(const char* feature, std::string& lastEncoded) {
  std::optional<std::string> current = CurrentText(feature);
  if (!current) {
    LogFailure("PrintButtonInvocation", std::string("Cannot get ") + feature);
    return false;
  }
  std::string& passcode = *current;
  if (!passcode.empty() && passcode == lastEncoded) return true;
  ScramblePasscode(passcode);
  SetFeatureTextValue(feature, "CurrentTextValue", passcode);
  lastEncoded = passcode;
  return true;
}

}  // namespace

void PrintButton() {
  PluginState& state = State();
  state.accountingSystem = CurrentInt("JBAEnabled", state.accountingSystem);
  const int acctPrompt = CurrentInt("AcctPrompt", 0);
  const int jobType = CurrentInt("JobType", 0);
  const int colorAdjustment = state.accountingSystem != 0 && !state.accountingConfirmed
                                  ? CurrentInt("ColorAdjustment", 0)
                                  : 0;

  switch (DecideAccounting(state.accountingSystem, acctPrompt, colorAdjustment, jobType,
                           state.accountingConfirmed)) {
    case AccountingDecision::Prompt: ShowPrompt(); return;
    case AccountingDecision::PrintUnconfirmed: RunMainPrint(); return;
    case AccountingDecision::Confirm: state.accountingConfirmed = true; break;
    case AccountingDecision::AlreadyConfirmed: break;
  }

  static std::string lastUserPasscode;
  static std::string lastBillPasscode;
  if (!EncodePasscodeFeature("JBAUserPasscode", lastUserPasscode)) return;
  if (!EncodePasscodeFeature("JBABillPasscode", lastBillPasscode)) return;

  // A job type whose set-up is still incomplete opens its set-up dialog instead of printing.
  const JobTypeRow* row = FindJobType(jobType);
  if (row && row->setupDueAtPrint && row->setupDueAtPrint()) {
    row->setupDialog();
    return;
  }
  RunMainPrint();
}

}  // namespace plugin

PLUGIN_EXPORT void PrintButtonInvocation() {
  plugin::Guarded(__func__, [&] { plugin::PrintButton(); });
}
