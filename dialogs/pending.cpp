// Summary writers and the margin unit switch that start-up and the dialogs call, until they are
// built.
#include "core/pending.h"

namespace pending {

void UpdateMediaSummary() { NotBuiltYet("UpdateMediaSummary"); }
void UpdateFinishingSummary() { NotBuiltYet("UpdateFinishingSummary"); }
void UpdateImageShiftSummary() { NotBuiltYet("UpdateImageShiftSummary"); }
void UpdateMargins() { NotBuiltYet("UpdateMargins"); }

}  // namespace pending
