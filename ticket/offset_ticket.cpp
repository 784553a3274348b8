// The output offset (jog) in the ticket: the offset keyword, "offset-subset" as well for offset
// of both sets and subsets, and the pages per subset.
#include <optional>
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"

namespace plugin {
namespace {

constexpr const char* kRoutine = "OffsetPTKTCallback";
constexpr int kOffsetSetAndSubset = 3;

// The offset keywords; a failure leaves job-offset empty and the pages per subset still follow.
void WriteOffsetKeywords(JobTicketBuilder& builder, TicketCommand* offset) {
  const std::optional<std::string> keyword = CurrentKeyword("JobOffset");
  const std::optional<int> value = CurrentInt("JobOffset");
  if (!keyword || !value) return;
  if (!builder.AddMember(offset, "value", "keyword", *keyword))
    return LogFailure(kRoutine, "Cannot create job-offset command");
  if (*value == kOffsetSetAndSubset &&
      !builder.AddMember(offset, "value", "keyword", "offset-subset"))
    LogFailure(kRoutine, "Cannot create job-offset command");
}

}  // namespace
}  // namespace plugin

void OffsetPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  using namespace plugin;
  if (!builder) return;
  TicketCommand* offset = builder->AddCollection("job-offset", "1setOf", 1);
  if (!offset) return LogFailure(kRoutine, "Cannot create job-offset command");
  WriteOffsetKeywords(*builder, offset);
  TicketCommand* pages = builder->AddCollection("pages-per-subset", "1setOf", 1);
  if (!pages) return LogFailure(kRoutine, "Cannot create pages-per-subset command");
  const std::optional<int> subset = CurrentInt("SubsetValue");
  if (!subset) return LogFailure(kRoutine, "Cannot get the SubsetValue");
  if (!builder->AddMember(pages, "value", "integer", itoa(*subset)))
    LogFailure(kRoutine, "Cannot create pages-per-subset command");
}
