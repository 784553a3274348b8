// Job-based accounting: field checks, the default user name, the print-time decision whether to
// prompt, the prompt itself and the accounting step of a print without a window.
#pragma once

#include <string>

namespace plugin {

// 0 when the feature's text is acceptable; -1 an empty identifier, -2 a blank identifier or
// passcode, -3 a passcode of 1 to 3 characters, -4 a feature that is neither.
int ValidateAccountingField(const std::string& feature);

// Whether the identifiers the accounting system needs are there (always, for a system outside
// the table).
bool RequiredIdentifiersPresent(int system);

// The login name, or "UnknownUser" when it is missing, longer than 32 bytes, blank, or holds a
// control byte, a byte above 127 or "~".
std::string GetDefaultUserName();

// What a Print request does about accounting.
enum class AccountingDecision {
  Confirm,           // no prompt needed: accounting is confirmed and printing goes on
  AlreadyConfirmed,  // confirmed earlier in this process
  Prompt,            // show the accounting prompt; its OK prints
  PrintUnconfirmed,  // a prompt mode outside the table: print at once, skipping the passcodes
};

// The decision for one Print request, from "JBAEnabled", "AcctPrompt", "ColorAdjustment",
// "JobType" and whether accounting was already confirmed.
AccountingDecision DecideAccounting(int accountingSystem, int acctPrompt, int colorAdjustment,
                                    int jobType, bool confirmed);

// Opens the print-time accounting prompt; its OK prints.
void ShowPrompt();

// A print without a window cannot prompt: take the accounting system from the settings and
// encode the passcodes, so the job carries the stored identifiers.
void PrepareUnattendedAccounting();

}  // namespace plugin
