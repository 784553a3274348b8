// CUPS options and IPP job attributes to feature settings: the table and its one lookup.
#include "cups/option_map.h"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace cupsdriver {
namespace {

// Groups of the PPD, in the order a print dialog shows them, after the driver's dialogs.
constexpr PpdGroup kPpdGroups[] = {
    {"General", "General"},     {"Paper", "Paper"},           {"Layout", "Page Layout"},
    {"Finishing", "Finishing"}, {"Separators", "Separators"}, {"Color", "Color Options"},
    {"Text", "Text Options"},
};

// PPD options carry the names CUPS maps the standard attributes to (PageSize for "media",
// InputSlot for "media-source", MediaType for "media-type", Duplex for "sides"); the others
// are named after their feature. IPP attributes have no group.
constexpr OptionRow kOptionRows[] = {
    // PPD options.
    {"Duplex", "Duplex", ValueRule::kListed, "General", nullptr, "2-Sided Printing"},
    {"PrintQuality", "PrintQuality", ValueRule::kOptionName, "General", nullptr, "Print Quality"},
    {"PageSize", "AdvPaperSize", ValueRule::kPageSize, "Paper", nullptr, "Paper Size"},
    {"MediaType", "AdvPaperType", ValueRule::kKeyword, "Paper", nullptr, "Paper Type"},
    {"MediaColor", "AdvPaperColor", ValueRule::kOptionName, "Paper", nullptr, "Paper Color"},
    {"InputSlot", "AdvPaperTray", ValueRule::kListed, "Paper", nullptr, "Paper Tray"},
    {"PageLayout", "PageLayout", ValueRule::kOptionName, "Layout", nullptr, "Booklet Layout"},
    {"NUpSetting", "NUpSetting", ValueRule::kOptionName, "Layout", nullptr, "Pages per Sheet"},
    {"Orientation", "Orientation", ValueRule::kOptionName, "Layout", nullptr, "Orientation"},
    {"BookletPageOrder", "BookletPageOrder", ValueRule::kOptionName, "Layout", nullptr,
     "Booklet Page Order"},
    {"SingleStaple", "SingleStaple", ValueRule::kOptionName, "Finishing", nullptr, "1 Staple"},
    {"DualStaple", "DualStaple", ValueRule::kOptionName, "Finishing", nullptr, "2 Staples"},
    {"FourStaple", "FourStaple", ValueRule::kOptionName, "Finishing", nullptr, "4 Staples"},
    {"TwoHolePunch", "TwoHolePunch", ValueRule::kOptionName, "Finishing", nullptr, "2-Hole Punch"},
    {"ThreeHolePunch", "ThreeHolePunch", ValueRule::kOptionName, "Finishing", nullptr,
     "3-Hole Punch"},
    {"FourHolePunch", "FourHolePunch", ValueRule::kOptionName, "Finishing", nullptr,
     "4-Hole Punch"},
    {"CoilPunch", "CoilPunch", ValueRule::kOptionName, "Finishing", nullptr, "Coil Punch"},
    {"Folding", "Folding", ValueRule::kOptionName, "Finishing", nullptr, "Folding"},
    {"BookletFinishing", "BookletFinishing", ValueRule::kOptionName, "Finishing", nullptr,
     "Booklet Finishing"},
    {"JobOffset", "JobOffset", ValueRule::kOptionName, "Finishing", nullptr, "Offset Stacking"},
    {"SeparatorOptions", "SeparatorOptions", ValueRule::kOptionName, "Separators", nullptr,
     "Separator Sheets"},
    {"SeparatorTray", "SeparatorTray", ValueRule::kOptionName, "Separators", nullptr,
     "Separator Tray"},
    {"TransSeparatorType", "TransSeparatorType", ValueRule::kOptionName, "Separators", nullptr,
     "Transparency Separators"},
    {"TransSeparatorTray", "TransSeparatorTray", ValueRule::kOptionName, "Separators", nullptr,
     "Transparency Separator Tray"},
    {"ColorMode", "ColorMode", ValueRule::kOptionName, "Color", nullptr, "Color Mode"},
    {"ColorAdjustment", "ColorAdjustment", ValueRule::kOptionName, "Color", nullptr,
     "Color Correction"},
    {"CMYKSourceColor", "CMYKSourceColor", ValueRule::kOptionName, "Color", nullptr,
     "CMYK Source Color"},
    {"LightenDarken", "LightenDarken", ValueRule::kOptionName, "Color", nullptr,
     "Lighten or Darken"},
    {"FontName", "FontName", ValueRule::kOptionName, "Text", nullptr, "Text Font"},
    // Standard IPP job attributes.
    {"sides", "Duplex", ValueRule::kListed, nullptr, nullptr, nullptr},
    {"media", "AdvPaperSize", ValueRule::kMedia, nullptr, nullptr, nullptr},
    {"media-source", "AdvPaperTray", ValueRule::kListed, nullptr, "InputSlot", nullptr},
    {"media-type", "AdvPaperType", ValueRule::kKeyword, nullptr, nullptr, nullptr},
    {"finishings", "SingleStaple", ValueRule::kListedSet, nullptr, nullptr, nullptr},
    {"print-color-mode", "ColorAdjustment", ValueRule::kListed, nullptr, nullptr, nullptr},
    {"print-quality", "PrintQuality", ValueRule::kListed, nullptr, nullptr, nullptr},
    {"job-password", "PassCode", ValueRule::kPasscode, nullptr, nullptr, nullptr},
    {"job-account-id", "JBAAccountID", ValueRule::kAccountId, nullptr, nullptr, nullptr},
    {"job-accounting-user-id", "JBAUserID", ValueRule::kAccountUser, nullptr, nullptr, nullptr},
    {"job-hold-until", "JobType", ValueRule::kHoldUntil, nullptr, nullptr, nullptr},
    {"copies", "Copies", ValueRule::kCopies, nullptr, nullptr, nullptr},
};

// Listed values. The Duplex and InputSlot choices are the names CUPS gives the standard sides
// and sources; "finishings" holds the IPP enum values the finisher can do. CUPS adds the
// queue's default "print-color-mode" (color) to every job, so only monochrome changes colour.
constexpr ValueRow kValueRows[] = {
    {"Duplex", "None", "Duplex=DuplexOff"},
    {"Duplex", "DuplexNoTumble", "Duplex=DuplexLongEdge"},
    {"Duplex", "DuplexTumble", "Duplex=DuplexShortEdge"},
    {"InputSlot", "auto", "AdvPaperTray=AdvTrayAuto"},
    {"InputSlot", "tray-1", "AdvPaperTray=AdvTray1"},
    {"InputSlot", "tray-2", "AdvPaperTray=AdvTray2"},
    {"InputSlot", "tray-3", "AdvPaperTray=AdvTray3"},
    {"InputSlot", "tray-4", "AdvPaperTray=AdvTray4"},
    {"InputSlot", "by-pass-tray", "AdvPaperTray=AdvTrayBypass"},
    {"InputSlot", "tray-6", "AdvPaperTray=AdvTray6"},
    {"sides", "one-sided", "Duplex=DuplexOff"},
    {"sides", "two-sided-long-edge", "Duplex=DuplexLongEdge"},
    {"sides", "two-sided-short-edge", "Duplex=DuplexShortEdge"},
    {"finishings", "3", ""},
    {"finishings", "4", "SingleStaple=SingleStapleTopLeft"},
    {"finishings", "5", "TwoHolePunch=TwoHolePunchLeft"},
    {"finishings", "8", "PageLayout=LayoutBooklet;BookletFinishing=BookletFoldStaple"},
    {"finishings", "10", "Folding=FoldBiFold"},
    {"finishings", "13", "PageLayout=LayoutBooklet;BookletFinishing=BookletFold"},
    {"finishings", "14", "JobOffset=OffsetSet"},
    {"finishings", "20", "SingleStaple=SingleStapleTopLeft"},
    {"finishings", "21", "SingleStaple=SingleStapleBottomLeft"},
    {"finishings", "22", "SingleStaple=SingleStapleTopRight"},
    {"finishings", "23", "SingleStaple=SingleStapleBottomRight"},
    {"finishings", "28", "DualStaple=DualStapleLeft"},
    {"finishings", "29", "DualStaple=DualStapleTop"},
    {"finishings", "30", "DualStaple=DualStapleRight"},
    {"finishings", "31", "DualStaple=DualStapleBottom"},
    {"finishings", "74", "TwoHolePunch=TwoHolePunchLeft"},
    {"finishings", "75", "TwoHolePunch=TwoHolePunchTop"},
    {"finishings", "76", "TwoHolePunch=TwoHolePunchRight"},
    {"finishings", "77", "TwoHolePunch=TwoHolePunchBottom"},
    {"finishings", "78", "ThreeHolePunch=ThreeHolePunchLeft"},
    {"finishings", "79", "ThreeHolePunch=ThreeHolePunchTop"},
    {"finishings", "80", "ThreeHolePunch=ThreeHolePunchRight"},
    {"finishings", "81", "ThreeHolePunch=ThreeHolePunchBottom"},
    {"finishings", "82", "FourHolePunch=FourHolePunchLeft"},
    {"finishings", "83", "FourHolePunch=FourHolePunchTop"},
    {"finishings", "84", "FourHolePunch=FourHolePunchRight"},
    {"finishings", "85", "FourHolePunch=FourHolePunchBottom"},
    {"finishings", "93", "Folding=FoldBiFold"},
    {"finishings", "94", "Folding=FoldZFoldHalfSheet"},
    {"finishings", "96", "Folding=FoldCFold"},
    {"finishings", "97", "Folding=FoldDoubleParallel"},
    {"finishings", "100", "Folding=FoldZFold"},
    {"print-color-mode", "auto", ""},
    {"print-color-mode", "color", ""},
    {"print-color-mode", "monochrome",
     "ColorMode=ColorModeCustom;ColorAdjustment=ColorCorrectionMonochrome"},
    {"print-quality", "3", "PrintQuality=QualityStandard"},
    {"print-quality", "4", "PrintQuality=QualityStandard"},
    {"print-quality", "5", "PrintQuality=QualityHigh"},
};

// Hold periods CUPS itself holds a job for; the job reaches the filter when CUPS releases it.
constexpr const char* kHeldByCups[] = {"indefinite",   "day-time",    "evening", "night",
                                       "second-shift", "third-shift", "weekend"};

// The legacy media keyword (the description's size keywords) of a PPD size name, a PWG or
// legacy keyword or a "wNNNhNNN" size, else its PWG name; empty when the media table does not
// know it.
std::string LegacyMediaKeyword(const std::string& value) {
  const pwg_media_t* media = pwgMediaForPPD(value.c_str());
  if (!media) media = pwgMediaForPWG(value.c_str());
  if (!media) media = pwgMediaForLegacy(value.c_str());
  // A size named by its dimensions in points ("w612h792") is the table's size of that size.
  int width = 0, length = 0;
  char end = 0;
  if (!media && std::sscanf(value.c_str(), "w%dh%d%c", &width, &length, &end) == 2 && width > 0 &&
      length > 0 && width < 100000 && length < 100000)
    media = pwgMediaForSize(PWG_FROM_POINTS(width), PWG_FROM_POINTS(length));
  if (!media) return {};
  if (!media->legacy) {
    const pwg_media_t* same = pwgMediaForSize(media->width, media->length);
    if (same && same->legacy) return same->legacy;
  }
  // A size the description cannot have: its PWG name, for the session to refuse.
  return media->legacy ? media->legacy : media->pwg;
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    std::string part = text.substr(start, end == std::string::npos ? end : end - start);
    if (!part.empty()) parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

class Mapper {
 public:
  Mapper(const std::string& user, long long nowUtc, LocalOffset offset)
      : user_(user), nowUtc_(nowUtc), offset_(offset) {}

  void Map(const FilterOption& option) {
    const OptionRow* row = FindOption(option.name);
    if (!row) return;  // not an option of the driver: CUPS' own, or another filter's
    switch (row->rule) {
      case ValueRule::kOptionName:
      case ValueRule::kKeyword: return MapChoice(*row, option.value);
      case ValueRule::kPageSize: return MapPageSize(*row, option.value);
      case ValueRule::kMedia: return MapMedia(option.value);
      case ValueRule::kListed: return MapListed(*row, option.value);
      case ValueRule::kListedSet:
        for (const std::string& value : SplitList(option.value, ',')) MapListed(*row, value);
        return;
      case ValueRule::kPasscode:
        if (option.value.empty()) return;
        Set("JobType", "JobSecure");
        SetSecret("PassCode", option.value);
        return;
      case ValueRule::kAccountId: accountId_ = option.value; return;
      case ValueRule::kAccountUser: accountUser_ = option.value; return;
      case ValueRule::kHoldUntil: return MapHoldUntil(option.value);
      case ValueRule::kCopies: return MapCopies(option.value);
    }
  }

  // The accounting identifiers, once every option is known: an account needs a user ID, which
  // is the job's user unless the job names one.
  MappedOptions Finish() {
    if (!accountId_.empty()) {
      Set("JBAEnabled", "AccountingUserAccount");
      SetSecret("JBAUserID", accountUser_.empty() ? user_ : accountUser_);
      SetSecret("JBAAccountID", accountId_);
    } else if (!accountUser_.empty()) {
      Set("JBAEnabled", "AccountingUser");
      SetSecret("JBAUserID", accountUser_);
    }
    return std::move(result_);
  }

 private:
  void Set(const std::string& feature, const std::string& value) {
    result_.settings.push_back(feature + "=" + value);
  }
  void SetSecret(const std::string& feature, const std::string& value) {
    Set(feature, value);
    if (std::find(result_.secretNames.begin(), result_.secretNames.end(), feature) ==
        result_.secretNames.end())
      result_.secretNames.push_back(feature);
  }
  void Note(const std::string& option, const std::string& value, const std::string& why) {
    result_.notes.push_back(option + "=" + value + " " + why);
  }

  // The session takes an option's Name or keyword, and refuses a value the feature lacks.
  void MapChoice(const OptionRow& row, const std::string& value) { Set(row.feature, value); }

  // A size by its keyword in the description; false when the media table does not know it.
  bool SetSize(const std::string& value) {
    const std::string keyword = LegacyMediaKeyword(value);
    if (keyword.empty()) return false;
    Set("AdvPaperSize", keyword);
    return true;
  }

  void MapPageSize(const OptionRow& row, const std::string& value) {
    if (!SetSize(value)) Set(row.feature, value);
  }

  // "media" names a size, and in its older comma form also a tray and a type: what is neither
  // a size nor a tray is taken as a paper type.
  void MapMedia(const std::string& value) {
    for (const std::string& part : SplitList(value, ',')) {
      if (SetSize(part)) continue;
      if (const ValueRow* source = FindValue("InputSlot", part))
        SetAll(source->settings);
      else
        Set("AdvPaperType", part);
    }
  }

  static const ValueRow* FindValue(std::string_view option, std::string_view value) {
    for (const ValueRow& row : kValueRows)
      if (option == row.option && value == row.value) return &row;
    return nullptr;
  }

  void SetAll(const char* settings) {
    for (const std::string& setting : SplitList(settings, ';')) result_.settings.push_back(setting);
  }

  void MapListed(const OptionRow& row, const std::string& value) {
    const ValueRow* listed = FindValue(row.listedAs ? row.listedAs : row.option, value);
    if (!listed) return Note(row.option, value, "is not something the printer can do");
    SetAll(listed->settings);
  }

  // "HH:MM" or "HH:MM:SS" in UTC becomes a delayed job at that local time; the named periods
  // are CUPS' to hold.
  void MapHoldUntil(const std::string& value) {
    if (value == "no-hold") return;
    for (const char* period : kHeldByCups)
      if (value == period) return Note("job-hold-until", value, "is held by CUPS, not the printer");
    int hours = -1, minutes = -1, seconds = 0;
    char end = 0;
    const int fields =
        std::sscanf(value.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end);
    if (fields < 2 || fields > 3 || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 ||
        seconds < 0 || seconds > 59)
      return Note("job-hold-until", value, "is not a time of day the printer can hold a job to");
    constexpr long kDay = 24 * 60;
    const long local = ((hours * 60L + minutes + offset_(nowUtc_) / 60) % kDay + kDay) % kDay;
    const long hour24 = local / 60;
    const long hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
    Set("JobType", "JobDelayed");
    Set("DelayHr", std::to_string(hour12));
    Set("DelayMin", std::to_string(local % 60));
    Set("PrintAmpm", hour24 < 12 ? "TimeAM" : "TimePM");
  }

  void MapCopies(const std::string& value) {
    char* end = nullptr;
    const long copies = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || copies < 1)
      return Note("copies", value, "is not a number of copies");
    Set("Copies", std::to_string(copies));
  }

  std::string user_;
  long long nowUtc_;
  LocalOffset offset_;
  std::string accountId_;
  std::string accountUser_;
  MappedOptions result_;
};

}  // namespace

