// Maps an IPP answer into the data buffer's groups through one table.
//
// Each group has one way of finding its members (kGroups: one member, a tray each, a marker
// each, ...), and each row of kMapping says where one attribute of a member comes from. Rows for
// the same attribute are tried in order and the first that yields a value wins, so the device's
// own attribute stands before the one derived from standard IPP.
//
// Members:
//   GeneralInfo, InstallableOptions  one member (InstallableOptions: the members of the
//                        device's "installable-options-actual-col", then the derived rows).
//   DFAProfiles          a member per value of the device's "dfa-profiles-supported", else of
//                        "finishing-template-supported" ("none" left out).
//   InputTrays           a tray per value of "printer-input-tray" (the pseudo-tray "auto" left
//                        out), joined with the "media-col-ready" entry whose "media-source" is
//                        the tray's name; entries of "media-col-ready" for no listed tray follow.
//                        Without "media-col-ready", "media-ready" pairs with the trays by
//                        position; with neither tray list, a member per "media-ready" value.
//   ColorantHousing      the markers ("marker-*", parallel lists) placed by colour, because the
//                        plug-in reads housings by position: 0 black, 1 the first marker of no
//                        process colour, 2 cyan, 3 magenta, 4 yellow, then the other markers in
//                        the device's order. A slot no marker fills is an empty member. When no
//                        marker is black, cyan, magenta or yellow, the device's order is kept.
//   AlertStatus          a member per "printer-alert" value; without alerts, a member per
//                        "printer-state-reasons" keyword other than "none".
//   JobData              a member per job of a Get-Jobs answer.
//
// Derived values:
//   tray-level           "level" * 100 / "maxcapacity" of printer-input-tray, at most 100; an
//                        unknown level (-2, -3) or capacity gives "-1".
//   tray-status          from printer-input-tray's "status" bits: off-line or unavailable on
//                        request "disabled", broken or a critical alert "jammed", unknown
//                        "not-ready", a level of 0 "empty", a non-critical alert "low", else
//                        "ready".
//   media-size-name      the legacy keyword of the size ("na-letter", "iso-a4", "tabloid"), the
//                        form the description's paper sizes use; the PWG name when there is no
//                        legacy one.
//   colorant             "Black", "Cyan", "Magenta" or "Yellow" by the marker's colour, else the
//                        marker's name.
//   colorant-level       marker-levels; an unknown level (any negative value) gives "-1".
//   alert-severity-level printer-alert's "severity"; for a state reason its suffix: "-error" or
//                        none "critical", "-warning" "warning", "-report" "report".
//   alert-time-stamp     printer-current-time, else printer-up-time, else empty: the plug-in
//                        counts alerts by this attribute, so every alert has it.
//   alert-text-brief     printer-alert-description, else the alert's "code" (or the reason
//                        without its suffix).
//   installable-lower-trays-actual  "installed" when media-source-supported has tray-3 or tray-4
//   installable-ppi-actual          "installed" when media-source-supported has tray-8
//   installable-jba-actual          "user-and-account" when job-account-id-supported is true,
//                                   else "off"
#include "host/bidi/answer_mapping.h"

#include <cups/cups.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/media/pwg_media_lookup.h"

