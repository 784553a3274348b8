// The cover sheet's summary in the fax window and the limits of its note.
#pragma once

#include <string>
#include <vector>

namespace plugin::fax {

struct SummaryRecipient {
  std::string name;
  std::string faxNumber;
};

struct SummaryValues {
  int showRecipients = 0;  // 0 the list, 2 the custom text, other values nothing
  std::vector<SummaryRecipient> recipients;
  std::string customText;
  int showSender = 0;  // 0 the sender fields
  std::string senderName, senderNumber, senderOrganization, senderPhone, senderEmail;
  std::string notes;
};

// The window's markup text for `values`; user texts are escaped so they cannot break it.
std::string BuildCoverSheetSummary(const SummaryValues& values, const std::string& to,
                                   const std::string& from);

// Rebuilds the summary from the features and writes it to both summary features.
void UpdateCoverSheetSummaryText();

inline constexpr std::size_t kNoteLineLength = 75;
inline constexpr std::size_t kNoteLines = 10;

// Breaks the note's long lines (counted in characters, not bytes) so that the first holds at most
// 75 characters and each later one at most 74, and keeps at most 10 lines. `cut` tells whether
// text was dropped.
std::string LimitCoverSheetNotes(const std::string& notes, bool& cut);

}  // namespace plugin::fax
