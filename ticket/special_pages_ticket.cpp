// The job's special sheets in the ticket: transparency separators, the front and back covers,
// inserted sheets and exception page ranges. Inserts and exceptions come from the records of
// the special pages list, in list order.
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "specialpages/page_ranges.h"
#include "specialpages/special_pages_list.h"
#include "ticket/media_collection.h"

namespace plugin {
namespace {

// Media keyword written instead of a media-col when a cover or insert is fed from the inserter.
constexpr const char* kPostFuserInserter = "post-fuser-inserter";
// Category of the one log line OpenList writes when the special pages list cannot be reached.
constexpr const char* kGroupCategory = "ProductPluginDriverFeature";

// Follows master list, feature, current option and property in turn; any missing link gives empty
// text with `found` false, so callers test `found`, since an empty text alone does not tell a
// failure from an empty value.
std::string CurrentOptionProperty(const char* feature, const char* property, bool& found) {
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* f = features ? features->FindFeature(feature) : nullptr;
  FeatureOption* option = f ? f->CurrentOption() : nullptr;
  std::string text;
  found = option && option->GetTextProperty(property, text);
  return text;
}

// ---- transparency separators ----

void WriteTransparencySeparators(JobTicketBuilder& builder) {
  constexpr const char* kRoutine = "TransSepPTKTCallback";
  bool found = false;
  // Separators are written only for transparency paper; a paper type that cannot be read is
  // logged, and any other type returns quietly.
  if (CurrentOptionProperty("AdvPaperType", "Name", found) != "AdvTypeTransparency") {
    if (!found) LogFailure(kRoutine, "Cannot get AdvPaperType feature");
    return;
  }
  // "TransSeparatorType" both says whether separators are wanted (0: none) and gives their
  // type: the one feature its dialog sets and a ticket is read back into.
  const std::optional<int> separators = CurrentInt("TransSeparatorType");
  if (!separators) return LogFailure(kRoutine, "Cannot get SeparatorType feature");
  if (*separators == 0) return;
  // The collection goes in before the type is read, so a later failure leaves it with only the
  // members already added.
  TicketCommand* sheets = builder.AddCollection("interleaved-sheets-col", "collection", 1);
  if (!sheets) return LogFailure(kRoutine, "Cannot create interleaved-sheets command");
  // The ticket keyword comes from the option's OTIFCommand text, not from the integer tested
  // above.
  const std::string type = CurrentOptionProperty("TransSeparatorType", "OTIFCommand", found);
  if (!found) return LogFailure(kRoutine, "Cannot get SeparatorType feature");
  if (!builder.AddMember(sheets, "interleaved-sheets-type", "keyword", type))
    return LogFailure(kRoutine, "Cannot create interleaved-sheets-type command");
  TicketCommand* media = builder.AddMemberCollection(sheets, "media-col", "collection");
  if (!media) return LogFailure(kRoutine, "Cannot create media-col command");
  // The media is named by tray only and is always fed as a stack.
  const std::string tray = CurrentOptionProperty("TransSeparatorTray", "OTIFCommand", found);
  if (!found) return LogFailure(kRoutine, "OrmelCannot get TransSeparatorTray feature");
  if (!builder.AddMember(media, "input-tray", "keyword", tray))
    return LogFailure(kRoutine, "OrmelCannot create input-tray command");
  if (!builder.AddMember(media, "tray-feed", "keyword", "stack"))
    return LogFailure(kRoutine, "OrmelCannot create tray-feed command");
}

// ---- covers ----

struct CoverRow {
  // Ticket attribute of one cover, then the features for its printing, inserter, size, type and
  // colour, then its two failure texts.
  const char* attribute;
  const char* printing;
  const char* inserter;
  const char* size;
  const char* type;
  const char* color;
  const char* cannotCreate;
  const char* cannotGetPrinting;
};

constexpr CoverRow kFrontCover = {"cover-front",
                                  "CFPrinting",
                                  "CFPPI",
                                  "CFSize",
                                  "CFType",
                                  "CFColor",
                                  "Cannot create cover-front command",
                                  "Cannot get CFPrinting feature"};
constexpr CoverRow kBackCover = {"cover-back",
                                 "CBPrinting",
                                 "CBPPI",
                                 "CBSize",
                                 "CBType",
                                 "CBColor",
                                 "Cannot create cover-back command",
                                 "Cannot get CBPrinting feature"};

// Owner texts handed to WriteMediaCollection for the front cover; alike covers use them for the
// back cover too.
constexpr MediaCollectionOwner kFrontTabCount = {
    "CoversPTKTCallback", "CoverPTKTCallback", "CFNumberInSequence",
    "TessalyM2200 - Cannot get CFNumberInSequence",
    "TessalyM2200 - Cannot create media-order-count command"};
constexpr MediaCollectionOwner kBackTabCount = {
    "CoversPTKTCallback", "CoverPTKTCallback", "CBNumberInSequence",
    "TessalyM2200 - Cannot get CBNumberInSequence",
    "TessalyM2200 - Cannot create media-order-count command"};

// Returns false when the collection or its cover-type cannot be made or read, or when a media read
// or write fails; WriteCovers then skips the back cover.
bool WriteCover(JobTicketBuilder& builder, const CoverRow& cover,
                const MediaCollectionOwner& tabCount) {
  constexpr const char* kRoutine = "CoversPTKTCallback";
  TicketCommand* command = builder.AddCollection(cover.attribute, "collection", 1);
  if (!command) {
    LogFailure(kRoutine, cover.cannotCreate);
    return false;
  }
  bool found = false;
  // cover-type is the OTIFCommand text of the printing feature's current option.
  const std::string printing = CurrentOptionProperty(cover.printing, "OTIFCommand", found);
  if (!found) {
    LogFailure(kRoutine, cover.cannotGetPrinting);
    return false;
  }
  if (!builder.AddMember(command, "cover-type", "keyword", printing)) {
    LogFailure(kRoutine, "Cannot create cover-type command");
    return false;
  }
  // Inserter value 1 names the inserter as the medium and skips size, type and colour.
  if (CurrentInt(cover.inserter, 0) == 1) {
    builder.AddMember(command, "media", "keyword", kPostFuserInserter);
    return true;
  }
  MediaChoice size, type, color;
  // Size, type and colour are read in that order, and the first failure stops the remaining reads
  // and the write.
  return ReadCurrentMediaChoice(kRoutine, cover.size, size) &&
         ReadCurrentMediaChoice(kRoutine, cover.type, type) &&
         ReadCurrentMediaChoice(kRoutine, cover.color, color) &&
         WriteMediaCollection(builder, command, size, type, color, tabCount);
}

void WriteCovers(JobTicketBuilder& builder) {
  constexpr const char* kRoutine = "CoversPTKTCallback";
  // All four features must read; a missing one is logged and no cover is written.
  int values[4] = {};
  const char* features[] = {"CoverOptions", "PageLayout", "BookletFinishing", "Folding"};
  for (int i = 0; i < 4; ++i) {
    const std::optional<int> value = CurrentInt(features[i]);
    if (!value) return LogFailure(kRoutine, std::string("Cannot find feature ") + features[i]);
    values[i] = *value;
  }
  const int covers = values[0];
  // Any non-zero page layout, booklet finishing or folding value counts as folded.
  const bool folded = values[1] != 0 || values[2] != 0 || values[3] != 0;
  using namespace special;
  // Worked cases: kBothOwn writes the front and then the back, each with its own texts; kBothAlike
  // writes the front and, when not folded, a back with the front's texts; a failed front cover
  // also drops the back.
  if (covers == kFrontOnly || covers == kBothAlike || covers == kBothOwn) {
    if (!WriteCover(builder, kFrontCover, kFrontTabCount)) return;
  }
  // A folded set's front cover wraps it, so alike covers give no back cover of their own.
  if (covers == kBackOnly || covers == kBothOwn || (covers == kBothAlike && !folded))
    WriteCover(builder, kBackCover, covers == kBothAlike ? kFrontTabCount : kBackTabCount);
}

// ---- inserts and exception pages ----

// The special pages list, logged when it is missing.
DynamicFeatureGroup* OpenList(const char* routine) {
  // Each call asks for the list again; a null result is logged and returned.
  DynamicFeatureGroup* group = special::Group();
  if (!group)
    LogLine(kFailureLevel, kGroupCategory,
            std::string(routine) + "() - Couldn't attach to SpecialPagesListBoxDataGroup feature");
  return group;
}

// Reads the current record's field as an index; a missing field reads as "" and an unparsed text
// as 0, so both give index 0.
int RecordIndex(const char* field) { return std::atoi(CurrentText(field, "").c_str()); }

// Writes one insert-sheet value from the current record, with its members in order: page, count,
// then the inserter or a media-col.
bool WriteInsert(JobTicketBuilder& builder, TicketCommand* sheets) {
  constexpr const char* kRoutine = "InsertsPTKTCallback";
  using namespace special;
  TicketCommand* value = builder.AddMemberCollection(sheets, "value", "collection");
  if (!value) return LogFailure(kRoutine, "Cannot create record value command"), false;
  const std::optional<std::string> page = CurrentText(kSortPageValuesField);
  if (!page) return LogFailure(kRoutine, "Cannot get InsertedPages feature"), false;
  // kBeforePageOne becomes 0, an insert after page zero, that is before the first page; any other
  // page text goes in unchanged, so "5" gives 5.
  if (!builder.AddMember(value, "insert-after-page-number", "integer",
                         *page == kBeforePageOne ? "0" : *page))
    return LogFailure(kRoutine, "Cannot create insert-after-page-number command"), false;
  const std::optional<std::string> quantity = CurrentText(kInsertQuantityField);
  if (!quantity) return LogFailure(kRoutine, "Cannot get InsertQuantity feature"), false;
  // The quantity is copied as the record's text.
  if (!builder.AddMember(value, "insert-count", "integer", *quantity))
    return LogFailure(kRoutine, "Cannot create insert-count command"), false;
  // Inserter field text "1" means the inserter feeds the sheet; any other text, empty included,
  // goes on to the media-col.
  if (CurrentText(kInserterField, "") == "1") {
    builder.AddMember(value, "media", "keyword", kPostFuserInserter);
    return true;
  }
  constexpr MediaCollectionOwner kOwner = {
      kRoutine, "InsertPTKTCallback", "InsertNumberInSequence",
      "TessalyM2200 - Cannot get InsertsNumberInSequence",
      "TessalyM2200 - Cannot create media-order-count command"};
  MediaChoice size, type, color;
  // Each index comes from one of the record's paper fields and is passed with the matching Insert
  // feature name.
  return ReadIndexedMediaChoice(kRoutine, "InsertSize", RecordIndex(kPaperSizeField), size) &&
         ReadIndexedMediaChoice(kRoutine, "InsertType", RecordIndex(kPaperTypeField), type) &&
         ReadIndexedMediaChoice(kRoutine, "InsertColor", RecordIndex(kPaperColorField), color) &&
         WriteMediaCollection(builder, value, size, type, color, kOwner);
}

// A "1setOf" of one "rangeOfInteger" value with its two bounds.
bool WriteRange(JobTicketBuilder& builder, TicketCommand* parent, const char* name, long lower,
                long upper, const char* const messages[4]) {
  constexpr const char* kRoutine = "ExceptionsPTKTCallback";
  // Nesting is parent, then `name` (1setOf), then value (rangeOfInteger), then the lower and upper
  // bounds; messages[0] to messages[3] are the failure texts of those four steps, in that order.
  TicketCommand* set = builder.AddMemberCollection(parent, name, "1setOf");
  if (!set) return LogFailure(kRoutine, messages[0]), false;
  TicketCommand* range = builder.AddMemberCollection(set, "value", "rangeOfInteger");
  if (!range) return LogFailure(kRoutine, messages[1]), false;
  if (!builder.AddMember(range, "lower-bound", "integer", itoa(lower)))
    return LogFailure(kRoutine, messages[2]), false;
  if (!builder.AddMember(range, "upper-bound", "integer", itoa(upper)))
    return LogFailure(kRoutine, messages[3]), false;
  return true;
}

// Failure texts in WriteRange's order, for the input-documents range.
constexpr const char* kInputDocumentMessages[] = {
    "Cannot create input-documents command", "Cannot create input-documents value command",
    "Cannot create input-document lower-bound command",
    "Cannot create input-document upper-bound command"};
constexpr const char* kPageMessages[] = {
    "Cannot create pages command", "Cannot create pages value command",
    "Cannot create page-range lower-bound command", "Cannot create page-range upper-bound command"};

// An image shift of exception pages, passed unchanged.
struct ShiftRow {
  const char* feature;
  const char* attribute;
};
// Side 1 rows are written whenever exception shifts are on; side 2 rows are written only for a
// two-sided job.
constexpr ShiftRow kSide1Shifts[] = {{"ExcepSide1XDim", "x-side1-image-shift"},
                                     {"ExcepSide1YDim", "y-side1-image-shift"}};
constexpr ShiftRow kSide2Shifts[] = {{"ExcepSide2XDim", "x-side2-image-shift"},
                                     {"ExcepSide2YDim", "y-side2-image-shift"}};

// Stops at the first failing row, and a member added for an earlier row stays.
bool WriteShifts(JobTicketBuilder& builder, TicketCommand* value, const ShiftRow (&rows)[2]) {
  constexpr const char* kRoutine = "ExceptionsPTKTCallback";
  for (const ShiftRow& row : rows) {
    const std::optional<int> shift = CurrentInt(row.feature);
    if (!shift)
      return LogFailure(kRoutine,
                        std::string("K88 - Cannot get ") + row.feature + " feature value"),
             false;
    if (!builder.AddMember(value, row.attribute, "integer", itoa(*shift)))
      return LogFailure(kRoutine,
                        std::string("TessalyR4410 - Cannot create ") + row.attribute + " command"),
             false;
  }
  return true;
}

// Writes one page-overrides value from the current record: input-documents, pages, optional sides,
// optional shifts, then the media-col, stopping at the first failure.
bool WriteException(JobTicketBuilder& builder, TicketCommand* overrides) {
  constexpr const char* kRoutine = "ExceptionsPTKTCallback";
  using namespace special;
  TicketCommand* value = builder.AddMemberCollection(overrides, "value", "collection");
  if (!value) return LogFailure(kRoutine, "Cannot create record value command"), false;
  // The range of input documents is fixed at 1 to 1.
  if (!WriteRange(builder, value, "input-documents", 1, 1, kInputDocumentMessages)) return false;
  const std::optional<std::string> pages = CurrentText(kSortPageValuesField);
  if (!pages) return LogFailure(kRoutine, "Cannot get exception page range"), false;
  // ReadPageRange parses the record's page text into its first and last page, which become the
  // bounds.
  const PageRange range = ReadPageRange(*pages);
  if (!WriteRange(builder, value, "pages", range.first, range.last, kPageMessages)) return false;

  MediaChoice duplex;
  if (!ReadIndexedMediaChoice(kRoutine, "ExceptionDuplex", RecordIndex(kExceptionDuplexField),
                              duplex))
    return false;
  // Index 0 writes no sides member; any other index writes the chosen option's OTIFCommand text.
  if (duplex.index != 0) {
    std::string sides;
    duplex.option->GetTextProperty("OTIFCommand", sides);
    if (!builder.AddMember(value, "sides", "keyword", sides))
      return LogFailure(kRoutine, "Cannot create sides command"), false;
  }

  const std::optional<int> shifted = CurrentInt("ExcepImageShiftOptions");
  if (!shifted) return LogFailure(kRoutine, "Cannot find feature ExcepImageShiftOptions"), false;
  // Shifts follow the ExcepImageShiftOptions switch and the Duplex feature, the same way as the
  // job's image shift.
  if (*shifted != 0) {
    if (!WriteShifts(builder, value, kSide1Shifts)) return false;
    const std::optional<int> twoSided = CurrentInt("Duplex");
    if (!twoSided) return LogFailure(kRoutine, "Cannot find feature Duplex"), false;
    if (*twoSided != 0 && !WriteShifts(builder, value, kSide2Shifts)) return false;
  }

  constexpr MediaCollectionOwner kOwner = {
      kRoutine, "ExceptionPTKTCallback", "ExceptionNumberInSequence",
      "Cannot get ExceptionNumberInSequence", "Cannot create media-order-count command"};
  MediaChoice size, type, color;
  return ReadIndexedMediaChoice(kRoutine, "ExceptionSize", RecordIndex(kPaperSizeField), size) &&
         ReadIndexedMediaChoice(kRoutine, "ExceptionType", RecordIndex(kPaperTypeField), type) &&
         ReadIndexedMediaChoice(kRoutine, "ExceptionColor", RecordIndex(kPaperColorField), color) &&
         WriteMediaCollection(builder, value, size, type, color, kOwner);
}

// One "1setOf" attribute with a value per record of `kind`, in list order. A record that
// cannot be loaded, or a failure inside one, ends the loop.
struct RecordSet {
  const char* routine;
  const char* kind;
  const char* attribute;
  const char* cannotCreate;
  const char* cannotLoad;
  // Writes one value into `set` from the current record; false ends the loop.
  bool (*write)(JobTicketBuilder& builder, TicketCommand* set);
};

// Inserts and exceptions share WriteRecordSet and differ only in these rows.
constexpr RecordSet kInsertSheets = {"InsertsPTKTCallback",
                                     special::kInsert,
                                     "insert-sheet",
                                     "Cannot create insert-sheet command",
                                     "Cannot access insert dynamic feature record",
                                     WriteInsert};
constexpr RecordSet kPageOverrides = {"ExceptionsPTKTCallback",
                                      special::kException,
                                      "page-overrides",
                                      "Cannot create page-overrides command",
                                      "Cannot access exception dynamic feature record",
                                      WriteException};

void WriteRecordSet(JobTicketBuilder& builder, const RecordSet& records) {
  // The list's records decide, not a counter beside it: no record of the kind, no attribute.
  DynamicFeatureGroup* group = OpenList(records.routine);
  // A missing list or no record of this kind writes nothing, not even an empty attribute.
  if (!group || special::CountRecords(*group, records.kind) == 0) return;
  TicketCommand* set = builder.AddCollection(records.attribute, "1setOf", 1);
  if (!set) return LogFailure(records.routine, records.cannotCreate);
  for (int i = 0; i < group->RecordCount(); ++i) {
    // Loading record i makes it the current one, so the field reads after it, here and inside
    // `write`, see that record; a load failure is logged and ends the attribute with the values
    // written so far.
    if (!group->LoadRecord(i)) return LogFailure(records.routine, records.cannotLoad);
    // Records of other kinds are skipped in place, so the values keep list order; records insert,
    // exception, insert give insert values from records 0 and 2.
    if (CurrentText(special::kSortTypeField, "") != records.kind) continue;
    // A failed record ends the loop with no log line here.
    if (!records.write(builder, set)) return;
  }
}

}  // namespace
}  // namespace plugin

// Every export runs its work through Guarded with its own name; a null builder writes nothing.
PLUGIN_EXPORT void TransSepPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  plugin::Guarded(__func__, [&] {
    if (builder) plugin::WriteTransparencySeparators(*builder);
  });
}

PLUGIN_EXPORT void CoversPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  plugin::Guarded(__func__, [&] {
    if (builder) plugin::WriteCovers(*builder);
  });
}

PLUGIN_EXPORT void InsertsPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  plugin::Guarded(__func__, [&] {
    if (builder) plugin::WriteRecordSet(*builder, plugin::kInsertSheets);
  });
}

PLUGIN_EXPORT void ExceptionsPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  plugin::Guarded(__func__, [&] {
    if (builder) plugin::WriteRecordSet(*builder, plugin::kPageOverrides);
  });
}