namespace host::bidi {
namespace {

// How a group finds its members.
enum class Members { One, Options, Profiles, Trays, Markers, Alerts };

// Where one attribute of a member comes from.
enum class From {
  Own,             // the member's own attribute `source`, every value
  OwnKeyword,      // the member's own enum attribute `source` as its keyword
  AllOwn,          // every attribute of the member's own collection (row attribute "*")
  Printer,         // the printer attribute `source`, every value
  Field,           // the member's field `source` (printer-input-tray, printer-alert)
  Item,            // value number `index` of the printer attribute `source`
  MediaSize,       // the member's size as a legacy keyword
  TrayLevel,       // printer-input-tray level as a percentage
  TrayStatus,      // printer-input-tray status bits as a word
  MarkerColorant,  // the marker's colour word, else its name
  MarkerLevel,     // marker-levels, unknown as -1
  LowerTrays,      // media-source-supported holds tray-3 or tray-4
  Inserter,        // media-source-supported holds tray-8
  Accounting,      // job-account-id-supported
  Blank,           // the empty text, so that the attribute is always there
};

struct GroupRow {
  const char* group;
  Members members;
};

constexpr GroupRow kGroups[] = {
    {"GeneralInfo", Members::One},         {"InstallableOptions", Members::Options},
    {"DFAProfiles", Members::Profiles},    {"InputTrays", Members::Trays},
    {"ColorantHousing", Members::Markers}, {"AlertStatus", Members::Alerts},
};

struct MappingRow {
  const char* group;
  const char* attribute;
  From from;
  const char* source;
};

constexpr MappingRow kMapping[] = {
    {"GeneralInfo", "printer-make-and-model", From::Own, "printer-make-and-model"},
    {"GeneralInfo", "sys-obj-id", From::Own, "sys-obj-id"},
    {"GeneralInfo", "web-link-support", From::Own, "web-link-support"},
    {"GeneralInfo", "web-link-support", From::Own, "printer-more-info"},
    {"GeneralInfo", "printer-name", From::Own, "printer-name"},
    {"GeneralInfo", "printer-info", From::Own, "printer-info"},
    {"GeneralInfo", "printer-location", From::Own, "printer-location"},
    {"GeneralInfo", "printer-state", From::OwnKeyword, "printer-state"},
    {"GeneralInfo", "printer-state-reasons", From::Own, "printer-state-reasons"},
    {"GeneralInfo", "printer-state-message", From::Own, "printer-state-message"},

    {"InstallableOptions", "*", From::AllOwn, nullptr},
    {"InstallableOptions", "installable-lower-trays-actual", From::LowerTrays,
     "media-source-supported"},
    {"InstallableOptions", "installable-ppi-actual", From::Inserter, "media-source-supported"},
    {"InstallableOptions", "installable-jba-actual", From::Accounting, "job-account-id-supported"},

    {"DFAProfiles", "value", From::Field, "value"},

    {"InputTrays", "tray-name", From::Field, "name"},
    {"InputTrays", "tray-name", From::Own, "media-source"},
    {"InputTrays", "media-size-name", From::MediaSize, nullptr},
    {"InputTrays", "media-type", From::Own, "media-type"},
    {"InputTrays", "media-color", From::Own, "media-color"},
    {"InputTrays", "tray-status", From::TrayStatus, nullptr},
    {"InputTrays", "tray-level", From::TrayLevel, nullptr},

    {"ColorantHousing", "colorant", From::MarkerColorant, nullptr},
    {"ColorantHousing", "colorant-type", From::Item, "marker-types"},
    {"ColorantHousing", "colorant-level", From::MarkerLevel, nullptr},
    {"ColorantHousing", "colorant-name", From::Item, "marker-names"},
    {"ColorantHousing", "colorant-color", From::Item, "marker-colors"},

    {"AlertStatus", "alert-time-stamp", From::Printer, "printer-current-time"},
    {"AlertStatus", "alert-time-stamp", From::Printer, "printer-up-time"},
    {"AlertStatus", "alert-time-stamp", From::Blank, nullptr},
    {"AlertStatus", "alert-severity-level", From::Field, "severity"},
    {"AlertStatus", "alert-text-brief", From::Item, "printer-alert-description"},
    {"AlertStatus", "alert-text-brief", From::Field, "code"},
    {"AlertStatus", "alert-code", From::Field, "code"},
};

// The attributes of a Get-Jobs member, all read as they are.
constexpr const char* kJobAttributes[] = {
    "job-id",
    "job-name",
    "job-originating-user-name",
    "job-state",
    "job-state-reasons",
    "job-copies",
    "date-time-at-creation",
    "date-time-at-processing",
    "date-time-at-completed",
};

// Process colours by the marker's colour value and by a word of its name.
struct ColourRow {
  const char* hex;
  const char* word;
  int slot;
};
constexpr ColourRow kColours[] = {
    {"#000000", "Black", 0},
    {"#00FFFF", "Cyan", 2},
    {"#FF00FF", "Magenta", 3},
    {"#FFFF00", "Yellow", 4},
};
constexpr int kColourSlots = 5;
constexpr int kOtherSlot = 1;

// One member being built: its own attributes (the printer's, a tray's media-col, a job's), the
// fields of its key=value text, and its position in the printer's parallel lists.
struct Source {
  std::map<std::string, ipp_attribute_t*> own;
  ipp_attribute_t* collection = nullptr;  // the member's own collection attribute (AllOwn)
  std::map<std::string, std::string> fields;
  int index = -1;
};

ipp_attribute_t* Find(ipp_t* answer, const char* name) {
  return name ? ippFindAttribute(answer, name, IPP_TAG_ZERO) : nullptr;
}

void AddOwn(Source& source, ipp_t* attributes) {
  for (ipp_attribute_t* a = ippFirstAttribute(attributes); a; a = ippNextAttribute(attributes)) {
    if (const char* name = ippGetName(a)) source.own.emplace(name, a);
  }
}

// "key=value;key=value;" as printer-input-tray and printer-alert write their values.
std::map<std::string, std::string> ParseFields(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    std::size_t equals = item.find('=');
    if (equals != std::string::npos && equals > 0)
      fields.emplace(item.substr(0, equals), item.substr(equals + 1));
    start = end + 1;
  }
  return fields;
}

bool ParseInt(const std::string& text, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

std::string FieldOr(const Source& source, const char* key) {
  auto it = source.fields.find(key);
  return it == source.fields.end() ? std::string() : it->second;
}

bool HasKeyword(ipp_attribute_t* attribute, std::initializer_list<std::string_view> keywords) {
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    const char* value = ippGetString(attribute, i, nullptr);
    if (!value) continue;
    for (std::string_view keyword : keywords) {
      if (keyword == value) return true;
    }
  }
  return false;
}

// The tray's level as a percentage, "-1" when the device does not know it.
bool TrayLevel(const Source& source, std::string& out) {
  long level = 0, capacity = 0;
  if (!ParseInt(FieldOr(source, "level"), level)) return false;
  if (level < 0 || !ParseInt(FieldOr(source, "maxcapacity"), capacity) || capacity <= 0) {
    out = "-1";
    return true;
  }
  long percent = std::min(100L, level >= capacity ? 100L : level * 100 / capacity);
  out = std::to_string(percent);
  return true;
}

bool TrayStatus(const Source& source, std::string& out) {
  long status = 0;
  if (!ParseInt(FieldOr(source, "status"), status)) return false;
  const long availability = status & 7;
  std::string level;
  if ((status & 32) || availability == 1)
    out = "disabled";
  else if ((status & 16) || availability == 3)
    out = "jammed";
  else if (availability == 5)
    out = "not-ready";
  else if (TrayLevel(source, level) && level == "0")
    out = "empty";
  else if (status & 8)
    out = "low";
  else
    out = "ready";
  return true;
}

std::string LegacyName(const std::string& pwgName) {
  pwg_media_t* media = pwgMediaForPWG(pwgName.c_str());
  if (media && media->legacy) return media->legacy;
  return pwgName;
}

bool MediaSize(const Source& source, std::string& out) {
  if (auto it = source.own.find("media-size-name"); it != source.own.end()) {
    if (const char* name = ippGetString(it->second, 0, nullptr); name && *name) {
      out = LegacyName(name);
      return true;
    }
  }
  if (auto it = source.own.find("media-size"); it != source.own.end()) {
    ipp_t* size = ippGetCollection(it->second, 0);
    ipp_attribute_t* x = Find(size, "x-dimension");
    ipp_attribute_t* y = Find(size, "y-dimension");
    if (x && y && ippGetValueTag(x) == IPP_TAG_INTEGER && ippGetValueTag(y) == IPP_TAG_INTEGER) {
      MediaLookup lookup;
      if (lookup.SizeNameForDimensions(kMediaFamily, out, ippGetInteger(x, 0), ippGetInteger(y, 0)))
        return true;
      out = "custom";
      return true;
    }
  }
  std::string ready = FieldOr(source, "media-ready");
  if (ready.empty()) return false;
  out = LegacyName(ready);
  return true;
}

// The process colour of marker `index`: its slot, or -1.
int ColourSlot(ipp_t* answer, int index) {
  ipp_attribute_t* colours = Find(answer, "marker-colors");
  if (index < ippGetCount(colours)) {
    if (const char* colour = ippGetString(colours, index, nullptr)) {
      for (const ColourRow& row : kColours) {
        if (strcasecmp(colour, row.hex) == 0) return row.slot;
      }
    }
  }
  ipp_attribute_t* names = Find(answer, "marker-names");
  if (index < ippGetCount(names)) {
    if (const char* name = ippGetString(names, index, nullptr)) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const ColourRow& row : kColours) {
        std::string word = row.word;
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find(word) != std::string::npos) return row.slot;
      }
    }
  }
  return -1;
}

