// The Print button's accounting decision.
#pragma once

namespace plugin {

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

void PrintButton();

}  // namespace plugin
