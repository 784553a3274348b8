// The paper of covers, inserts and exception pages while a dialog composes them: the summary
// and its picture, the pre-cut tab set-up, the post-fuser inserter, and the cover options
// applied to the front and back cover.
#pragma once

#include <string>

namespace plugin::special {

enum class MediaSet { kFrontCover, kBackCover, kInsert, kException };

// The summary lines of a paper choice ("&#13;" between lines): size, then colour and type for
// covers, type and colour for inserts and exception pages; a tab stock type carries its tab
// count. `*Text` are the chosen options' display texts; indexes of 0 are not listed, and when
// all three are 0 the summary is the size text alone.
std::string PaperSummary(bool cover, int size, int type, int color, const std::string& sizeText,
                         const std::string& typeText, const std::string& colorText, int tabCount);

// The media selection of one set, as its callback runs it.
void SelectMedia(MediaSet set);

// Applies "CoverOptions" to the cover features.
void ApplyCoverOption();

}  // namespace plugin::special