bool Derive(ipp_t* answer, const MappingRow& row, const Source& source, std::string& out) {
  switch (row.from) {
    case From::Own: {
      auto it = source.own.find(row.source);
      if (it == source.own.end() || ippGetCount(it->second) == 0) return false;
      out = AttributeText(it->second);
      return true;
    }
    case From::OwnKeyword: {
      auto it = source.own.find(row.source);
      if (it == source.own.end() || ippGetCount(it->second) == 0) return false;
      out = ippEnumString(row.source, ippGetInteger(it->second, 0));
      return true;
    }
    case From::Printer: {
      ipp_attribute_t* attribute = Find(answer, row.source);
      if (!attribute || ippGetCount(attribute) == 0) return false;
      out = AttributeText(attribute);
      return true;
    }
    case From::Field: {
      auto it = source.fields.find(row.source);
      if (it == source.fields.end()) return false;
      out = it->second;
      return true;
    }
    case From::Item: {
      ipp_attribute_t* attribute = Find(answer, row.source);
      if (!attribute || source.index < 0 || source.index >= ippGetCount(attribute)) return false;
      out = ValueText(attribute, source.index);
      return !out.empty();
    }
    case From::MediaSize: return MediaSize(source, out);
    case From::TrayLevel: return TrayLevel(source, out);
    case From::TrayStatus: return TrayStatus(source, out);
    case From::MarkerColorant: {
      if (source.index < 0) return false;
      int slot = ColourSlot(answer, source.index);
      for (const ColourRow& colour : kColours) {
        if (colour.slot == slot) {
          out = colour.word;
          return true;
        }
      }
      ipp_attribute_t* names = Find(answer, "marker-names");
      if (source.index >= ippGetCount(names)) return false;
      out = ValueText(names, source.index);
      return true;
    }
    case From::MarkerLevel: {
      ipp_attribute_t* levels = Find(answer, "marker-levels");
      if (source.index < 0 || source.index >= ippGetCount(levels) ||
          ippGetValueTag(levels) != IPP_TAG_INTEGER)
        return false;
      int level = ippGetInteger(levels, source.index);
      out = std::to_string(level < 0 ? -1 : std::min(level, 100));
      return true;
    }
    case From::LowerTrays:
    case From::Inserter: {
      ipp_attribute_t* sources = Find(answer, row.source);
      if (!sources) return false;
      bool installed = row.from == From::LowerTrays ? HasKeyword(sources, {"tray-3", "tray-4"})
                                                    : HasKeyword(sources, {"tray-8"});
      out = installed ? "installed" : "not-installed";
      return true;
    }
    case From::Accounting: {
      ipp_attribute_t* supported = Find(answer, row.source);
      if (!supported || ippGetValueTag(supported) != IPP_TAG_BOOLEAN) return false;
      out = ippGetBoolean(supported, 0) ? "user-and-account" : "off";
      return true;
    }
    case From::Blank: out.clear(); return true;
    case From::AllOwn: return false;
  }
  return false;
}

