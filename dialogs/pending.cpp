// The finishing overlay derivation that the finishing dialogs call, until it is built.
#include "core/pending.h"

#include "ticket/finishing_overlays.h"

namespace plugin {

void DeriveFinishingOverlays() { pending::NotBuiltYet("DeriveFinishingOverlays"); }

}  // namespace plugin
