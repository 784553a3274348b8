// Logging for the routines that are not built yet.
#include "core/pending.h"

#include "host/api/features.h"

namespace pending {

void NotBuiltYet(const char* routine) {
  LogMessage(4, "ProductPlugin", std::string(routine) + "() - not built yet");
}

}  // namespace pending
