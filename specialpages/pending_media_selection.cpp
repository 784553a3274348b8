// The special pages' paper selections that the pre-cut tab dialogs run, until special pages are
// built.
#include "core/pending.h"

namespace pending {

void CFMediaSelectionCB() { NotBuiltYet("CFMediaSelectionCB"); }
void CBMediaSelectionCB() { NotBuiltYet("CBMediaSelectionCB"); }
void InsertMediaSelectionCB() { NotBuiltYet("InsertMediaSelectionCB"); }
void ExceptionMediaSelectionCB() { NotBuiltYet("ExceptionMediaSelectionCB"); }

}  // namespace pending
