// The finishing summary and the trim length default that start-up and the dialogs call, until
// they are built.
#include "core/pending.h"

namespace pending {

void UpdateFinishingSummary() { NotBuiltYet("UpdateFinishingSummary"); }
void DefaultTrimLengthSetup() { NotBuiltYet("DefaultTrimLengthSetup"); }

}  // namespace pending
