// Fax routines that start-up and printing call, until the fax subsystem is built.
#include "core/pending.h"

namespace pending {

void GenerateFaxCoverSheet() { NotBuiltYet("GenerateFaxCoverSheet"); }

}  // namespace pending
