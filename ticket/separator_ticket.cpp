// Separator sheets between sets in the ticket: their type and where they come from, the
// post-fuser inserter being named as a medium rather than a tray.
#include <optional>
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"

namespace plugin {
namespace {

constexpr const char* kRoutine = "SepPTKTCallback";
constexpr int kPostFuserInserterTray = 7;

// The separator-sheets collection is added before any value is read, so it stays in the ticket
// even when a later read or member fails.
void WriteSeparators(JobTicketBuilder& builder) {
  TicketCommand* sheets = builder.AddCollection("separator-sheets", "collection", 1);
  if (!sheets) return LogFailure(kRoutine, "Cannot create separator-sheets command");
  const std::optional<std::string> type = CurrentKeyword("SeparatorOptions");
  // SeparatorOptions is read twice: its keyword becomes the sheets' type, and its integer says
  // whether a media part follows.
  const std::optional<int> separators = CurrentInt("SeparatorOptions");
  if (!type || !separators)
    return LogFailure(kRoutine, "Cannot get SeparatorOptions feature value");
  // An empty keyword writes no type member, but the media part still follows.
  if (!type->empty() && !builder.AddMember(sheets, "separator-sheets-type", "keyword", *type))
    return LogFailure(kRoutine, "Cannot create separator-sheets-type command");
  // Zero gives only the type, with no media.
  if (*separators == 0) return;

  // A missing tray reads as 0 here and so takes the media-col path, where the keyword read below
  // logs it; tray 7 names the inserter as a medium instead.
  if (CurrentInt("SeparatorTray", 0) == kPostFuserInserterTray) {
    if (!builder.AddMember(sheets, "media", "keyword", "post-fuser-inserter"))
      LogFailure(kRoutine, "OrmelCannot create media command");
    return;
  }
  TicketCommand* media = builder.AddMemberCollection(sheets, "media-col", "collection");
  if (!media) return LogFailure(kRoutine, "OrmelCannot create media-col command");
  const std::optional<std::string> tray = CurrentKeyword("SeparatorTray");
  if (!tray) return LogFailure(kRoutine, "OrmelCannot get SeparatorTray feature");
  if (!builder.AddMember(media, "input-tray", "keyword", *tray))
    return LogFailure(kRoutine, "OrmelCannot create input-tray command");
  if (!builder.AddMember(media, "tray-feed", "keyword", "stack"))
    LogFailure(kRoutine, "OrmelCannot create tray-feed command");
}

}  // namespace
}  // namespace plugin

void SepPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  if (builder) plugin::WriteSeparators(*builder);
}
