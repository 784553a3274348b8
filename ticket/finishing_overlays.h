// Bringing the features the finishing ticket reads up to date with the user's finishing choices.
#pragma once

// Sets "FinishingNone" and the six overlay features from the staple, punch, fold and booklet
// choices. Runs after every finishing dialog's OK, after a ticket or the queue's settings are
// loaded, and before a print.
//
// The rule:
// - "1StapleOverlay", "2StapleOverlay", "4StapleOverlay" take the position of "SingleStaple",
//   "DualStaple", "FourStaple" (their options carry the same finishings enums).
// - "2PunchOverlay", "3PunchOverlay", "4PunchOverlay" are 1 (the punch enums 90, 91, 92) when
//   "TwoHolePunch", "ThreeHolePunch", "FourHolePunch" has a position, else 0; the punch's
//   position (93 to 96) follows its enum in the ticket.
// - "FinishingNone" is 2 (the booklet maker) when "BookletFinishing" is set, or when "Folding"
//   is the bi-fold (1) and "SquareFold" or "TrimOutsideEdge" is on: square fold and trim exist
//   only in the booklet maker's collection. Otherwise 1 (finishings enums) when any staple,
//   punch, coil punch or fold is chosen; otherwise 0 (no finishing, or the finishing profile in
//   focus).
void DeriveFinishingOverlays();