// Fills one member from the rows of its group.
Member Fill(ipp_t* answer, const char* group, const Source& source) {
  Member member;
  for (const MappingRow& row : kMapping) {
    if (std::string_view(row.group) != group) continue;
    if (row.from == From::AllOwn) {
      ipp_t* collection = ippGetCollection(source.collection, 0);
      for (ipp_attribute_t* a = ippFirstAttribute(collection); a;
           a = ippNextAttribute(collection)) {
        if (const char* name = ippGetName(a)) member.emplace(name, AttributeText(a));
      }
      continue;
    }
    if (member.count(row.attribute)) continue;
    std::string value;
    if (Derive(answer, row, source, value)) member.emplace(row.attribute, std::move(value));
  }
  return member;
}

std::vector<Source> TraySources(ipp_t* answer) {
  std::vector<Source> trays;
  ipp_attribute_t* inputTrays = Find(answer, "printer-input-tray");
  for (int i = 0; i < ippGetCount(inputTrays); ++i) {
    int length = 0;
    const void* data = ippGetOctetString(inputTrays, i, &length);
    if (!data || length <= 0) continue;
    Source tray;
    tray.fields =
        ParseFields(std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)));
    if (FieldOr(tray, "name") == "auto") continue;
    trays.push_back(std::move(tray));
  }

  ipp_attribute_t* ready = Find(answer, "media-col-ready");
  if (ready && ippGetValueTag(ready) == IPP_TAG_BEGIN_COLLECTION) {
    for (int i = 0; i < ippGetCount(ready); ++i) {
      ipp_t* media = ippGetCollection(ready, i);
      ipp_attribute_t* mediaSource = Find(media, "media-source");
      const char* name = mediaSource ? ippGetString(mediaSource, 0, nullptr) : nullptr;
      auto tray = std::find_if(trays.begin(), trays.end(), [&](const Source& t) {
        return name && t.own.empty() && FieldOr(t, "name") == name;
      });
      if (tray == trays.end()) tray = trays.insert(trays.end(), Source{});
      AddOwn(*tray, media);
    }
  } else if (ipp_attribute_t* sizes = Find(answer, "media-ready")) {
    for (int i = 0; i < ippGetCount(sizes); ++i) {
      const char* size = ippGetString(sizes, i, nullptr);
      if (!size) continue;
      if (static_cast<std::size_t>(i) >= trays.size()) trays.emplace_back();
      trays[static_cast<std::size_t>(i)].fields["media-ready"] = size;
    }
  }
  return trays;
}

