// The pre-cut tab set-up dialogs of the job paper, the covers, the inserts and the exception
// pages.
#pragma once

namespace plugin {

// Largest custom tab margin in inches; a margin in millimetres has no ceiling.
inline constexpr float kTabMarginCeilingInches = 0.59f;

// The custom tab margin as the dialog keeps it: inches above the ceiling become the ceiling.
float LimitedTabMargin(float margin, bool millimetres);

// Which cover media selections the cover tab dialog's OK runs for a "CoverOptions" value.
struct CoverSelections {
  bool front;
  bool back;
};
CoverSelections CoverSelectionsFor(int coverOptions);

// Remembers the job's tab settings and shows the job's pre-cut tab set-up dialog.
void OpenPreCutTabSetupDialog();

}  // namespace plugin
