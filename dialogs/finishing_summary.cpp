// The finishing summary: staples, punches and fold of a plain job, or the booklet layout and its
// finishing, then the finishing profile when one is applied, each on a line of its own.
#include "dialogs/finishing_summary.h"

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_state.h"

namespace plugin {
namespace {

constexpr const char* kLineBreak = "&#13;";
constexpr const char* kBullet = "- ";

// A position feature and the label the summary shows for it.
struct PositionLabel {
  int FinishingChoices::*position;
  const char* label;
};

// The first position set gives the line, in this order.
constexpr PositionLabel kStaples[] = {
    {&FinishingChoices::singleStaple, "1 Staple"},
    {&FinishingChoices::dualStaple, "2 Staples"},
    {&FinishingChoices::fourStaple, "4 Staples"},
};
constexpr PositionLabel kPunches[] = {
    {&FinishingChoices::twoHolePunch, "2 Hole Punch"},
    {&FinishingChoices::threeHolePunch, "3 Hole Punch"},
    {&FinishingChoices::fourHolePunch, "4 Hole Punch"},
    {&FinishingChoices::coilPunch, "Coil Punch"},
};

const char* FirstSet(const FinishingChoices& choices, const auto& positions) {
  for (const PositionLabel& row : positions) {
    if (choices.*row.position != 0) return row.label;
  }
  return nullptr;
}

// Adds a line; the first line of the summary has no line break before it.
void AddLine(std::string& text, const std::string& line) {
  if (!text.empty()) text += kLineBreak;
  text += kBullet + line;
}

std::string Label(const char* key) { return Translate(key).str(); }

}  // namespace

FinishingSummary ComposeFinishingSummary(const FinishingChoices& choices) {
  FinishingSummary summary;
  // Whether the staple, punch and fold lines name a finishing; when none does and no profile
  // is applied, the summary says there is no finishing at all.
  bool stapled = true, punched = true, folded = true;

  if (choices.finishingNone == 0 && choices.pageLayout == 0 && choices.dfaFlag == 0) {
    AddLine(summary.text, Label("No Finishing"));
  } else if (choices.bookletFinishing == 0 && choices.pageLayout == 0) {
    summary.showPreview = false;
    const char* staple = FirstSet(choices, kStaples);
    stapled = staple != nullptr;
    AddLine(summary.text, Label(stapled ? staple : "No Staples"));

    // Punch lines only when a punch unit is installed.
    if (choices.holePunchUnits != 0) {
      const char* punch = FirstSet(choices, kPunches);
      punched = punch != nullptr;
      AddLine(summary.text, Label(punched ? punch : "No Hole Punching"));
    } else {
      punched = false;
    }

    // The fold option's own text shows, even when it is the "No Folding" option.
    if (choices.folding != 0) {
      AddLine(summary.text, choices.foldingText);
      folded = choices.foldingText != "No Folding";
    } else {
      folded = false;
    }

    // The preview shows a staple together with a punch the device can make.
    if (stapled && punched) summary.showPreview = true;
  } else {
    if (choices.pageLayout != 0) AddLine(summary.text, choices.pageLayoutText);
    AddLine(summary.text, choices.bookletFinishing != 0 ? choices.bookletFinishingText
                                                        : Label("No Booklet Finishing"));
  }

  const bool nothingChosen = !stapled && !punched && !folded;
  if (choices.dfaFlag == 1 && choices.profileInFocus != -1) {
    // The profile replaces lines that name no finishing.
    if (nothingChosen) summary.text.clear();
    AddLine(summary.text, Label("DFA Finisher Profiles"));
    summary.showPreview = true;
  } else if (choices.profileInFocus == -1 && nothingChosen) {
    summary.text.clear();
    AddLine(summary.text, Label("No Finishing"));
    summary.showPreview = true;
  }
  return summary;
}

FinishingChoices CurrentFinishingChoices() {
  FinishingChoices choices;
  choices.finishingNone = CurrentInt("FinishingNone", 0);
  choices.pageLayout = CurrentInt("PageLayout", 0);
  choices.dfaFlag = CurrentInt("DFAFlag", 0);
  choices.bookletFinishing = CurrentInt("BookletFinishing", 0);
  choices.singleStaple = CurrentInt("SingleStaple", 0);
  choices.dualStaple = CurrentInt("DualStaple", 0);
  choices.fourStaple = CurrentInt("FourStaple", 0);
  choices.twoHolePunch = CurrentInt("TwoHolePunch", 0);
  choices.threeHolePunch = CurrentInt("ThreeHolePunch", 0);
  choices.fourHolePunch = CurrentInt("FourHolePunch", 0);
  choices.coilPunch = CurrentInt("CoilPunch", 0);
  choices.holePunchUnits = CurrentInt("HolePunchUnits", 0);
  choices.folding = CurrentInt("Folding", 0);
  int focus = -1;
  GetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", focus);
  choices.profileInFocus = focus;
  choices.foldingText = CurrentDisplayText("Folding");
  choices.pageLayoutText = CurrentDisplayText("PageLayout");
  choices.bookletFinishingText = CurrentDisplayText("BookletFinishing");
  return choices;
}

void UpdateFinishingSummaryText() {
  const FinishingSummary summary = ComposeFinishingSummary(CurrentFinishingChoices());
  SetFeatureBoolValue("FinishingMimic", "Visibility", summary.showPreview);
  SetFeatureTextValue("Finishing Menu", "CurrentTextValue", summary.text);
}

}  // namespace plugin

PLUGIN_EXPORT void UpdateFinishingSummary() {
  plugin::Guarded(__func__, [] { plugin::UpdateFinishingSummaryText(); });
}