std::vector<Source> MarkerSources(ipp_t* answer) {
  int count = 0;
  for (const char* list : {"marker-names", "marker-types", "marker-levels", "marker-colors"})
    count = std::max(count, ippGetCount(Find(answer, list)));
  std::vector<Source> markers(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) markers[static_cast<std::size_t>(i)].index = i;

  std::vector<Source> slots(kColourSlots);
  std::vector<Source> others;
  bool anyColour = false;
  for (Source& marker : markers) {
    int slot = ColourSlot(answer, marker.index);
    if (slot >= 0 && slots[static_cast<std::size_t>(slot)].index < 0) {
      slots[static_cast<std::size_t>(slot)] = marker;
      anyColour = true;
    } else {
      others.push_back(marker);
    }
  }
  if (!anyColour) return markers;
  if (!others.empty()) {
    slots[kOtherSlot] = others.front();
    others.erase(others.begin());
  }
  slots.insert(slots.end(), others.begin(), others.end());
  while (!slots.empty() && slots.back().index < 0) slots.pop_back();
  return slots;
}

std::vector<Source> AlertSources(ipp_t* answer) {
  std::vector<Source> alerts;
  ipp_attribute_t* printerAlerts = Find(answer, "printer-alert");
  for (int i = 0; i < ippGetCount(printerAlerts); ++i) {
    int length = 0;
    const void* data = ippGetOctetString(printerAlerts, i, &length);
    Source alert;
    if (data && length > 0)
      alert.fields = ParseFields(
          std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)));
    alert.index = i;
    alerts.push_back(std::move(alert));
  }
  if (!alerts.empty()) return alerts;

  static constexpr struct {
    std::string_view suffix;
    const char* severity;
  } kSuffixes[] = {{"-error", "critical"}, {"-warning", "warning"}, {"-report", "report"}};
  ipp_attribute_t* reasons = Find(answer, "printer-state-reasons");
  for (int i = 0; i < ippGetCount(reasons); ++i) {
    const char* value = ippGetString(reasons, i, nullptr);
    if (!value || !*value || std::string_view(value) == "none") continue;
    std::string code = value;
    std::string severity = "critical";
    for (const auto& suffix : kSuffixes) {
      if (code.size() > suffix.suffix.size() && code.ends_with(suffix.suffix)) {
        code.resize(code.size() - suffix.suffix.size());
        severity = suffix.severity;
        break;
      }
    }
    Source alert;
    alert.fields = {{"code", code}, {"severity", severity}};
    alerts.push_back(std::move(alert));
  }
  return alerts;
}

std::vector<Source> ProfileSources(ipp_t* answer) {
  ipp_attribute_t* profiles = Find(answer, "dfa-profiles-supported");
  if (!profiles) profiles = Find(answer, "finishing-template-supported");
  std::vector<Source> members;
  for (int i = 0; i < ippGetCount(profiles); ++i) {
    std::string value = ValueText(profiles, i);
    if (value.empty() || value == "none") continue;
    Source profile;
    profile.fields["value"] = value;
    members.push_back(std::move(profile));
  }
  return members;
}

std::string DateText(const ipp_uchar_t* date) {
  char text[40];
  const int year = date[0] * 256 + date[1];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, date[2],
                             date[3], date[4], date[5], date[6]);
  if (date[9] == 0 && date[10] == 0)
    std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "Z");
  else
    std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%c%02d:%02d",
                  date[8] == '-' ? '-' : '+', date[9], date[10]);
  return text;
}

}  // namespace

