// The job's recipient list and the recipient dialog.
#pragma once

#include <string>

#include "host/api/features.h"

namespace plugin::fax {

// `number` without the characters of `cleanse` (the others keep their order).
std::string CleanseFaxNumber(const std::string& number, const std::string& cleanse);
// The same with the host's "FaxNumberCleanseString".
std::string CleanseFaxNumber(const std::string& number);

// Whether another record of the recipient list has `key`. While the dialog edits the focused
// record, that record is not compared with itself.
bool IsRecipientKeyInList(const std::string& key);

// False, after an Error pop-up and a log line of `routine`, when `name` holds ";", "[" or "]":
// those characters delimit group names and member lists.
bool CheckRecipientName(const std::string& name, const char* routine);

// Asks whether to remove the recipient `name` with `number`; `remove` runs on yes.
void AskToRemove(const std::string& name, const std::string& number, PopupAnswerCallback remove);

void RemoveFocusedRecipient();

}  // namespace plugin::fax
