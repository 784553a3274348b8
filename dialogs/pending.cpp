// Summary writers, the trim length default, the pre-cut tab setup and the margin unit switch that
// start-up and the dialogs call, until they are built.
#include "core/pending.h"

namespace pending {

void UpdateFinishingSummary() { NotBuiltYet("UpdateFinishingSummary"); }
void DefaultTrimLengthSetup() { NotBuiltYet("DefaultTrimLengthSetup"); }
void InvokePreCutTabSetupDialog() { NotBuiltYet("InvokePreCutTabSetupDialog"); }
void UpdateImageShiftSummary() { NotBuiltYet("UpdateImageShiftSummary"); }
void UpdateMargins() { NotBuiltYet("UpdateMargins"); }
void UpdateExcepImageShiftSummary() { NotBuiltYet("UpdateExcepImageShiftSummary"); }

}  // namespace pending
