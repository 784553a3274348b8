// Logging for the routines that are not built yet.
#include "core/pending.h"

#include "core/plugin_log.h"

namespace pending {

void NotBuiltYet(const char* routine) { plugin::LogFailure(routine, "not built yet", 4); }

}  // namespace pending
