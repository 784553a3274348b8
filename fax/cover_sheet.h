// The fax cover page: one PostScript page with the recipients, the sender, the date and the
// note, placed in a LAN fax job before the document's pages.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plugin {

// The values of "Show Rcpt Info".
enum class RecipientDisplay { kNames = 0, kNone = 1, kCustomText = 2 };

struct CoverSheetSender {
  std::string name;
  std::string organization;
  std::string phone;
  std::string fax;
  std::string email;
};

// What the page shows. Texts are UTF-8 as the features hold them.
struct CoverSheetContent {
  std::vector<std::string> recipientNames;  // in list order
  int recipientDisplay = 0;                 // "Show Rcpt Info"
  std::string customText;                   // shown instead of the names for kCustomText
  std::optional<CoverSheetSender> sender;   // empty: the sender's fields stay blank
  std::string notes;                        // lines separated by "\n"
  std::tm time{};                           // local time: year, month, day, hour, minute
};

// The cover page's PostScript, or nothing for a recipient display other than 0, 1 and 2.
std::optional<std::string> MakeFaxCoverSheet(const CoverSheetContent& content);

// The recipient names as the page lists them, separated by ", ". A name goes to a new line when
// the line printed so far ("(" and its text), the name and the two characters after it would
// pass 42; the line it leaves keeps its ", ". At most five lines: when the names run past the
// fifth, it ends in ",..." and the rest are left out. A name too long for a line of its own still
// gets one (the page's clip keeps it inside the margins). Names are ISO Latin-1, one byte a
// character; the lines are raw text, without parentheses or escapes.
std::vector<std::string> RecipientLines(const std::vector<std::string>& latin1Names);

// UTF-8 as ISO Latin-1: a character beyond Latin-1 becomes "?", and a byte that is not part of
// valid UTF-8 is taken as the Latin-1 character of that value.
std::string Latin1FromUtf8(std::string_view utf8);

// A PostScript string literal of `latin1`, parentheses included: "(", ")" and "\" escaped with a
// backslash, bytes outside printable ASCII as three-digit octal escapes.
std::string PostScriptString(std::string_view latin1);

// Reads the cover sheet's settings, the recipient list and the host's clock, and places the page
// in the job before the end of the document's setup (see PlaceCoverSheet). False, after logging
// why, when no page was placed.
bool GenerateFaxCoverSheet();

}  // namespace plugin
