// The "media-col" collection that covers, inserts and exception pages share in the ticket: size
// name and dimensions, type with its tab order count, and colour.
#pragma once

#include "host/api/features.h"
#include "host/api/job_output.h"

namespace plugin {

// One paper setting: its option index (0: the job's paper) and the option.
struct MediaChoice {
  int index = 0;
  FeatureOption* option = nullptr;
};

// Who writes the collection, for its failure texts: the callback ("CoversPTKTCallback"), the
// name its size members log under ("CoverPTKTCallback"), the tab count feature read for a tab
// stock and the texts of its two failures.
struct MediaCollectionOwner {
  const char* routine;
  const char* sizeRoutine;
  const char* tabCountFeature;
  const char* cannotGetTabCount;
  const char* cannotCreateTabCount;
};

// The option of `feature` that is current (or at `index`), logging "<routine>() - Cannot find
// feature <feature>" or "... <feature> option"; false after such a failure.
bool ReadCurrentMediaChoice(const char* routine, const char* feature, MediaChoice& choice);
bool ReadIndexedMediaChoice(const char* routine, const char* feature, int index,
                            MediaChoice& choice);

// Writes media-col under `parent` (nothing when all three indexes are 0). A size whose
// dimensions the media lookup does not know is written by name alone, and logged. False after
// a failure, which is logged; what was created stays.
bool WriteMediaCollection(JobTicketBuilder& builder, TicketCommand* parent, const MediaChoice& size,
                          const MediaChoice& type, const MediaChoice& color,
                          const MediaCollectionOwner& owner);

}  // namespace plugin
