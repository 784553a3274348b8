// Fax routines that start-up and printing call, until the fax subsystem is built.
#include "core/pending.h"

namespace pending {

bool InitializeFaxComponent() {
  NotBuiltYet("InitializeFaxComponent");
  return true;
}
void ShowLanFaxWindow() { NotBuiltYet("ShowLanFaxWindow"); }

}  // namespace pending
