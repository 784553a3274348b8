// The accounting prompt that the print button opens, until accounting is built.
#include "core/pending.h"

namespace pending {

void ShowAccountingPrompt() { NotBuiltYet("ShowAccountingPrompt"); }

}  // namespace pending
