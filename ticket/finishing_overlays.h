// The finishing mode and the staple and punch overlays that the finishing ticket reads, derived
// from the staple, punch, fold and booklet choices. Run after every finishing dialog's OK and
// after a ticket is loaded.
#pragma once

namespace plugin {

void DeriveFinishingOverlays();

}  // namespace plugin
