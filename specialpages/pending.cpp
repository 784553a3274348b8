// Special-page routines that start-up calls, until special pages are built.
#include "core/pending.h"

namespace pending {

void SPAddCoverDialogOK() { NotBuiltYet("SPAddCoverDialogOK"); }
void SPRefreshRecords() { NotBuiltYet("SPRefreshRecords"); }

}  // namespace pending
