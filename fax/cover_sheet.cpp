// The fax cover page: its parameters made from the settings, and its place in the job.
#include "fax/cover_sheet.h"

#include <cstdio>

#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "fax/cover_sheet_template.h"
#include "host/api/features.h"
#include "host/api/job_output.h"

namespace plugin {
namespace {

constexpr const char* kRoutine = "GenerateFaxCoverSheet";

constexpr std::size_t kRecipientLineLimit = 42;  // characters, parentheses included
constexpr std::size_t kRecipientLineCount = 5;

// Where the page goes, first match wins. The end of the setup is where the pipeline has put the
// page-device set-up, so the cover page prints with the job's settings. A document without one
// gets a setup section of its own after the prolog (or after the header comments); one that is
// not PostScript from its first line still gets the page before its first page.
constexpr const char* kCoverSheetMarkers[] = {"%%EndSetup", "%%EndProlog", "%%Page:"};

// The sender's features, in the order their strings appear on the page.
constexpr const char* kSenderFeatures[] = {"Sender Fax Name", "Sender Fax Organization",
                                           "Sender Fax Tel Number", "Sender Fax Number",
                                           "Sender Fax Email Addr"};

void Fail(const std::string& text) { LogFailure(kRoutine, text); }

// The PostScript strings of texts, one after the other, as an array's contents.
std::string StringList(const std::vector<std::string>& latin1Texts) {
  std::string list;
  for (const std::string& text : latin1Texts) list += PostScriptString(text);
  return list;
}

std::string RecipientStrings(const CoverSheetContent& content) {
  switch (static_cast<RecipientDisplay>(content.recipientDisplay)) {
    case RecipientDisplay::kNames: {
      std::vector<std::string> names;
      names.reserve(content.recipientNames.size());
      for (const std::string& name : content.recipientNames) names.push_back(Latin1FromUtf8(name));
      return StringList(RecipientLines(names));
    }
    case RecipientDisplay::kNone: return "";
    case RecipientDisplay::kCustomText: return PostScriptString(Latin1FromUtf8(content.customText));
  }
  return "";
}

// One string a line of the note. A line end written as CR LF counts as one.
std::string NoteStrings(const std::string& notes) {
  std::vector<std::string> lines;
  std::string_view rest = notes;
  while (true) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(Latin1FromUtf8(line));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return StringList(lines);
}

std::string ZeroPadded(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// One entry of the parameter dictionary: the key padded so that the values line up.
void AddParameter(std::string& page, std::string_view key, std::string_view value) {
  constexpr std::size_t kKeyWidth = 18;
  page += "       ";
  page += key;
  page.append(key.size() < kKeyWidth ? kKeyWidth - key.size() : 1, ' ');
  page += value;
  page += '\n';
}

bool PlaceCoverSheet(PDLWriter& writer, const std::string& page) {
  for (const char* marker : kCoverSheetMarkers) {
    if (writer.InsertPostScriptSection(page, marker)) return true;
  }
  return false;
}

// The broken-down local time from the host's clock (which tests can fix).
std::optional<std::tm> LocalTimeNow() {
  std::string now;
  std::tm time{};
  if (!GetCurrentTimeWithFormat(now, "%Y %m %d %H %M", true) ||
      std::sscanf(now.c_str(), "%d %d %d %d %d", &time.tm_year, &time.tm_mon, &time.tm_mday,
                  &time.tm_hour, &time.tm_min) != 5)
    return std::nullopt;
  time.tm_year -= 1900;
  time.tm_mon -= 1;
  return time;
}

std::optional<std::vector<std::string>> RecipientNames() {
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup");
  if (!group) {
    Fail("Cannot get fax recipient dynamic group");
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (int i = 0; i < group->RecordCount(); ++i) {
    std::optional<std::string> name;
    if (group->LoadRecord(i)) name = CurrentText("RecipientListBoxName");
    if (!name) {
      Fail("Cannot get fax recipient name");
      return std::nullopt;
    }
    names.push_back(std::move(*name));
  }
  return names;
}

std::optional<std::string> ReadText(const char* feature) {
  std::optional<std::string> text = CurrentText(feature);
  if (!text) Fail(std::string("Cannot get ") + feature + " setting");
  return text;
}

std::optional<int> ReadInt(const char* feature) {
  std::optional<int> value = CurrentInt(feature);
  if (!value) Fail(std::string("Cannot get ") + feature + " setting");
  return value;
}

// Reads everything the page shows; empty, after logging, when a setting cannot be read.
std::optional<CoverSheetContent> ReadContent() {
  CoverSheetContent content;
  const std::optional<int> display = ReadInt("Show Rcpt Info");
  if (!display) return std::nullopt;
  content.recipientDisplay = *display;
  if (*display == static_cast<int>(RecipientDisplay::kNames)) {
    std::optional<std::vector<std::string>> names = RecipientNames();
    if (!names) return std::nullopt;
    content.recipientNames = std::move(*names);
  } else if (*display == static_cast<int>(RecipientDisplay::kCustomText)) {
    std::optional<std::string> text = ReadText("Cover Sheet Custom Text");
    if (!text) return std::nullopt;
    content.customText = std::move(*text);
  }

  const std::optional<int> showSender = ReadInt("Show Sender Info");
  if (!showSender) return std::nullopt;
  if (*showSender == 0) {
    std::string* fields[] = {&content.sender.emplace().name, &content.sender->organization,
                             &content.sender->phone, &content.sender->fax, &content.sender->email};
    for (std::size_t i = 0; i < std::size(kSenderFeatures); ++i) {
      std::optional<std::string> text = ReadText(kSenderFeatures[i]);
      if (!text) return std::nullopt;
      *fields[i] = std::move(*text);
    }
  }

  std::optional<std::string> notes = ReadText("LanFax Cover Sheet Notes");
  if (!notes) return std::nullopt;
  content.notes = std::move(*notes);

  const std::optional<std::tm> now = LocalTimeNow();
  if (!now) {
    Fail("Cannot get the current time");
    return std::nullopt;
  }
  content.time = *now;
  return content;
}

}  // namespace

std::vector<std::string> RecipientLines(const std::vector<std::string>& latin1Names) {
  std::vector<std::string> lines;
  std::string line;  // without its "(" and ")"
  for (std::size_t i = 0; i < latin1Names.size(); ++i) {
    const std::string& name = latin1Names[i];
    // The line as written so far is "(" + line; the name and the ", " or ")" after it must fit.
    if (!line.empty() && 1 + line.size() + name.size() + 2 > kRecipientLineLimit) {
      if (lines.size() + 1 == kRecipientLineCount) {
        line.pop_back();  // the blank of the last ", "
        line += "...";
        lines.push_back(std::move(line));
        return lines;
      }
      lines.push_back(std::move(line));
      line.clear();
    }
    line += name;
    if (i + 1 < latin1Names.size()) line += ", ";
  }
  if (!latin1Names.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string Latin1FromUtf8(std::string_view utf8) {
  std::string latin1;
  latin1.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The sequence's length, the lead byte's share of the code point, and the smallest code
    // point that needs that length (anything below is an overlong form).
    std::size_t length = 0;
    char32_t code = 0, smallest = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07u, smallest = 0x10000;
    }
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (valid && length > 1)
      valid = code >= smallest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid) {
      latin1 += static_cast<char>(lead);
      ++i;
      continue;
    }
    latin1 += code <= 0xFF ? static_cast<char>(code) : '?';
    i += length;
  }
  return latin1;
}

std::string PostScriptString(std::string_view latin1) {
  std::string text = "(";
  text.reserve(latin1.size() + 2);
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      text += octal;
    } else {
      text += c;
    }
  }
  text += ')';
  return text;
}

