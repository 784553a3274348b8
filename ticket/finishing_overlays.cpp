// Deriving "FinishingNone" and the staple and punch overlays from the finishing choices.
#include "ticket/finishing_overlays.h"

#include <string>

#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "host/api/features.h"
#include "ticket/finishing_values.h"

namespace plugin {
namespace {

// Overlay feature ← its value in the derived overlays.
struct OverlayRow {
  const char* feature;
  // Pointer to the FinishingOverlays member, so a single loop copies each overlay to its feature.
  int FinishingOverlays::*value;
};

// Six overlay features, each set from the matching derived field.
constexpr OverlayRow kOverlays[] = {
    {"1StapleOverlay", &FinishingOverlays::singleStaple},
    {"2StapleOverlay", &FinishingOverlays::dualStaple},
    {"4StapleOverlay", &FinishingOverlays::fourStaple},
    {"2PunchOverlay", &FinishingOverlays::twoHolePunch},
    {"3PunchOverlay", &FinishingOverlays::threeHolePunch},
    {"4PunchOverlay", &FinishingOverlays::fourHolePunch},
};

void Store(const char* feature, int value) {
  // A failed set is logged, and the caller goes on storing the remaining features.
  if (!SetFeatureIntValue(feature, "CurrentIntValue", value))
    LogFailure("DeriveFinishingOverlays", std::string("Cannot set ") + feature);
}

FinishingChoices CurrentFinishingChoices() {
  // Every choice is read with 0 as its fallback, so a missing feature counts as 0 instead of
  // stopping the derivation.
  FinishingChoices c;
  c.singleStaple = CurrentInt("SingleStaple", 0);
  c.dualStaple = CurrentInt("DualStaple", 0);
  c.fourStaple = CurrentInt("FourStaple", 0);
  c.twoHolePunch = CurrentInt("TwoHolePunch", 0);
  c.threeHolePunch = CurrentInt("ThreeHolePunch", 0);
  c.fourHolePunch = CurrentInt("FourHolePunch", 0);
  c.coilPunch = CurrentInt("CoilPunch", 0);
  c.folding = CurrentInt("Folding", 0);
  c.bookletFinishing = CurrentInt("BookletFinishing", 0);
  c.squareFold = CurrentInt("SquareFold", 0);
  c.trimOutsideEdge = CurrentInt("TrimOutsideEdge", 0);
  return c;
}

}  // namespace
}  // namespace plugin

void DeriveFinishingOverlays() {
  using namespace plugin;
  // The six overlays are stored in table order, then "FinishingNone" is set from overlays.form,
  // the value FinishingDefaultPTKTCallback switches on to choose enums, booklet maker or profile.
  const FinishingOverlays overlays = DeriveOverlays(CurrentFinishingChoices());
  for (const OverlayRow& row : kOverlays) Store(row.feature, overlays.*row.value);
  Store("FinishingNone", static_cast<int>(overlays.form));
}
