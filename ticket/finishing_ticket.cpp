// The job's finishing in the ticket: a list of finishings enums, the booklet maker's collection
// (fold, staple, square fold, trim), or the finishing profile in focus. "FinishingNone" and the
// overlays it reads are derived by DeriveFinishingOverlays.
#include <optional>
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "ticket/finishing_values.h"

namespace plugin {
namespace {

// Routine name under which every failure in this file is logged.
constexpr const char* kRoutine = "FinishingDefaultPTKTCallback";
// Dynamic group holding the finishing profiles; its "RecordInFocus" picks the one named in the
// ticket.
constexpr const char* kProfileGroup = "InstOptDFAProfileGroup";
// Sole enum value written when there is no finishing.
constexpr const char* kNoFinishingEnum = "3";

// One finishings enum feature, in the order its value goes into the ticket, with its failures.
struct EnumRow {
  const char* feature;
  const char* cannotGet;
  const char* cannotCreate;
};

// List order: the staple overlays, then each punch overlay followed by its punch choice, then coil
// punch, folding and booklet finishing. Several rows share one failure message.
constexpr EnumRow kEnumRows[] = {
    {"1StapleOverlay", "Cannot get 1StapleOverlay feature", "Cannot create staple command"},
    {"2StapleOverlay", "Cannot get 2StapleOverlay feature", "Cannot create staple command"},
    {"4StapleOverlay", "Cannot get 4StapleOverlay feature", "Cannot create staple command"},
    {"2PunchOverlay", "Cannot get PunchOverlay feature", "Cannot create PunchOverlay command"},
    {"TwoHolePunch", "Cannot get TwoHolePunch feature", "Cannot create TwoHolePunch command"},
    {"3PunchOverlay", "Cannot get PunchOverlay feature", "Cannot create PunchOverlay command"},
    {"ThreeHolePunch", "Cannot get ThreeHolePunch feature", "Cannot create ThreeHolePunch command"},
    {"4PunchOverlay", "Cannot get PunchOverlay feature", "Cannot create PunchOverlay command"},
    {"FourHolePunch", "Cannot get FourHolePunch feature", "Cannot create FourHolePunch command"},
    {"CoilPunch", "Cannot get CoilPunch feature", "Cannot create CoilPunch command"},
    {"Folding", "Cannot get Folding feature", "Cannot create Folding command"},
    {"BookletFinishing", "Cannot get BookletFinishing feature",
     "Cannot create BookletFinishing command"},
};

void WriteEnums(JobTicketBuilder& builder) {
  // The set is added before any value, so a failure partway leaves it holding only the values
  // written so far.
  TicketCommand* finishings = builder.AddCollection("finishings", "1setOf", 1);
  if (!finishings) return LogFailure(kRoutine, "Cannot create command for no finishing");
  for (const EnumRow& row : kEnumRows) {
    const std::optional<std::string> keyword = CurrentKeyword(row.feature);
    // A missing feature ends the list at once, while an empty keyword just leaves that row out.
    if (!keyword) return LogFailure(kRoutine, row.cannotGet);
    if (keyword->empty()) continue;
    if (!builder.AddMember(finishings, "value", "enum", *keyword))
      return LogFailure(kRoutine, row.cannotCreate);
  }
}

// Builds the booklet-making collection: a fixed fold type, then optional staple, square fold and
// trim members; each failure ends it, keeping the members already added.
void WriteBookletMaker(JobTicketBuilder& builder) {
  TicketCommand* collection = builder.AddCollection("finishings-col", "collection", 1);
  if (!collection) return LogFailure(kRoutine, "Cannot create command for finishings-col");
  TicketCommand* booklet = builder.AddMemberCollection(collection, "booklet-making", "collection");
  if (!booklet) return LogFailure(kRoutine, "Cannot create command for booklet-making");
  if (!builder.AddMember(booklet, "booklet-fold-type", "keyword", "short-edge-n-sheet-convex"))
    return LogFailure(kRoutine, "Cannot create booklet-fold-type command");

  // Both values are read before either is used, because BookletStapleType takes them together.
  const std::optional<int> bookletFinishing = CurrentInt("BookletFinishing");
  if (!bookletFinishing) return LogFailure(kRoutine, "Cannot get BookletFinishing feature");
  const std::optional<int> folding = CurrentInt("Folding");
  if (!folding) return LogFailure(kRoutine, "Cannot get Folding feature");
  // One staple type, never "none" and "standard" together (see BookletStapleType).
  if (const char* staple = BookletStapleType(*bookletFinishing, *folding)) {
    if (!builder.AddMember(booklet, "booklet-staple-type", "keyword", staple))
      return LogFailure(kRoutine, "Cannot create BookletFinishing command");
  }

  const std::optional<int> squareFold = CurrentInt("SquareFold");
  if (!squareFold) return LogFailure(kRoutine, "Cannot get SquareFold feature");
  // The square-fold type is read and written only when "SquareFold" is exactly 1.
  if (*squareFold == 1) {
    const std::optional<std::string> type = CurrentKeyword("SquareFoldOptions");
    if (!type) return LogFailure(kRoutine, "Cannot get SquareFoldOptions feature");
    if (!builder.AddMember(booklet, "booklet-square-fold-type", "keyword", *type))
      return LogFailure(kRoutine, "Cannot create SquareFoldOptions command");
  }

  const std::optional<int> trim = CurrentInt("TrimOutsideEdge");
  if (!trim) return LogFailure(kRoutine, "Cannot get TrimOutside Edge feature");
  // Trim is written only when "TrimOutsideEdge" is 1; any other value ends the collection here.
  if (*trim != 1) return;
  // A non-zero "TrimPaperUnits" (fallback 0) picks the length in inches; otherwise "TrimLength" is
  // used.
  const bool inches = CurrentInt("TrimPaperUnits", 0) != 0;
  const std::optional<float> length = CurrentFloat(inches ? "TrimLengthInches" : "TrimLength");
  if (!length) return LogFailure(kRoutine, "Cannot get Trim Length feature");
  // TrimWidthHundredths turns the length into the integer width; an empty result is logged and no
  // trim width is written.
  const std::optional<int> width = TrimWidthHundredths(inches, *length, *length);
  if (!width) return LogFailure(kRoutine, "Trim length is not a width the trimmer can cut");
  if (!builder.AddMember(booklet, "booklet-trim-width", "integer", itoa(*width)))
    return LogFailure(kRoutine, "Cannot create trimlength command");
}

void WriteNoFinishing(JobTicketBuilder& builder) {
  TicketCommand* finishings = builder.AddCollection("finishings", "1setOf", 1);
  if (!finishings)
    return LogFailure(kRoutine, "OrmelK210 - Cannot create command for no finishing print");
  // The finishings set holds exactly one value, kNoFinishingEnum.
  if (!builder.AddMember(finishings, "value", "enum", kNoFinishingEnum))
    return LogFailure(kRoutine, "OrmelK210 - Cannot create  child command for finishing");
}

// The finishing profile in focus, by name. A profile that no longer loads (the list changed
// since it was chosen) gives no finishing rather than the name of another or of none.
void WriteProfileOrNoFinishing(JobTicketBuilder& builder) {
  int focus = -1;
  GetFeatureIntValue(kProfileGroup, "RecordInFocus", focus);
  // A focus of -1 means no record is in focus, so the no-finishing enum is written.
  if (focus == -1) return WriteNoFinishing(builder);
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup(kProfileGroup);
  // Unlike a failed load below, a missing group writes no finishing attribute at all.
  if (!group)
    return LogFailure(kRoutine,
                      "OrmelK210 - Cannot get InstOptDFAProfileGroup feature for custom finishing");
  std::string name;
  // The focused record is loaded first and its name is read after; an empty name is treated like a
  // failed read.
  if (!group->LoadRecord(focus) ||
      !GetFeatureTextValue("InstOptDFAProfileName", "CurrentTextValue", name) || name.empty()) {
    LogFailure(kRoutine, "OrmelK210 - Cannot get feature value for custom finishing");
    return WriteNoFinishing(builder);
  }
  // The profile goes in as a finishing-template name inside finishings-col, not as finishings
  // enums.
  TicketCommand* collection = builder.AddCollection("finishings-col", "collection", 1);
  if (!collection) return LogFailure(kRoutine, "OrmelK210 - Cannot create finishings-col command");
  if (!builder.AddMember(collection, "finishing-template", "name", name))
    return LogFailure(kRoutine, "OrmelK210 - Cannot create command for custom finishing");
}

}  // namespace
}  // namespace plugin

void FinishingDefaultPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  using namespace plugin;
  if (!builder) return;
  // "FinishingNone" holds the form stored by DeriveFinishingOverlays, so it is read as a
  // FinishingForm rather than as a yes/no value.
  const std::optional<int> mode = CurrentInt("FinishingNone");
  if (!mode) return LogFailure(kRoutine, "Cannot get FinishingNone feature value");
  // Each case returns straight away, so only one finishing form is written per job.
  switch (static_cast<FinishingForm>(*mode)) {
    case FinishingForm::kNoneOrProfile: return WriteProfileOrNoFinishing(*builder);
    case FinishingForm::kEnums: return WriteEnums(*builder);
    case FinishingForm::kBookletMaker: return WriteBookletMaker(*builder);
  }
  // Other values are not a finishing form: nothing is written.
}