std::optional<std::string> MakeFaxCoverSheet(const CoverSheetContent& content) {
  if (content.recipientDisplay < static_cast<int>(RecipientDisplay::kNames) ||
      content.recipientDisplay > static_cast<int>(RecipientDisplay::kCustomText))
    return std::nullopt;

  const CoverSheetSender blank;
  const CoverSheetSender& sender = content.sender ? *content.sender : blank;
  const std::tm& time = content.time;

  std::string page =
      "\n%!PS-Adobe-3.0\n%%Page: FaxCover 1\n%%BeginPageSetup\n     8 dict begin\n"
      "     /OMLFaxCoverSheetParameters <<\n";
  AddParameter(page, "/RecipientName", "[" + RecipientStrings(content) + "]");
  AddParameter(page, "/SenderName", PostScriptString(Latin1FromUtf8(sender.name)));
  AddParameter(page, "/SenderCompany", PostScriptString(Latin1FromUtf8(sender.organization)));
  AddParameter(page, "/SenderPhone", PostScriptString(Latin1FromUtf8(sender.phone)));
  AddParameter(page, "/SenderFax", PostScriptString(Latin1FromUtf8(sender.fax)));
  AddParameter(page, "/SenderEmail", PostScriptString(Latin1FromUtf8(sender.email)));
  AddParameter(page, "/CoverNote", "[" + NoteStrings(content.notes) + "]");
  AddParameter(page, "/Year", ZeroPadded(time.tm_year + 1900, 4));
  AddParameter(page, "/Month", ZeroPadded(time.tm_mon + 1, 2));
  AddParameter(page, "/MonthDay", ZeroPadded(time.tm_mday, 2));
  AddParameter(page, "/Hour", ZeroPadded(time.tm_hour, 2));
  AddParameter(page, "/Minute", ZeroPadded(time.tm_min, 2));
  page += "     >> def\n";
  page += kFaxCoverSheetTemplate;
  return page;
}

bool GenerateFaxCoverSheet() {
  PDLWriter* writer = State().writer;
  if (!writer) {
    Fail("Cannot get the job writer");
    return false;
  }
  const std::optional<CoverSheetContent> content = ReadContent();
  if (!content) return false;
  const std::optional<std::string> page = MakeFaxCoverSheet(*content);
  if (!page) {
    Fail("Invalid Show Rcpt Info value " + std::to_string(content->recipientDisplay));
    return false;
  }
  if (!PlaceCoverSheet(*writer, *page)) {
    Fail("Cannot place the cover sheet in the job");
    return false;
  }
  return true;
}

}  // namespace plugin
