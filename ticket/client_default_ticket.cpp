// The job as a whole in the ticket: paper, tray, sides, quality and the accounting identifiers
// in "client-default-attributes-col", and the operation attributes.
#include <string>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/paper.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "ticket/passcode.h"

namespace plugin {
namespace {

// Every failure in the client-default helpers is logged under this one routine name, whichever
// helper hit it.
void Fail(const std::string& what) { LogFailure("ClientDefaultPTKTCallback", what); }

// "AdvPaperTray" values and their "input-tray" keywords. A numbered tray is fed from its stack;
// automatic selection lets the device pick the tray by the paper's type, order count and colour.
struct TrayRow {
  int tray;
  const char* keyword;
  // True only for tray 0, which takes the media-type, media-order-count and media-color members
  // instead of a tray-feed.
  bool automatic;
};

// Example: tray 2 gives input-tray "tray-2" plus tray-feed "stack"; tray 0 gives input-tray
// "automatic" plus the paper's type and colour; a value outside 0 to 6 gives no tray member at
// all.
constexpr TrayRow kTrays[] = {
    {0, "automatic", true}, {1, "tray-1", false},      {2, "tray-2", false}, {3, "tray-3", false},
    {4, "tray-4", false},   {5, "bypass-tray", false}, {6, "tray-6", false},
};

// The tray attributes; false when the callback must end.
bool WriteTray(JobTicketBuilder& builder, TicketCommand* media) {
  const std::optional<int> trayValue = CurrentInt("AdvPaperTray");
  if (!trayValue) {
    Fail("Cannot get AdvPaperTray feature");
    return false;
  }
  const int tray = *trayValue;
  const TrayRow* row = nullptr;
  // The loop keeps the last match and does not break; since the tray numbers are distinct, this is
  // the single row for the value.
  for (const TrayRow& candidate : kTrays) {
    if (candidate.tray == tray) row = &candidate;
  }
  // An unknown tray is not a failure: media-col keeps only its size members and the client
  // defaults go on.
  if (!row) return true;  // no tray attributes
  if (!builder.AddMember(media, "input-tray", "keyword", row->keyword)) {
    Fail("Cannot create input-tray command");
    return false;
  }
  // Fixed trays stop here, so the paper's type and colour are written only for automatic
  // selection.
  if (!row->automatic) {
    if (!builder.AddMember(media, "tray-feed", "keyword", "stack")) {
      Fail("Cannot create tray-feed command");
      return false;
    }
    return true;
  }
  const std::optional<std::string> type = CurrentKeyword("AdvPaperType");
  // The keyword fills media-type while the integer index decides whether the paper is tab stock;
  // either read failing ends the callback.
  const std::optional<int> typeIndex = CurrentInt("AdvPaperType");
  if (!type || !typeIndex) {
    Fail("Cannot get AdvPaperType feature");
    return false;
  }
  if (!builder.AddMember(media, "media-type", "keyword", *type)) {
    Fail("Cannot create media-type command");
    return false;
  }
  // Only tab stock gets media-order-count, taken from "NumberInSequence" and written as decimal
  // text.
  if (IsTabStock(*typeIndex)) {
    const std::optional<int> count = CurrentInt("NumberInSequence");
    if (!count) {
      Fail("Cannot get NumberInSequence feature");
      return false;
    }
    if (!builder.AddMember(media, "media-order-count", "integer", itoa(*count))) {
      Fail("Cannot create media-order-count command");
      return false;
    }
  }
  const std::optional<std::string> color = CurrentKeyword("AdvPaperColor");
  if (!color) {
    Fail("Cannot get AdvPaperColor feature");
    return false;
  }
  if (!builder.AddMember(media, "media-color", "keyword", *color)) {
    Fail("Cannot create media-color command");
    return false;
  }
  return true;
}

// Builds media-col under the client defaults: the size name (custom only), then media-size with
// both dimensions, then the tray members; a false return stops WriteClientDefaults before sides
// and quality are written.
bool WriteMedia(JobTicketBuilder& builder, TicketCommand* defaults) {
  TicketCommand* media = builder.AddMemberCollection(defaults, "media-col", "collection");
  if (!media) {
    Fail("Cannot create media-col command");
    return false;
  }
  const std::optional<std::string> size = CurrentKeyword("AdvPaperSize");
  if (!size) {
    Fail("Cannot get AdvPaperSize feature");
    return false;
  }
  // Named sizes get no media-size-name; only "custom" is written, and every size still gets its x
  // and y dimensions below.
  if (*size == "custom" && !builder.AddMember(media, "media-size-name", "keyword", "custom")) {
    Fail("Cannot create media-size-name command");
    return false;
  }
  TicketCommand* dimensions = builder.AddMemberCollection(media, "media-size", "collection");
  if (!dimensions) {
    Fail("Cannot create media-size command");
    return false;
  }
  const std::optional<int> x = CurrentInt("MediaSizeXDim");
  if (!x) {
    Fail("Cannot get MediaSizeXDim");
    return false;
  }
  if (!builder.AddMember(dimensions, "x-dimension", "integer", itoa(*x))) {
    Fail("Cannot create x-dimension command");
    return false;
  }
  const std::optional<int> y = CurrentInt("MediaSizeYDim");
  if (!y) {
    Fail("Cannot get MediaSizeYDim");
    return false;
  }
  if (!builder.AddMember(dimensions, "y-dimension", "integer", itoa(*y))) {
    Fail("Cannot create y-dimension command");
    return false;
  }
  return WriteTray(builder, media);
}

// An accounting identifier or passcode; the passcodes are already in their encoded form.
struct AccountingText {
  // Feature the text is read from; an empty value leaves out both the attribute and its encryption
  // keyword.
  const char* feature;
  const char* attribute;
  const char* syntax;
  const char* encryptionAttribute;  // null for identifiers
};

// Rows are written in this order, identifiers first; a passcode row adds its encryption keyword
// right after its octetString value.
constexpr AccountingText kAccountingTexts[] = {
    {"JBAUserID", "job-accounting-user-id", "name", nullptr},
    {"JBAAccountID", "job-account-id", "name", nullptr},
    {"JBABillID", "job-billing-id", "name", nullptr},
    {"JBAUserPasscode", "job-accounting-user-passcode", "octetString",
     "job-accounting-user-passcode-encryption"},
    {"JBABillPasscode", "job-billing-passcode", "octetString", "job-billing-passcode-encryption"},
};

void WriteAccounting(JobTicketBuilder& builder, TicketCommand* defaults) {
  for (const AccountingText& row : kAccountingTexts) {
    const std::optional<std::string> text = CurrentText(row.feature);
    // A read failure ends the loop, so later identifiers and passcodes are not written, while
    // earlier ones already are.
    if (!text) return Fail(std::string("Cannot get ") + row.feature);
    if (text->empty()) continue;
    // A failed value also ends the loop, skipping that row's encryption keyword and every later
    // row.
    if (!builder.AddMember(defaults, row.attribute, row.syntax, *text))
      return Fail(std::string("Cannot create command for ") + row.feature);
    // A failed encryption keyword is logged and the callback goes on.
    if (row.encryptionAttribute &&
        !builder.AddMember(defaults, row.encryptionAttribute, "keyword", kPasscodeEncryption))
      Fail(std::string("Cannot create ") + row.encryptionAttribute + " command");
  }
}

void WriteClientDefaults(JobTicketBuilder& builder) {
  // Everything this callback writes hangs under this one collection, so when it cannot be created
  // nothing is written.
  TicketCommand* defaults = builder.AddCollection("client-default-attributes-col", "collection", 1);
  if (!defaults) return Fail("Cannot create client-default-attribute command");
  // Media comes first; its failures are already logged, and returning here leaves out sides,
  // quality and accounting.
  if (!WriteMedia(builder, defaults)) return;

  const std::optional<std::string> sides = CurrentKeyword("Duplex");
  if (!sides) return Fail("Cannot get Duplex feature");
  if (!builder.AddMember(defaults, "sides", "keyword", *sides))
    return Fail("Cannot create sides command");
  const std::optional<std::string> quality = CurrentKeyword("PrintQuality");
  if (!quality) return Fail("Cannot get PrintQuality feature");
  if (!builder.AddMember(defaults, "print-quality-level", "keyword", *quality))
    return Fail("Cannot create print-quality-level command");

  // Accounting members are written only when the state's accountingSystem is non-zero; they come
  // last, so their failures never cost the other members.
  if (State().accountingSystem != 0) WriteAccounting(builder, defaults);
}

// Each row becomes a top-level attribute, not a member of the client-default collection.
struct OperationAttribute {
  const char* name;
  const char* syntax;
  const char* value;     // literal value, or null
  const char* argument;  // argument-map key the value comes from, or null
};

// Both user-name attributes read the same "UserName" argument, so they carry the same value.
constexpr OperationAttribute kOperationAttributes[] = {
    {"creator-name-attributes", "keyword", "unix-ps-driver", nullptr},
    {"creator-name-pdl", "name", "unknown", nullptr},
    {"document-format", "mimeMediaType", "application/postscript", nullptr},
    {"job-name", "name", nullptr, "JobTitle"},
    {"requesting-user-name", "name", nullptr, "UserName"},
    {"job-originating-user-name", "name", nullptr, "UserName"},
};

void WriteOperationAttributes(JobTicketBuilder& builder) {
  for (const OperationAttribute& row : kOperationAttributes) {
    // An argument row starts from an empty string that ReadArgument fills in; its result is not
    // checked, so the attribute is added with whatever value holds afterwards.
    std::string value = row.value ? row.value : "";
    if (row.argument) ReadArgument(row.argument, value, nullptr);
    // A failed attribute is logged under its own routine name and the loop goes on to the next
    // row.
    if (!builder.AddAttribute(row.name, row.syntax, value, 0))
      LogFailure("OperationAttributePTKTCallback",
                 std::string("Cannot create ") + row.name + " command");
  }
}

}  // namespace
}  // namespace plugin

// A null builder writes nothing; otherwise the work runs inside Guarded, which is given this
// function's name.
PLUGIN_EXPORT void ClientDefaultPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  plugin::Guarded(__func__, [&] {
    if (builder) plugin::WriteClientDefaults(*builder);
  });
}

PLUGIN_EXPORT void OperationAttributesPTKTCallback(void*, JobTicketBuilder* builder, void*) {
  plugin::Guarded(__func__, [&] {
    if (builder) plugin::WriteOperationAttributes(*builder);
  });
}
