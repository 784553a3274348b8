// Job-based accounting: the set-up dialog and its field rules, the print-time decision whether to
// prompt, the prompt, and the preparation of a print that has no window to prompt in.
#include "accounting/accounting.h"

#include <span>
#include <string_view>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "dialogs/dialog_transactions.h"
#include "ticket/job_type_ticket.h"
#include "ticket/passcode.h"

namespace plugin {
namespace {

// Feature names of the two dialogs and their OK buttons, which ShowDialog and SetSensitive use to
// address them.
constexpr const char* kSetupDialog = "AccountingSetupDialog";
constexpr const char* kPromptDialog = "OrmelJBADialog";
constexpr const char* kSetupOk = "Accounting OK PushButton";
constexpr const char* kPromptOk = "JBA OK PushButton";
// Both OK handlers pass this sentence through Translate, so it serves as the translation lookup
// key as well as the English message.
constexpr const char* kShortPasscode =
    "The passcode must be at least 4 characters long or left blank if it is not required.";

// The features the set-up dialog saves on opening and restores on cancel.
constexpr const char* kSetupMembers[] = {"JBAEnabled",     "AcctPrompt",      "ConcealUserID",
                                         "ConcealAccount", "JBAUserID",       "JBAAccountID",
                                         "JBABillID",      "JBAUserPasscode", "JBABillPasscode"};

// The default-mode fields: a label and its entry field.
struct FieldControls {
  const char* label;
  const char* field;
};

// Order matters: SwapDefaultModeBoxes pairs entry i here with labelSensitive[i] and
// fieldSensitive[i] of the system's row.
constexpr FieldControls kFieldControls[] = {
    {"DefUserIDLabel", "JBAUserID"},
    {"DefUserPasscodeLabel", "JBAUserPasscode"},
    {"DefAcctIDLabel", "JBAAccountID"},
    {"DefBillIDLabel", "JBABillID"},
    {"DefBillPasscodeLabel", "JBABillPasscode"},
};

// Everything about one accounting system ("JBAEnabled"): the identifiers both OK buttons require,
// the default-mode fields it enables and the ones it clears, the masking choices of the prompt
// modes, and the passcode the print-time prompt checks.
struct AccountingSystemRow {
  // Matched against State().accountingSystem, the value of "JBAEnabled". No row has 0, so
  // FindSystem returns null for that value.
  int system;
  std::span<const char* const> required;  // present and not blank
  std::span<const char* const> optional;  // may be empty, but not blank
  // Default mode, in the order of kFieldControls: user ID, user passcode, account ID, bill ID,
  // bill passcode.
  bool labelSensitive[5];
  // Differs from labelSensitive only for system 2, whose account ID field is editable while its
  // label stays dimmed.
  bool fieldSensitive[5];
  // Fields whose text SwapDefaultModeBoxes sets to empty each time this system's default mode is
  // shown.
  std::span<const char* const> cleared;
  bool usesUserId;  // an empty user ID is filled with the login name; its passcode stays editable
  // Prompt modes: the sensitivity of "ConcealUserID" and "ConcealAccount".
  bool concealUser;
  // SwapPromptModeBoxes copies these two flags onto the conceal check boxes; system 4 disables
  // both.
  bool concealAccount;
  const char* promptPasscode;  // checked by the prompt's OK; null for none
};

// Name lists that the rows' spans point at; each row picks its required, optional and cleared
// lists from these.
constexpr const char* kUserId[] = {"JBAUserID"};
constexpr const char* kUserAndAccount[] = {"JBAUserID", "JBAAccountID"};
constexpr const char* kBillId[] = {"JBABillID"};
constexpr const char* kSystem1Optional[] = {"JBAUserPasscode", "JBABillID", "JBABillPasscode"};
constexpr const char* kSystem2Optional[] = {"JBABillID", "JBABillPasscode"};
constexpr const char* kSystem3Optional[] = {"JBAUserPasscode", "JBAAccountID", "JBABillID",
                                            "JBABillPasscode"};
constexpr const char* kSystem4Optional[] = {"JBABillPasscode"};
constexpr const char* kSystem1Cleared[] = {"JBAAccountID", "JBABillID", "JBABillPasscode"};
constexpr const char* kSystem2Cleared[] = {"JBAUserPasscode", "JBABillID", "JBABillPasscode"};
constexpr const char* kSystem3Cleared[] = {"JBABillID", "JBABillPasscode"};
constexpr const char* kSystem4Cleared[] = {"JBAUserID", "JBAUserPasscode", "JBAAccountID"};

// clang-format off
constexpr AccountingSystemRow kAccountingSystems[] = {
//  system  required         optional          labels sensitive  fields sensitive  cleared          user ID  conceal user, account  prompt passcode
    {1,     kUserId,         kSystem1Optional, {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, kSystem1Cleared, true,    true,  false, "JBAUserPasscode"},
    {2,     kUserAndAccount, kSystem2Optional, {1, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, kSystem2Cleared, true,    true,  true,  nullptr},
    {3,     kUserId,         kSystem3Optional, {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}, kSystem3Cleared, true,    true,  true,  "JBAUserPasscode"},
    {4,     kBillId,         kSystem4Optional, {0, 0, 0, 1, 1}, {0, 0, 0, 1, 1}, kSystem4Cleared, false,   false, false, "JBABillPasscode"},
};
// clang-format on

// When each "AcctPrompt" mode prompts for accounting at print time. A mode that does not prompt
// confirms accounting, except a mode outside the table, which prints at once without confirming.
struct PromptRule {
  bool always;
  bool whenNotColorAdjusted;  // "ColorAdjustment" is not 1
  bool whenFax;               // "JobType" is the LAN fax job
};

// Indexed directly by "AcctPrompt". For example, mode 4 with ColorAdjustment 1 and a job that is
// not LAN fax matches neither clause, so DecideAccounting returns Confirm.
constexpr PromptRule kPromptRules[] = {
    {true, false, false},   // 0: always
    {false, false, false},  // 1: never (identifiers stored with the settings)
    {false, true, false},   // 2: colour jobs
    {false, false, true},   // 3: LAN fax jobs
    {false, true, true},    // 4: colour or LAN fax jobs
};

// Space, tab, CR and LF are the only characters IsBlank counts as blank.
constexpr std::string_view kBlankCharacters = " \t\r\n";

// True only for non-empty text made entirely of blank characters, so callers can tell empty from
// blank: " \t" is blank, while "" and " a" are not.
bool IsBlank(const std::string& text) {
  return !text.empty() && text.find_first_not_of(kBlankCharacters) == std::string::npos;
}

void SetSensitive(const char* feature, bool sensitive) {
  SetFeatureBoolValue(feature, "Sensitivity", sensitive);
}

// Shows a pop-up of the given kind with the translated key as its message; the three remaining
// arguments are passed as null.
void Popup(const char* kind, const char* key) {
  RequestPopupDialog(kind, Translate(key), nullptr, nullptr, nullptr);
}

// Linear search of the four rows. It returns null for 0 and for any other system outside the
// table, and every caller here treats null as nothing to set or nothing required.
const AccountingSystemRow* FindSystem(int system) {
  for (const AccountingSystemRow& row : kAccountingSystems) {
    if (row.system == system) return &row;
  }
  return nullptr;
}

}  // namespace

// Checks run in a fixed order: no system confirms at once, then an earlier confirmation beats any
// prompt mode, then the mode's rule applies. Example: system 1, mode 2, ColorAdjustment 0, not fax
// gives Prompt; the same with ColorAdjustment 1 gives Confirm.
AccountingDecision DecideAccounting(int accountingSystem, int acctPrompt, int colorAdjustment,
                                    int jobType, bool confirmed) {
  if (accountingSystem == 0) return AccountingDecision::Confirm;
  if (confirmed) return AccountingDecision::AlreadyConfirmed;
  // A mode outside kPromptRules must not index the table; it prints without confirming.
  if (acctPrompt < 0 || acctPrompt >= static_cast<int>(std::size(kPromptRules)))
    return AccountingDecision::PrintUnconfirmed;
  const PromptRule& rule = kPromptRules[acctPrompt];
  const bool prompt = rule.always || (rule.whenNotColorAdjusted && colorAdjustment != 1) ||
                      (rule.whenFax && jobType == kLanFaxJob);
  return prompt ? AccountingDecision::Prompt : AccountingDecision::Confirm;
}

// Identifiers give -1 when empty and -2 when blank. For passcodes, the 1-to-3 length test runs
// before the blank test, so "  " gives -3, "    " gives -2, and an empty passcode gives 0.
int ValidateAccountingField(const std::string& feature) {
  const bool identifier =
      feature == "JBAUserID" || feature == "JBAAccountID" || feature == "JBABillID";
  const bool passcode = feature == "JBAUserPasscode" || feature == "JBABillPasscode";
  if (!identifier && !passcode) return -4;
  const std::string text = CurrentText(feature, "");
  if (identifier) {
    if (text.empty()) return -1;
    return IsBlank(text) ? -2 : 0;
  }
  if (!text.empty() && text.size() < 4) return -3;
  return IsBlank(text) ? -2 : 0;
}

// Required names must be non-empty and not blank; optional ones only need to be not blank, because
// IsBlank is false on empty text. A system without a row needs nothing.
bool RequiredIdentifiersPresent(int system) {
  const AccountingSystemRow* row = FindSystem(system);
  if (!row) return true;
  for (const char* name : row->required) {
    std::string text = CurrentText(name, "");
    if (text.empty() || IsBlank(text)) return false;
  }
  for (const char* name : row->optional) {
    if (IsBlank(CurrentText(name, ""))) return false;
  }
  return true;
}

// An empty name also falls back to "UnknownUser", since find_first_not_of(' ') returns npos for it
// just as for all spaces.
std::string GetDefaultUserName() {
  std::string name;
  if (!GetCurrentUserName(name, false, true) || name.size() > 32 ||
      name.find_first_not_of(' ') == std::string::npos)
    return "UnknownUser";
  // Read as unsigned char so bytes above 127 compare as 128 to 255 instead of as negative values.
  for (unsigned char c : name) {
    if (c < 32 || c >= 128 || c == '~') return "UnknownUser";
  }
  return name;
}

// The field's "Encrypted" flag follows the check box: 1 sets it, and any other value, or a missing
// one (fallback 0), clears it.
void EncryptUserIdField() {
  SetFeatureBoolValue("JBAUserID", "Encrypted", CurrentInt("ConcealUserID", 0) == 1);
}

void EncryptAccountIdField() {
  SetFeatureBoolValue("JBAAccountID", "Encrypted", CurrentInt("ConcealAccount", 0) == 1);
}

// Refreshes both encrypted flags. Only in default mode ("AcctPrompt" 1) does it enable the bill
// passcode and make OK depend on the identifiers; in every other mode OK is enabled.
void EnableSetupOk() {
  EncryptUserIdField();
  EncryptAccountIdField();
  bool met = true;
  if (CurrentInt("AcctPrompt", 0) == 1) {
    SetSensitive("JBABillPasscode", true);
    met = RequiredIdentifiersPresent(State().accountingSystem);
  }
  SetSensitive(kSetupOk, met);
}

// The prompt's OK follows the same identifier rules as the set-up dialog's default mode.
void CheckPromptOk() {
  SetSensitive(kPromptOk, RequiredIdentifiersPresent(State().accountingSystem));
}

// Sensitivity is set in layers: the bill passcode is enabled, then the row may disable it, and the
// last line decides it again; the user passcode is set by the row, then forced on for systems that
// use the user ID.
void SwapDefaultModeBoxes() {
  const int system = State().accountingSystem;
  // The conceal boxes belong to the prompt modes only.
  SetSensitive("ConcealUserID", false);
  SetSensitive("ConcealAccount", false);
  SetSensitive("JBABillPasscode", true);
  const AccountingSystemRow* row = FindSystem(system);
  if (row) {
    for (std::size_t i = 0; i < std::size(kFieldControls); ++i) {
      SetSensitive(kFieldControls[i].label, row->labelSensitive[i]);
      SetSensitive(kFieldControls[i].field, row->fieldSensitive[i]);
    }
    // Clearing runs after the sensitivity pass and leaves each field's sensitivity as the row set
    // it.
    for (const char* name : row->cleared) SetFeatureTextValue(name, "CurrentTextValue", "");
  }
  // System 4 has usesUserId false, so neither the login-name fill nor the passcode enabling
  // applies to it.
  if (row && row->usesUserId) {
    // Only an empty user ID is replaced, so a typed one survives a mode switch.
    if (CurrentText("JBAUserID", "").empty())
      SetFeatureTextValue("JBAUserID", "CurrentTextValue", GetDefaultUserName());
    SetSensitive("JBAUserPasscode", true);
  }
  // The bill passcode is editable only with a system and a non-empty bill ID; system 4 with an
  // empty bill ID dims it even though its row enabled it.
  SetSensitive("JBABillPasscode", system != 0 && !CurrentText("JBABillID", "").empty());
}

// OK is enabled unconditionally here; the identifier check applies only in default mode, through
// EnableSetupOk.
void SwapPromptModeBoxes() {
  if (const AccountingSystemRow* row = FindSystem(State().accountingSystem)) {
    SetSensitive("ConcealUserID", row->concealUser);
    SetSensitive("ConcealAccount", row->concealAccount);
  }
  SetSensitive(kSetupOk, true);
}

// Mode 1 shows the default-mode fields, and any other mode shows the prompt-mode boxes;
// EnableSetupOk then sets OK for the chosen mode.
void PromptTypeChanged() {
  if (CurrentInt("AcctPrompt", 0) == 1) {
    SwapDefaultModeBoxes();
  } else {
    SwapPromptModeBoxes();
  }
  EnableSetupOk();
}

// If "JBAEnabled" cannot be read, the previous accountingSystem is kept and the failure is logged.
// System 0 shows the hint, hides the prompt box and enables OK without any field rules.
void CheckSystem() {
  PluginState& state = State();
  if (const std::optional<int> system = CurrentInt("JBAEnabled"))
    state.accountingSystem = *system;
  else
    LogFailure("CheckAccountingSystem", "Cannot find feature JBAEnabled");
  if (state.accountingSystem != 0) {
    SetFeatureBoolValue("AccountingSystemHint", "Visibility", false);
    SetFeatureBoolValue("AcctPromptBox", "Visibility", true);
    PromptTypeChanged();
    EnableSetupOk();
  } else {
    SetFeatureBoolValue("AccountingSystemHint", "Visibility", true);
    SetFeatureBoolValue("AcctPromptBox", "Visibility", false);
    // A false result from setting OK's sensitivity is logged as the feature being missing.
    if (!SetFeatureBoolValue(kSetupOk, "Sensitivity", true))
      LogFailure("CheckAccountingSystem", std::string("Cannot find feature ") + kSetupOk);
  }
}

// Encrypted flags are refreshed only for identifiers that already hold text, and OK's sensitivity
// is computed before the dialog becomes visible.
void ShowPrompt() {
  if (!CurrentText("JBAUserID", "").empty()) EncryptUserIdField();
  if (!CurrentText("JBAAccountID", "").empty()) EncryptAccountIdField();
  CheckPromptOk();
  SetFeatureBoolValue(kPromptDialog, "Visibility", true);
}

// Keeps the previous system when "JBAEnabled" cannot be read, since that value is the fallback.
// Each non-empty passcode is scrambled and written back; empty ones stay empty.
void PrepareUnattendedAccounting() {
  PluginState& state = State();
  state.accountingSystem = CurrentInt("JBAEnabled", state.accountingSystem);
  for (const char* feature : {"JBAUserPasscode", "JBABillPasscode"}) {
    std::string passcode = CurrentText(feature, "");
    if (!passcode.empty()) {
      ScramblePasscode(passcode);
      SetFeatureTextValue(feature, "CurrentTextValue", passcode);
    }
  }
}

}  // namespace plugin

// CheckSystem runs before the save, so the values saved include any fields its mode switch cleared
// or filled; AccountingCancel restores exactly those values.
PLUGIN_EXPORT void InvokeAccountingDialog() {
  plugin::Guarded(__func__, [&] {
    plugin::CheckSystem();
    SaveCurrentFeatureValues(plugin::DialogMembers(plugin::kSetupMembers));
    plugin::EnableSetupOk();
    plugin::ShowDialog(plugin::kSetupDialog, true, "InvokeAccountingDialog");
  });
}

// Restores the nine kSetupMembers saved when the dialog opened, then hides the dialog.
PLUGIN_EXPORT void AccountingCancel() {
  plugin::Guarded(__func__, [&] {
    RestoreOriginalFeatureValues(plugin::DialogMembers(plugin::kSetupMembers));
    plugin::ShowDialog(plugin::kSetupDialog, false, "AccountingCancel");
  });
}

// Only default mode validates passcodes and marks accounting confirmed; a failing passcode shows a
// warning and keeps the dialog open. A missing "AcctPrompt" is logged and treated as 0.
PLUGIN_EXPORT void AccountingOK() {
  plugin::Guarded(__func__, [&] {
    plugin::PluginState& state = plugin::State();
    if (state.accountingSystem != 0) {
      const std::optional<int> prompt = plugin::CurrentInt("AcctPrompt");
      if (!prompt) plugin::LogFailure("AccountingOK", "Cannot get AcctPrompt");
      if (prompt.value_or(0) == 1) {
        // Any non-zero code from either passcode, such as -3 for "abc" or -2 for four spaces,
        // gives the same short-passcode warning.
        if (plugin::ValidateAccountingField("JBAUserPasscode") != 0 ||
            plugin::ValidateAccountingField("JBABillPasscode") != 0) {
          plugin::Popup("Warning", plugin::kShortPasscode);
          return;
        }
        // Set only after both passcodes pass.
        state.accountingConfirmed = true;
      }
    }
    plugin::ShowDialog(plugin::kSetupDialog, false, "AccountingOK");
  });
}

// Each export below runs one routine under Guarded, passing its own name.
PLUGIN_EXPORT void CheckAccountingSystem() {
  plugin::Guarded(__func__, [&] { plugin::CheckSystem(); });
}
PLUGIN_EXPORT void PromptTypeCallback() {
  plugin::Guarded(__func__, [&] { plugin::PromptTypeChanged(); });
}
PLUGIN_EXPORT void SwapJBADefInfoBoxes() {
  plugin::Guarded(__func__, [&] { plugin::SwapDefaultModeBoxes(); });
}
PLUGIN_EXPORT void SwapJBAPromptInfoBoxes() {
  plugin::Guarded(__func__, [&] { plugin::SwapPromptModeBoxes(); });
}
PLUGIN_EXPORT void EncryptUserID() {
  plugin::Guarded(__func__, [&] { plugin::EncryptUserIdField(); });
}
PLUGIN_EXPORT void EncryptAcctID() {
  plugin::Guarded(__func__, [&] { plugin::EncryptAccountIdField(); });
}
PLUGIN_EXPORT void EnableAcctSetupOK() {
  plugin::Guarded(__func__, [&] { plugin::EnableSetupOk(); });
}
PLUGIN_EXPORT void CheckJBAOKButton() {
  plugin::Guarded(__func__, [&] { plugin::CheckPromptOk(); });
}

// An "AcctType" of 0 clears the account ID, while a missing value (-1) or any other value leaves
// it alone; OK is rechecked either way.
PLUGIN_EXPORT void JBAAudAcctTypeSet() {
  plugin::Guarded(__func__, [&] {
    if (plugin::CurrentInt("AcctType", -1) == 0)
      SetFeatureTextValue("JBAAccountID", "CurrentTextValue", "");
    plugin::CheckPromptOk();
  });
}

// Sets the confirmation first and withdraws it if the row's prompt passcode fails. System 2 and
// systems without a row have no passcode, so they always go on to hide the prompt and print.
PLUGIN_EXPORT void JBAValidateAcctCodes() {
  plugin::Guarded(__func__, [&] {
    plugin::PluginState& state = plugin::State();
    state.accountingConfirmed = true;
    const plugin::AccountingSystemRow* row = plugin::FindSystem(state.accountingSystem);
    const char* passcode = row ? row->promptPasscode : nullptr;
    if (passcode && plugin::ValidateAccountingField(passcode) != 0) {
      plugin::Popup("Warning", plugin::kShortPasscode);
      state.accountingConfirmed = false;
      return;
    }
    plugin::ShowDialog(plugin::kPromptDialog, false, "JBAValidateAcctCodes");
    // accountingConfirmed is already true when Print is pressed here.
    PrintButtonInvocation();
  });
}

// Tells the user the job was cancelled and hides the prompt; accountingConfirmed is left as it
// was.
PLUGIN_EXPORT void JBACancelCallback() {
  plugin::Guarded(__func__, [&] {
    plugin::Popup("Error", "Accounting_Job_Canceled_Notification");
    plugin::ShowDialog(plugin::kPromptDialog, false, "JBACancelCallback");
  });
}
