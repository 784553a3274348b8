// Device routines that start-up calls, until device communication is built.
#include "core/pending.h"

namespace pending {

void SetMainWindowLabels() { NotBuiltYet("SetMainWindowLabels"); }
void RefreshBiDiData() { NotBuiltYet("RefreshBiDiData"); }
void DisableBiDi() { NotBuiltYet("DisableBiDi"); }

}  // namespace pending
