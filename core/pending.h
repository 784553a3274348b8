// Routines that start-up and printing call but that are not built yet. Each logs at level 4
// that it is not built and does nothing else; each lives in the folder of the subsystem that
// will own it and leaves this list when that subsystem is built.
#pragma once

namespace pending {

void NotBuiltYet(const char* routine);

}  // namespace pending