std::span<const OptionRow> OptionRows() { return kOptionRows; }
std::span<const ValueRow> ValueRows() { return kValueRows; }
std::span<const PpdGroup> PpdGroups() { return kPpdGroups; }

const OptionRow* FindOption(std::string_view option) {
  for (const OptionRow& row : kOptionRows)
    if (option == row.option) return &row;
  return nullptr;
}

std::vector<const ValueRow*> ListedValues(const OptionRow& row) {
  std::vector<const ValueRow*> values;
  const std::string_view option = row.listedAs ? row.listedAs : row.option;
  for (const ValueRow& value : kValueRows)
    if (option == value.option) values.push_back(&value);
  return values;
}

long SystemLocalOffset(long long utcSeconds) {
  const std::time_t when = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  localtime_r(&when, &local);
  return local.tm_gmtoff;
}

MappedOptions MapOptions(const std::vector<FilterOption>& ppdDefaults,
                         const std::vector<FilterOption>& jobOptions, const std::string& user,
                         long long nowUtc, LocalOffset offset) {
  Mapper mapper(user, nowUtc, offset);
  for (const FilterOption& option : ppdDefaults) {
    const OptionRow* row = FindOption(option.name);
    if (row && row->ppdGroup) mapper.Map(option);
  }
  for (const FilterOption& option : jobOptions) {
    const OptionRow* row = FindOption(option.name);
    if (row && !row->ppdGroup) mapper.Map(option);
  }
  for (const FilterOption& option : jobOptions) {
    const OptionRow* row = FindOption(option.name);
    if (row && row->ppdGroup) mapper.Map(option);
  }
  return mapper.Finish();
}

std::string PageSizeChoice(const std::string& sizeKeyword) {
  const pwg_media_t* media = pwgMediaForLegacy(sizeKeyword.c_str());
  if (!media) media = pwgMediaForPWG(sizeKeyword.c_str());
  if (!media) return {};
  if (media->ppd) return media->ppd;
  // Whole points, as CUPS names a size that has no PPD name.
  const long width = std::lround(media->width * 72.0 / 2540.0);
  const long length = std::lround(media->length * 72.0 / 2540.0);
  return "w" + std::to_string(width) + "h" + std::to_string(length);
}

}  // namespace cupsdriver
