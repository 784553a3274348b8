// The media collection of covers, inserts and exception pages.
#include "ticket/media_collection.h"

#include <string>

#include "core/feature_values.h"
#include "core/paper.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"

namespace plugin {
namespace {

// The media family under which the media lookup is asked for a size name's dimensions.
constexpr const char* kMediaFamily = "Morrow-Media";

// The option's OTIFCommand text property is the keyword written to the ticket; a choice with no
// option gives an empty string.
std::string Keyword(const MediaChoice& choice) {
  std::string keyword;
  if (choice.option) choice.option->GetTextProperty("OTIFCommand", keyword);
  return keyword;
}

// Logs under routine and returns false, so callers can fail and return in one statement.
bool Fail(const char* routine, const std::string& what) {
  LogFailure(routine, what);
  return false;
}

// With current set, the index comes from CurrentIntValue, overwriting the one passed, and the
// option is the current one; otherwise the given index selects the option. The index is stored
// before the option is checked, so after a missing option the choice holds the index but no
// option.
bool ReadChoice(const char* routine, const char* feature, int index, bool current,
                MediaChoice& choice) {
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* found = features ? features->FindFeature(feature) : nullptr;
  if (!found || (current && !found->GetIntProperty("CurrentIntValue", index)))
    return Fail(routine, std::string("Cannot find feature ") + feature);
  choice.index = index;
  choice.option = current ? found->CurrentOption() : found->OptionAt(index);
  if (!choice.option)
    return Fail(routine, std::string("Cannot find feature ") + feature + " option");
  return true;
}

// media-size-name, and media-size with the dimensions the media lookup gives the keyword.
bool WriteSize(JobTicketBuilder& builder, TicketCommand* media, const MediaChoice& size,
               const MediaCollectionOwner& owner) {
  const std::string keyword = Keyword(size);
  if (!builder.AddMember(media, "media-size-name", "keyword", keyword))
    return Fail(owner.sizeRoutine, "Cannot create media-size-name command");
  int x = 0, y = 0;
  const AbstractMediaLookup* lookup = State().mediaLookup.get();
  if (!lookup || !lookup->DimensionsForSizeName(kMediaFamily, keyword, x, y)) {
    // Without dimensions the device matches the size by its name alone.
    LogFailure(owner.routine, "Cannot find the dimensions of media size " + keyword);
    return true;
  }
  // The lookup's integer dimensions are written unchanged as x-dimension and y-dimension.
  TicketCommand* dimensions = builder.AddMemberCollection(media, "media-size", "collection");
  if (!dimensions) return Fail(owner.sizeRoutine, "Cannot create media-size command");
  if (!builder.AddMember(dimensions, "x-dimension", "integer", itoa(x)))
    return Fail(owner.sizeRoutine, "Cannot create x-dimension command");
  if (!builder.AddMember(dimensions, "y-dimension", "integer", itoa(y)))
    return Fail(owner.sizeRoutine, "Cannot create y-dimension command");
  return true;
}

}  // namespace

// The 0 passed here is replaced by the feature's current value.
bool ReadCurrentMediaChoice(const char* routine, const char* feature, MediaChoice& choice) {
  return ReadChoice(routine, feature, 0, true, choice);
}

bool ReadIndexedMediaChoice(const char* routine, const char* feature, int index,
                            MediaChoice& choice) {
  return ReadChoice(routine, feature, index, false, choice);
}

bool WriteMediaCollection(JobTicketBuilder& builder, TicketCommand* parent, const MediaChoice& size,
                          const MediaChoice& type, const MediaChoice& color,
                          const MediaCollectionOwner& owner) {
  // Index 0 means the job's own paper, so a setting at 0 is left out. With size 0, type 3 and
  // colour 0, media-col holds only media-type.
  if (size.index == 0 && type.index == 0 && color.index == 0) return true;
  TicketCommand* media = builder.AddMemberCollection(parent, "media-col", "collection");
  if (!media) return Fail(owner.routine, "Cannot create media-col command");
  if (size.index != 0 && !WriteSize(builder, media, size, owner)) return false;
  if (type.index != 0) {
    if (!builder.AddMember(media, "media-type", "keyword", Keyword(type)))
      return Fail(owner.routine, "Cannot create media-type command");
    // A tab stock also needs its order count, read from the owner's tab count feature.
    if (IsTabStock(type.index)) {
      const std::optional<int> count = CurrentInt(owner.tabCountFeature);
      if (!count) return Fail(owner.routine, owner.cannotGetTabCount);
      if (!builder.AddMember(media, "media-order-count", "integer", itoa(*count)))
        return Fail(owner.routine, owner.cannotCreateTabCount);
    }
  }
  if (color.index != 0 && !builder.AddMember(media, "media-color", "keyword", Keyword(color)))
    return Fail(owner.routine, "Cannot create media-color command");
  return true;
}

}  // namespace plugin
