// The cover sheet as the fax window summarises it, and the note's size limits. The summary is
// markup stored with its own characters written as entities ("&lt;span ...&gt;"), which the
// window decodes before reading the markup.
#include "fax/cover_sheet_summary.h"

#include "core/entry_points.h"
#include "core/export.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "fax/fax_state.h"

namespace plugin::fax {
namespace {

constexpr const char* kNotes = "LanFax Cover Sheet Notes";
constexpr const char* kSummaryFeatures[] = {"Sender Info", "CoverSheetTab Sender Info"};

// The byte offset just past `count` characters of `text` from `from`, or npos when the text
// holds no more than that. A character starts at every byte that is no UTF-8 continuation byte.
std::size_t AfterCharacters(const std::string& text, std::size_t from, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == count) return i;
    ++seen;
  }
  return std::string::npos;
}

SummaryValues ReadSummaryValues() {
  SummaryValues values;
  values.showRecipients = CurrentInt("Show Rcpt Info", 0);
  const int count = RecordCount(kRecipientList);
  for (int i = 0; i < count; ++i) {
    RecipientInfo record = ReadRecord(kRecipientList, i);
    values.recipients.push_back({std::move(record.name), std::move(record.faxNumber)});
  }
  values.customText = CurrentText("Cover Sheet Custom Text", "");
  values.showSender = CurrentInt("Show Sender Info", 0);
  values.senderName = CurrentText("Sender Fax Name", "");
  values.senderNumber = CurrentText("Sender Fax Number", "");
  values.senderOrganization = CurrentText("Sender Fax Organization", "");
  values.senderPhone = CurrentText("Sender Fax Tel Number", "");
  values.senderEmail = CurrentText("Sender Fax Email Addr", "");
  values.notes = CurrentText(kNotes, "");
  return values;
}

void UpdateNotes() {
  bool cut = false;
  const std::string notes = LimitCoverSheetNotes(CurrentText(kNotes, ""), cut);
  if (cut) {
    LogFailure("UpdateCoverSheetNotes", "Too many characters, excess characters deleted");
    RequestPopupDialog("Error",
                       Translate("Too many characters in cover sheet notes.  Excess characters "
                                 "deleted from the end of the cover notes string."),
                       nullptr, nullptr, nullptr);
  }
  SetFeatureTextValue(kNotes, "CurrentTextValue", notes);
  UpdateCoverSheetSummaryText();
}

}  // namespace

std::string BuildCoverSheetSummary(const SummaryValues& values, const std::string& to,
                                   const std::string& from) {
  std::string summary = "&lt;span font_desc=\"4.0\"&gt;";
  if (values.showRecipients == 0) {
    summary += " " + to + "&#09;&#09;";
    bool first = true;
    for (const SummaryRecipient& recipient : values.recipients) {
      if (!first) summary += "&#09;&#09;&#09;";
      first = false;
      summary += EscapeForSummary(recipient.name) + " (" + EscapeForSummary(recipient.faxNumber) +
                 ")" + "&#13;";
    }
    summary += "&#13;&#13;";
  } else if (values.showRecipients == 2) {
    summary += " " + to + "&#09;&#09;" + EscapeForSummary(values.customText) + "&#13;&#13;";
  }
  if (values.showSender == 0) {
    summary += " " + from + "&#09;&#09;" + EscapeForSummary(values.senderName) + "&#13;";
    for (const std::string* field : {&values.senderNumber, &values.senderOrganization,
                                     &values.senderPhone, &values.senderEmail})
      summary += "&#09;&#09;&#09;" + EscapeForSummary(*field) + "&#13;";
  }
  summary += "&#13;" + EscapeForSummary(values.notes) + "&lt;&#47;span&gt;";
  return summary;
}

void UpdateCoverSheetSummaryText() {
  const std::string summary =
      BuildCoverSheetSummary(ReadSummaryValues(), Translate("To:"), Translate("From:"));
  for (const char* feature : kSummaryFeatures)
    SetFeatureTextValue(feature, "CurrentTextValue", summary);
}

std::string LimitCoverSheetNotes(const std::string& notes, bool& cut) {
  // Each line is cut into pieces: the very first may hold 75 characters, every later line 74,
  // since the newline that begins it counts towards the 75.
  std::string out;
  std::size_t lines = 0;
  std::size_t start = 0;
  cut = false;
  while (true) {
    const std::size_t end = notes.find('\n', start);
    const std::size_t lineEnd = end == std::string::npos ? notes.size() : end;
    std::size_t pieceStart = start;
    do {
      const std::size_t limit = lines == 0 ? kNoteLineLength : kNoteLineLength - 1;
      std::size_t pieceEnd = AfterCharacters(notes, pieceStart, limit);
      if (pieceEnd == std::string::npos || pieceEnd > lineEnd) pieceEnd = lineEnd;
      if (lines == kNoteLines) {
        cut = true;
        return out;
      }
      if (lines != 0) out += '\n';
      out.append(notes, pieceStart, pieceEnd - pieceStart);
      ++lines;
      pieceStart = pieceEnd;
    } while (pieceStart < lineEnd);
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace plugin::fax

PLUGIN_EXPORT void UpdateCoverSheetSummary() {
  plugin::Guarded(__func__, [] { plugin::fax::UpdateCoverSheetSummaryText(); });
}

PLUGIN_EXPORT void UpdateCoverSheetNotes() {
  plugin::Guarded(__func__, [] { plugin::fax::UpdateNotes(); });
}
