// The finishing summary of the main window: one line per finishing choice, or "No Finishing",
// and whether the finishing preview picture shows.
#pragma once

#include <string>

namespace plugin {

// The settings the summary speaks of. Positions and choices are option indexes, 0 for none;
// the texts are the display texts of the current options.
struct FinishingChoices {
  int finishingNone = 0;
  int pageLayout = 0;
  int dfaFlag = 0;
  int bookletFinishing = 0;
  int singleStaple = 0;
  int dualStaple = 0;
  int fourStaple = 0;
  int twoHolePunch = 0;
  int threeHolePunch = 0;
  int fourHolePunch = 0;
  int coilPunch = 0;
  int holePunchUnits = 0;
  int folding = 0;
  int profileInFocus = -1;  // record of "InstOptDFAProfileGroup", -1 for none
  std::string foldingText;
  std::string pageLayoutText;
  std::string bookletFinishingText;
};

struct FinishingSummary {
  std::string text;  // lines start with "- " and are joined by "&#13;"
  bool showPreview = true;
};

// The summary for a set of choices; fixed labels go through the translator.
FinishingSummary ComposeFinishingSummary(const FinishingChoices& choices);

// The choices as the features hold them now.
FinishingChoices CurrentFinishingChoices();

// Writes the summary into "Finishing Menu" and shows or hides "FinishingMimic".
void UpdateFinishingSummaryText();

}  // namespace plugin