std::string ValueText(ipp_attribute_t* attribute, int index) {
  switch (ippGetValueTag(attribute)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM: return std::to_string(ippGetInteger(attribute, index));
    case IPP_TAG_BOOLEAN: return ippGetBoolean(attribute, index) ? "true" : "false";
    case IPP_TAG_RANGE: {
      int upper = 0;
      int lower = ippGetRange(attribute, index, &upper);
      return std::to_string(lower) + "-" + std::to_string(upper);
    }
    case IPP_TAG_RESOLUTION: {
      int y = 0;
      ipp_res_t units = IPP_RES_PER_INCH;
      int x = ippGetResolution(attribute, index, &y, &units);
      return std::to_string(x) + "x" + std::to_string(y) +
             (units == IPP_RES_PER_INCH ? "dpi" : "dpcm");
    }
    case IPP_TAG_DATE: {
      const ipp_uchar_t* date = ippGetDate(attribute, index);
      return date ? DateText(date) : std::string();
    }
    case IPP_TAG_STRING: {
      int length = 0;
      const void* data = ippGetOctetString(attribute, index, &length);
      return data && length > 0
                 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(length))
                 : std::string();
    }
    case IPP_TAG_BEGIN_COLLECTION: {
      ipp_t* collection = ippGetCollection(attribute, index);
      std::string text = "{";
      for (ipp_attribute_t* a = ippFirstAttribute(collection); a;
           a = ippNextAttribute(collection)) {
        if (text.size() > 1) text += ' ';
        text += std::string(ippGetName(a) ? ippGetName(a) : "") + "=" + AttributeText(a);
      }
      return text + "}";
    }
    default: {
      const char* text = ippGetString(attribute, index, nullptr);
      return text ? text : "";
    }
  }
}

std::string AttributeText(ipp_attribute_t* attribute) {
  std::string text;
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    if (i) text += ',';
    text += ValueText(attribute, i);
  }
  return text;
}

Groups MapPrinterAttributes(ipp_t* answer) {
  Groups groups;
  if (!answer) return groups;
  for (const GroupRow& group : kGroups) {
    std::vector<Source> sources;
    switch (group.members) {
      case Members::One:
        sources.emplace_back();
        AddOwn(sources.back(), answer);
        break;
      case Members::Options:
        sources.emplace_back();
        sources.back().collection = Find(answer, "installable-options-actual-col");
        if (ippGetValueTag(sources.back().collection) != IPP_TAG_BEGIN_COLLECTION)
          sources.back().collection = nullptr;
        break;
      case Members::Profiles: sources = ProfileSources(answer); break;
      case Members::Trays: sources = TraySources(answer); break;
      case Members::Markers: sources = MarkerSources(answer); break;
      case Members::Alerts: sources = AlertSources(answer); break;
    }
    std::vector<Member>& members = groups[group.group];
    for (const Source& source : sources) {
      // A placeholder in the colorant slots stays an empty member.
      members.push_back(Fill(answer, group.group, source));
    }
    // A one-member group that found nothing is not there.
    if ((group.members == Members::One || group.members == Members::Options) &&
        members.front().empty())
      groups.erase(group.group);
  }
  return groups;
}

Groups MapJobs(ipp_t* answer) {
  Groups groups;
  if (!answer) return groups;
  std::vector<Member>& jobs = groups["JobData"];
  Member* job = nullptr;
  ipp_tag_t previous = IPP_TAG_ZERO;
  for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
    const char* name = ippGetName(a);
    const ipp_tag_t group = ippGetGroupTag(a);
    // Each job is a group of its own; a separator or a new group starts the next.
    if (!name || group != IPP_TAG_JOB) {
      job = nullptr;
      previous = group;
      continue;
    }
    if (!job || previous != IPP_TAG_JOB) job = &jobs.emplace_back();
    previous = group;
    for (const char* wanted : kJobAttributes) {
      if (std::string_view(name) == wanted && !job->count(name))
        job->emplace(name, AttributeText(a));
    }
  }
  // A job group without a single attribute the plug-in reads is no job.
  std::erase_if(jobs, [](const Member& member) { return member.empty(); });
  return groups;
}

const std::vector<std::string>& NamedExtensionAttributes() {
  static const std::vector<std::string> names = {"installable-options-actual-col",
                                                 "sys-obj-id",
                                                 "web-link-support",
                                                 "dfa-profiles-supported",
                                                 "finishing-template-supported",
                                                 "printer-alert",
                                                 "printer-alert-description",
                                                 "job-account-id-supported"};
  return names;
}

}  // namespace host::bidi
