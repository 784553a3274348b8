// Routines that start-up and printing call but that are not built yet. Each logs at level 4
// that it is not built and does nothing else; each lives in the folder of the subsystem that
// will own it and leaves this list when that subsystem is built.
#pragma once

namespace pending {

void NotBuiltYet(const char* routine);

// dialogs/
void UpdateFinishingSummary();
void DefaultTrimLengthSetup();
// specialpages/
void SPAddCoverDialogOK();
void SPRefreshRecords();
// specialpages/: the paper selections the pre-cut tab dialogs bring up to date
void CFMediaSelectionCB();
void CBMediaSelectionCB();
void InsertMediaSelectionCB();
void ExceptionMediaSelectionCB();

}  // namespace pending
