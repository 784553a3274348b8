// The ticket loader's special handlers for settings whose ticket form is not one value per
// feature: media and client defaults, job type, separators, offset, finishing, booklet maker,
// installable options and the finishing profile; and the table that selects them by name.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "dialogs/trim.h"
#include "fax/fax_window.h"
#include "ticket/finishing_values.h"
#include "ticket/job_type_ticket.h"
#include "ticket/passcode.h"
#include "ticket/ticket_loader.h"
#include "ticket/ticket_loader_special_pages.h"

namespace plugin::loader {

// ---- reading the parsed ticket ----

namespace {

// Each reader fetches the parser again on every call instead of holding it, so a missing parser
// makes every reader below give null or the empty text rather than fail.
XMLParser* Parser() { return FetchXMLParserInstance(); }

// Null when there is no master list or no feature of that name; callers skip their step in either
// case.
Feature* FeatureNamed(const std::string& name) {
  MasterFeatureList* features = GetMasterFeatureList();
  return features ? features->FindFeature(name) : nullptr;
}

}  // namespace

// The lookup is by attribute name alone. Callers such as LoadImageShift therefore have to check
// for themselves whether the node found sits inside "page-overrides".
XMLNode* Find(const std::string& name) {
  XMLParser* parser = Parser();
  return parser ? parser->FindAttributeByName(name) : nullptr;
}

std::string NameOf(const XMLNode* node) {
  std::string text;
  // The out-text stays empty when the parser or the node is missing, which is what lets chains
  // like ValueOf(Member(FirstChild(x), ...)) run without a check at each step.
  if (XMLParser* parser = Parser(); parser && node) parser->NameOfNode(node, text);
  return text;
}

std::string ValueOf(const XMLNode* node) {
  std::string text;
  if (XMLParser* parser = Parser(); parser && node) parser->ValueOfNode(node, text);
  return text;
}

XMLNode* FirstChild(const XMLNode* node) {
  XMLParser* parser = Parser();
  return parser && node ? parser->FirstChild(node) : nullptr;
}

XMLNode* NextSibling(const XMLNode* node) {
  XMLParser* parser = Parser();
  return parser && node ? parser->NextSibling(node) : nullptr;
}

// A linear scan of the direct children only, with no recursion. The first child with a matching
// name wins, and a null `node` yields null because FirstChild does.
XMLNode* Member(const XMLNode* node, const std::string& name) {
  for (XMLNode* child = FirstChild(node); child; child = NextSibling(child)) {
    if (NameOf(child) == name) return child;
  }
  return nullptr;
}

// Goes from keyword to option to the option's "Name" to the index, because the current value is
// stored as an index. A missing feature, no matching option or an option without a name all return
// -1 and change nothing.
int SelectByKeyword(const std::string& feature, const std::string& keyword) {
  Feature* found = FeatureNamed(feature);
  FeatureOption* option = found ? found->OptionWithTextProperty("OTIFCommand", keyword) : nullptr;
  std::string optionName;
  if (!option || !option->GetTextProperty("Name", optionName)) return -1;
  const int index = found->OptionIndexByName(optionName);
  // A negative index from OptionIndexByName is passed back to the caller as is, without being
  // written, so callers testing `< 0` treat it like "no such keyword".
  if (index >= 0) found->SetIntProperty("CurrentIntValue", index);
  return index;
}

void SetInt(const std::string& feature, int value) {
  SetFeatureIntValue(feature, "CurrentIntValue", value);
}
void SetFloat(const std::string& feature, float value) {
  SetFeatureFloatValue(feature, "CurrentFloatValue", value);
}
void SetText(const std::string& feature, const std::string& value) {
  SetFeatureTextValue(feature, "CurrentTextValue", value);
}

// Names that have no feature are skipped, so the result can be shorter than `features`.
// RestoreValues then only touches features that existed when the values were saved.
std::vector<SavedValue> SaveValues(std::span<const char* const> features) {
  std::vector<SavedValue> values;
  for (const char* name : features) {
    Feature* feature = FeatureNamed(name);
    if (!feature) continue;
    SavedValue value;
    value.feature = name;
    value.type = feature->Type();
    // All three current values are read whatever the type. RestoreValues later uses `type` to
    // choose which one to write back, and the others are simply carried along.
    feature->GetIntProperty("CurrentIntValue", value.number);
    feature->GetTextProperty("CurrentTextValue", value.text);
    GetFeatureFloatValue(name, "CurrentFloatValue", value.real);
    values.push_back(std::move(value));
  }
  return values;
}

void RestoreValues(const std::vector<SavedValue>& values) {
  for (const SavedValue& value : values) {
    switch (value.type) {
      case kFeatureOptionList:
      // An option list's current value is its option index, so it is given back as an int just
      // like an integer feature.
      case kFeatureInteger: SetInt(value.feature, value.number); break;
      case kFeatureText: SetText(value.feature, value.text); break;
      case kFeatureFloat: SetFloat(value.feature, value.real); break;
      // Any other feature type is saved but never restored.
      default: break;
    }
  }
}

namespace {

// The media family passed to every media-table lookup in this file.
constexpr const char* kMediaFamily = "Morrow-Media";
// The "media" keyword by which a separator attribute names the inserter instead of a tray.
constexpr const char* kPostFuserInserter = "post-fuser-inserter";

// ---- media and client defaults ----

// Sets the paper dimension features from a size keyword, or from the dimensions themselves for
// a size the media table does not name ("other", and the custom size).
void UpdateMediaValues(const std::string& name, int x, int y) {
  int width = 0, height = 0;
  float widthInches = 0, heightInches = 0;
  // The dimensions are in hundredths of a millimetre: 21000 x 29700 gives 210 mm and 8.27 inches
  // (21000 / 2540), since an inch is 2540 hundredths of a millimetre.
  if (name == "other" || name == "custom") {
    width = x;
    height = y;
    widthInches = static_cast<float>(x) / 2540.0f;
    heightInches = static_cast<float>(y) / 2540.0f;
  } else {
    const AbstractMediaLookup* lookup = State().mediaLookup.get();
    // Both lookups must succeed. If either fails, or no media table is loaded, no paper feature is
    // written at all, so a half-updated size is never left behind.
    if (!lookup || !lookup->DimensionsForSizeName(kMediaFamily, name, width, height) ||
        !lookup->InchesForSizeName(kMediaFamily, name, widthInches, heightInches)) {
      LogFailure("updateMediaValues", "Invalid size detected");
      return;
    }
  }
  SetFloat("PaperWidthInches", widthInches);
  SetFloat("PaperHeightInches", heightInches);
  // The media table and the ticket use the same hundredths-of-a-millimetre units, so MediaSizeXDim
  // keeps the raw number and only the MM features are divided by 100.
  SetFloat("PaperWidthMM", static_cast<float>(width) / 100.0f);
  SetFloat("PaperHeightMM", static_cast<float>(height) / 100.0f);
  SetInt("MediaSizeXDim", width);
  SetInt("MediaSizeYDim", height);
}

void LoadJobMedia(const XMLNode* media) {
  int x = 0, y = 0;
  std::string sizeName;
  for (XMLNode* child = FirstChild(media); child; child = NextSibling(child)) {
    const std::string name = NameOf(child);
    const std::string value = ValueOf(child);
    if (name == "media-size") {
      // The two dimensions are members of "media-size". A missing member gives the empty text, and
      // atoi turns that into 0.
      x = std::atoi(ValueOf(Member(child, "x-dimension")).c_str());
      y = std::atoi(ValueOf(Member(child, "y-dimension")).c_str());
    } else if (name == "input-tray") {
      // "tray-N" is tray N; the two trays without a number have fixed values.
      if (value == "automatic") {
        SetInt("AdvPaperTray", 0);
      } else if (value == "bypass-tray") {
        SetInt("AdvPaperTray", 5);
      } else if (value.size() > 5) {
        // The number is read from the sixth character on, so "tray-3" sets tray 3.
        SetInt("AdvPaperTray", std::atoi(value.c_str() + 5));
      }
    } else if (name == "media-type") {
      SelectByKeyword("AdvPaperType", value);
    } else if (name == "media-order-count") {
      SetInt("NumberInSequence", std::atoi(value.c_str()));
    } else if (name == "media-color") {
      SelectByKeyword("AdvPaperColor", value);
    } else if (name == "media-size-name") {
      sizeName = value;
    }
  }
  if (!sizeName.empty()) {
    // A size keyword that no AdvPaperSize option carries falls back to the custom option, but only
    // when the ticket also gave both dimensions; otherwise the size feature is left unchanged.
    if (SelectByKeyword("AdvPaperSize", sizeName) < 0 && x != 0 && y != 0) {
      if (Feature* size = FeatureNamed("AdvPaperSize"))
        size->SetIntProperty("CurrentIntValue", size->OptionIndexByName("AdvSizeCustom"));
      SetInt("MediaSizeXDim", x);
      SetInt("MediaSizeYDim", y);
    }
  } else if (const AbstractMediaLookup* lookup = State().mediaLookup.get();
             lookup && lookup->SizeNameForDimensions(kMediaFamily, sizeName, x, y)) {
    SelectByKeyword("AdvPaperSize", sizeName);
  }
  // This runs in every case, including when the name is still empty, so the dimension features
  // always follow whatever name and numbers the ticket led to.
  UpdateMediaValues(sizeName, x, y);
}

// Accounting identifiers and passcodes, kept as the ticket gives them (passcodes encoded).
constexpr const char* kAccountingTexts[][2] = {
    {"job-accounting-user-id", "JBAUserID"},
    {"job-accounting-user-passcode", "JBAUserPasscode"},
    {"job-account-id", "JBAAccountID"},
    {"job-billing-id", "JBABillID"},
    {"job-billing-passcode", "JBABillPasscode"},
};

void LoadClientDefaults() {
  // A ticket without this collection leaves `defaults` null, and the loop below does not run.
  XMLNode* defaults = Find("client-default-attributes-col");
  for (XMLNode* child = FirstChild(defaults); child; child = NextSibling(child)) {
    const std::string name = NameOf(child);
    if (name == "media-col") {
      LoadJobMedia(child);
    } else if (name == "sides") {
      SelectByKeyword("Duplex", ValueOf(child));
    } else if (name == "print-quality-level") {
      SelectByKeyword("PrintQuality", ValueOf(child));
    } else {
      // Any member that none of the branches above recognises is matched against the accounting
      // table. Members that appear in neither are ignored.
      for (const auto& [attribute, feature] : kAccountingTexts) {
        if (name == attribute) SetText(feature, ValueOf(child));
      }
    }
  }
}

// ---- job type ----

// Reads the hour and minute of a "YYYY-MM-DDTHH:MM..." time stamp into a 12-hour clock.
bool PopulateHourMinFromTimeStamp(const std::string& stamp, const char* hourFeature,
                                  const char* minuteFeature, const char* pmFeature) {
  int hour = 0, minute = 0;
  // The date fields are matched but not stored. Fewer than two converted fields (for example no
  // "T" part) logs a failure and leaves all three features unchanged.
  if (std::sscanf(stamp.c_str(), "%*04d-%*02d-%*02dT%02d:%02d", &hour, &minute) < 2) {
    LogFailure("PopulateHourMinFromTimeStamp", "Error processing time stamp");
    return false;
  }
  bool pm = false;
  // Worked cases: 13:05 becomes 1:05 pm, 12:40 stays 12:40 pm, 00:30 becomes 12:30 am, and 09:15
  // stays 9:15 am.
  if (hour >= 13) {
    hour -= 12;
    pm = true;
  } else if (hour == 12) {
    pm = true;
  } else if (hour == 0) {
    hour = 12;
  }
  SetInt(hourFeature, hour);
  SetInt(minuteFeature, minute);
  SetInt(pmFeature, pm ? 1 : 0);
  return true;
}

// A passcode as the ticket gives it, decoded into the passcode entry and its confirmation.
void LoadPasscode(const XMLNode* node, const char* passcode, const char* confirmation) {
  std::string text;
  // When decoding fails, neither the passcode entry nor its confirmation is written, so the two
  // stay equal to each other.
  if (!node || !UnscramblePasscode(ValueOf(node), text)) return;
  SetText(passcode, text);
  SetText(confirmation, text);
}

// The saved job's mailbox, name and protecting passcode.
void LoadSavedJob(const XMLNode* disposition) {
  // The save-info member's first child holds the actual members. A missing save-info makes both
  // FirstChild calls give null, and nothing is loaded.
  const XMLNode* value = FirstChild(Member(disposition, "save-info"));
  for (XMLNode* child = FirstChild(value); child; child = NextSibling(child)) {
    const std::string name = NameOf(child);
    if (name == "save-location-mailbox-number") {
      SetInt("STMMailbox", std::atoi(ValueOf(child).c_str()));
    } else if (name == "save-name") {
      SetText("SavedFilename", ValueOf(child));
    } else if (name == "save-password") {
      // The presence of a save password alone marks the job as secure, even if the decoding in
      // LoadPasscode then fails.
      SetInt("SaveSecureJob", 1);
      LoadPasscode(child, "SecureSavedPassCode", "SecureSavedConfirmPass");
    }
  }
}

// The dialing prefix the ticket was written with, or the empty text: the numbers it holds
// carry it in front, and the list keeps them without it.
std::string DialingPrefixOfTicket() {
  // The prefix counts only when the flag attribute is exactly "1". A prefix of "9" gives "9-", so
  // "9-123" is stored in the list as "123".
  if (ValueOf(Find("tessaly-fax-dialing-prefix")) != "1") return {};
  const std::string prefix = ValueOf(Find("tessaly-fax-dialing-prefix-info"));
  return prefix.empty() ? prefix : prefix + "-";
}

void LoadRecipients(const XMLNode* recipients) {
  AttributeMap settings;
  // The map's keys are the fax window members and the values start empty; it only names those
  // members for SaveCurrentFeatureValues and is emptied afterwards.
  for (const char* name : fax::kFaxWindowMembers) settings[name];
  SaveCurrentFeatureValues(settings);
  settings.clear();

  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup");
  if (!group) return;
  // The recipient list is emptied only after the group is found, so a missing group leaves the
  // current list as it was.
  group->RemoveAllRecords();
  const std::string prefix = DialingPrefixOfTicket();
  for (XMLNode* value = FirstChild(recipients); value; value = NextSibling(value)) {
    if (NameOf(value) != "value") continue;
    // Each record starts empty, so a field one recipient lacks is not the previous one's.
    AttributeMap record;
    std::string number;
    for (XMLNode* child = FirstChild(value); child; child = NextSibling(child)) {
      const std::string name = NameOf(child);
      const std::string text = ValueOf(child);
      if (name == "destination-uri") {
        // A number that lacks the prefix is kept whole.
        number = !prefix.empty() && text.starts_with(prefix) ? text.substr(prefix.size()) : text;
        record["RecipientListBoxFaxNumber"] = number;
      } else if (name == "recipient-name") {
        record["RecipientListBoxName"] = text;
        // The key joins the name with the number read so far. It holds the number only when
        // "destination-uri" comes before "recipient-name" in the ticket.
        record["RecipientListBoxKey"] = text + number;
        record["RecipientListBoxType"] = "Individual";
        for (const char* field :
             {"RecipientListBoxGroupMemberList", "RecipientListBoxOrganization",
              "RecipientListBoxPhone", "RecipientListBoxEmail", "RecipientListBoxMailbox"})
          record[field] = "";
      } else if (name == "recipient-organization") {
        record["RecipientListBoxOrganization"] = text;
      } else if (name == "recipient-voice-phone-number") {
        record["RecipientListBoxPhone"] = text;
      } else if (name == "recipient-email-address") {
        // A set of addresses; the list keeps one.
        record["RecipientListBoxEmail"] = ValueOf(FirstChild(child));
      } else if (name == "recipient-mailbox-number") {
        record["RecipientListBoxMailbox"] = text;
      }
    }
    group->AddRecord(record);
  }
}

// The fax job's send options, delayed sending and sender.
void LoadFaxOptions(const XMLNode* fax) {
  for (XMLNode* child = FirstChild(fax); child; child = NextSibling(child)) {
    const std::string name = NameOf(child);
    const std::string value = ValueOf(child);
    // A member may match several settings. In each one the feature takes the index of the matching
    // keyword, so the keyword's position in the list is the stored value.
    for (const FaxKeywordSetting& setting : FaxKeywordSettings()) {
      if (name != setting.member) continue;
      for (std::size_t i = 0; i < setting.keywords.size(); ++i) {
        if (value == setting.keywords[i]) SetInt(setting.feature, static_cast<int>(i));
      }
    }
    // The send time is switched on only when the time stamp parses.
    if (name == "job-hold-until-time" &&
        PopulateHourMinFromTimeStamp(value, "SendAtHr", "SendAtMin", "SendAtAmPm"))
      SetInt("LanFax Send Time", 1);
    if (name == "sender-col") {
      for (XMLNode* sender = FirstChild(child); sender; sender = NextSibling(sender)) {
        for (const SenderText& text : FaxSenderTexts()) {
          if (NameOf(sender) == text.member) SetText(text.feature, ValueOf(sender));
        }
      }
    }
  }
}

void LoadJobType() {
  // The kinds of job are tried in a fixed order: save disposition, job password, proof print, fax,
  // and finally hold time. The first one present decides JobType, and a ticket with none of them
  // leaves JobType unchanged.
  if (XMLNode* disposition = Find("job-save-disposition")) {
    XMLNode* first = FirstChild(disposition);
    // The disposition must start with "save-disposition". Otherwise the handler returns with
    // JobType untouched and does not try the other kinds.
    if (NameOf(first) != "save-disposition") return;
    const bool saved = ValueOf(first) != "none";
    SetInt("JobType", saved ? kSavedJob : kNormalJob);
    if (saved) LoadSavedJob(disposition);
  } else if (XMLNode* passcode = Find("job-password")) {
    SetInt("JobType", kSecureJob);
    LoadPasscode(passcode, "PassCode", "ConfirmPass");
  } else if (Find("proof-print")) {
    SetInt("JobType", kProofJob);
  } else if (XMLNode* fax = Find("fax-out-col")) {
    SetInt("JobType", kLanFaxJob);
    // Recipients are loaded before the options, and a fax without "recipients-col" keeps the
    // recipient list as it was.
    if (XMLNode* recipients = Member(fax, "recipients-col")) LoadRecipients(recipients);
    LoadFaxOptions(fax);
  } else if (XMLNode* hold = Find("job-hold-until-time")) {
    SetInt("JobType", kDelayedJob);
    PopulateHourMinFromTimeStamp(ValueOf(hold), "DelayHr", "DelayMin", "PrintAmpm");
  }
}

// ---- separators and offset ----

void LoadSeparatorSheets(const char* attribute, const char* typeMember, const char* typeFeature,
                         const char* trayFeature, const char* inserterOption) {
  // A ticket without `attribute` gives null to FirstChild, and nothing changes.
  for (XMLNode* child = FirstChild(Find(attribute)); child; child = NextSibling(child)) {
    const std::string name = NameOf(child);
    if (name == "media-col") {
      if (XMLNode* tray = Member(child, "input-tray")) SelectByKeyword(trayFeature, ValueOf(tray));
    } else if (name == typeMember) {
      SelectByKeyword(typeFeature, ValueOf(child));
    } else if (name == "media" && ValueOf(child) == kPostFuserInserter && inserterOption) {
      // The inserter has a tray option of its own, which the ticket names by this keyword.
      if (Feature* tray = FeatureNamed(trayFeature))
        tray->SetIntProperty("CurrentIntValue", tray->OptionIndexByName(inserterOption));
    }
  }
}

void LoadTransparencySeparators() {
  LoadSeparatorSheets("interleaved-sheets-col", "interleaved-sheets-type", "TransSeparatorType",
                      "TransSeparatorTray", nullptr);
}

void LoadSeparators() {
  LoadSeparatorSheets("separator-sheets", "separator-sheets-type", "SeparatorOptions",
                      "SeparatorTray", "SepTrayInserter");
}

void LoadOffset() {
  for (XMLNode* child = FirstChild(Find("job-offset")); child; child = NextSibling(child)) {
    if (NameOf(child) != "value") continue;
    const std::string value = ValueOf(child);
    // The three keywords map to 0, 1 and 2.
    if (value == "none") SetInt("JobOffset", 0);
    if (value == "offset-set") SetInt("JobOffset", 1);
    if (value == "offset-subset") SetInt("JobOffset", 2);
    XMLNode* next = NextSibling(child);
    // Any value followed directly by "offset-subset" makes the pair mean 3. Advancing `child`
    // consumes the second value so that the next pass does not read it alone as 2.
    if (NameOf(next) == "value" && ValueOf(next) == "offset-subset") {
      SetInt("JobOffset", 3);
      child = next;
    }
  }
}

// The number of pages in each offset subset: the one value of "pages-per-subset".
void LoadSubsetPages() {
  if (XMLNode* value = FirstChild(Find("pages-per-subset")))
    SetInt("SubsetValue", std::atoi(ValueOf(value).c_str()));
}

// The job's image shift: the top-level shift attributes, never an exception page's own.
constexpr const char* kJobShifts[][2] = {{"x-side1-image-shift", "Side1XDim"},
                                         {"y-side1-image-shift", "Side1YDim"},
                                         {"x-side2-image-shift", "Side2XDim"},
                                         {"y-side2-image-shift", "Side2YDim"}};

// A depth-first search of `tree`'s descendants, excluding `tree` itself. A null tree, meaning the
// ticket has no "page-overrides", gives false.
bool Inside(const XMLNode* node, const XMLNode* tree) {
  for (XMLNode* child = FirstChild(tree); child; child = NextSibling(child)) {
    if (child == node || Inside(node, child)) return true;
  }
  return false;
}

void LoadImageShift() {
  const XMLNode* exceptions = Find("page-overrides");
  for (const auto& [attribute, feature] : kJobShifts) {
    XMLNode* node = Find(attribute);
    // A shift attribute absent from the top level leaves its feature unchanged.
    if (node && !Inside(node, exceptions)) SetInt(feature, std::atoi(ValueOf(node).c_str()));
  }
}

// The CMYK source colour: the value whose keyword the three CMYK attributes carry.
void LoadCmykSourceColor() {
  XMLNode* node = Find("undefined-source-cmyk-images");
  if (!node) return;
  const std::string keyword = ValueOf(node);
  // Candidates are tried from 0 upward until CmykSourceKeyword gives null, and the index of the
  // match is the stored value. A keyword that matches none leaves CMYKSourceColor unchanged.
  for (int value = 0; const char* candidate = CmykSourceKeyword(value); ++value) {
    if (keyword == candidate) return SetInt("CMYKSourceColor", value);
  }
}

void LoadNeutralGrays() {
  if (XMLNode* node = Find("rgb-monochrome-grayline-mapping")) {
    SelectByKeyword("sRGBNeutralGrays", ValueOf(node));
  } else {
    // Unlike most handlers here, an absent attribute resets the feature to 0 instead of leaving it
    // unchanged.
    SetInt("sRGBNeutralGrays", 0);
  }
}

// ---- finishing ----

struct Assignment {
  const char* feature;
  int value;
};

// What a finishing value does beyond its assignments.
enum class FinishingExtra { None, Punch, BookletOrFold, Fold };

// `value` is the ticket's finishing number; `assignments` are written before the `extra` step
// runs.
struct FinishingRow {
  int value;
  std::span<const Assignment> assignments;
  FinishingExtra extra = FinishingExtra::None;
  // Used only by the Punch rows, where the position that follows in the ticket is written to this
  // feature.
  const char* punchFeature = nullptr;
  int fold = 0;  // FinishingExtra::Fold: "Folding" after "BookletFinishing" 0
};

constexpr Assignment kNoFinishing[] = {
    {"SingleStaple", 0},   {"DualStaple", 0},      {"FourStaple", 0},     {"1StapleOverlay", 0},
    {"2StapleOverlay", 0}, {"TwoHolePunch", 0},    {"ThreeHolePunch", 0}, {"FourHolePunch", 0},
    {"2PunchOverlay", 0},  {"3PunchOverlay", 0},   {"4PunchOverlay", 0},  {"CoilPunch", 0},
    {"Folding", 0},        {"BookletFinishing", 0}};
constexpr Assignment kStaple1[] = {{"SingleStaple", 1}, {"DualStaple", 0}, {"BookletFinishing", 0}};
constexpr Assignment kStaple2[] = {{"SingleStaple", 2}, {"DualStaple", 0}, {"BookletFinishing", 0}};
constexpr Assignment kStaple3[] = {
    {"SingleStaple", 3}, {"DualStaple", 0}, {"FourStaple", 0}, {"BookletFinishing", 0}};
constexpr Assignment kStaple4[] = {
    {"SingleStaple", 4}, {"DualStaple", 0}, {"FourStaple", 0}, {"BookletFinishing", 0}};
constexpr Assignment kDual1[] = {
    {"SingleStaple", 0}, {"DualStaple", 1}, {"FourStaple", 0}, {"BookletFinishing", 0}};
constexpr Assignment kDual2[] = {
    {"SingleStaple", 0}, {"DualStaple", 2}, {"FourStaple", 0}, {"BookletFinishing", 0}};
constexpr Assignment kDual4[] = {
    {"SingleStaple", 0}, {"DualStaple", 4}, {"FourStaple", 0}, {"BookletFinishing", 0}};
constexpr Assignment kDual3[] = {
    {"SingleStaple", 0}, {"DualStaple", 3}, {"FourStaple", 0}, {"BookletFinishing", 0}};
constexpr Assignment kFour1[] = {
    {"SingleStaple", 0}, {"DualStaple", 0}, {"FourStaple", 1}, {"BookletFinishing", 0}};
constexpr Assignment kFour2[] = {
    {"SingleStaple", 0}, {"DualStaple", 0}, {"FourStaple", 2}, {"BookletFinishing", 0}};
constexpr Assignment kSaddleStitch[] = {
    {"SingleStaple", 0},  {"DualStaple", 0}, {"TwoHolePunch", 0},    {"ThreeHolePunch", 0},
    {"FourHolePunch", 0}, {"CoilPunch", 0},  {"BookletFinishing", 2}};
constexpr Assignment kNoStapleNoPunch[] = {{"SingleStaple", 0},  {"DualStaple", 0},
                                           {"TwoHolePunch", 0},  {"ThreeHolePunch", 0},
                                           {"FourHolePunch", 0}, {"CoilPunch", 0}};
constexpr Assignment kCoil1[] = {{"CoilPunch", 1}, {"BookletFinishing", 0}};
constexpr Assignment kCoil2[] = {{"CoilPunch", 2}, {"BookletFinishing", 0}};
// The numbers are unique, and the lookup keeps the last match, so the order of the rows has no
// effect. The rows with no assignments write nothing beyond their extra step.
constexpr FinishingRow kFinishingRows[] = {
    {3, kNoFinishing},
    {20, kStaple1},
    {21, kStaple2},
    {22, kStaple3},
    {23, kStaple4},
    {28, kDual1},
    {29, kDual2},
    {30, kDual4},
    {31, kDual3},
    {40, kFour1},
    {42, kFour2},
    {90, {}, FinishingExtra::Punch, "TwoHolePunch"},
    {91, {}, FinishingExtra::Punch, "ThreeHolePunch"},
    {92, {}, FinishingExtra::Punch, "FourHolePunch"},
    {110, kSaddleStitch},
    {111, kNoStapleNoPunch, FinishingExtra::BookletOrFold},
    {254, kCoil1},
    {256, kCoil2},
    {1000, kNoStapleNoPunch, FinishingExtra::Fold, nullptr, 2},
    {1001, kNoStapleNoPunch, FinishingExtra::Fold, nullptr, 4},
    {1005, kNoStapleNoPunch, FinishingExtra::Fold, nullptr, 3},
    {1012, kNoStapleNoPunch, FinishingExtra::Fold, nullptr, 5},
    {1011, {}, FinishingExtra::Fold, nullptr, 6},
    {1008, {}, FinishingExtra::Fold, nullptr, 7},
};

// Punch positions 93 to 96 are the punch values 1 to 4.
constexpr int kFirstPunchPosition = 93;
constexpr int kLastPunchPosition = 96;

void LoadFinishings() {
  XMLNode* finishings = Find("finishings");
  for (XMLNode* value = FirstChild(finishings); value; value = NextSibling(value)) {
    const int finishing = std::atoi(ValueOf(value).c_str());
    const FinishingRow* row = nullptr;
    for (const FinishingRow& candidate : kFinishingRows) {
      // Every row is checked even after a match.
      if (candidate.value == finishing) row = &candidate;
    }
    // Unknown numbers, and a non-numeric value (which atoi reads as 0), are skipped.
    if (!row) continue;
    for (const Assignment& assignment : row->assignments)
      SetInt(assignment.feature, assignment.value);
    if (row->extra == FinishingExtra::Punch) {
      // The position is the next value; a punch without one is skipped.
      XMLNode* position = NextSibling(value);
      // The loop ends here, because a punch with nothing after it is the last value.
      if (!position) break;
      value = position;
      const int where = std::atoi(ValueOf(position).c_str());
      // The position was still consumed when it is out of range, so a value such as 97 is not read
      // again as a finishing number.
      if (where < kFirstPunchPosition || where > kLastPunchPosition) continue;
      // For example 91 followed by 94 sets ThreeHolePunch to 2.
      SetInt(row->punchFeature, where - kFirstPunchPosition + 1);
      SetInt("BookletFinishing", 0);
    } else if (row->extra == FinishingExtra::Fold) {
      SetInt("BookletFinishing", 0);
      SetInt("Folding", row->fold);
    } else if (row->extra == FinishingExtra::BookletOrFold) {
      // The result depends on PageLayout already holding its loaded value: layout 0 folds, layout
      // 1 makes a booklet, and any other layout sets nothing.
      const int layout = CurrentInt("PageLayout", -1);
      if (layout == 0) SetInt("Folding", 1);
      if (layout == 1) SetInt("BookletFinishing", 1);
    }
  }
}

void LoadBookletMaker() {
  XMLNode* finishings = Find("finishings-col");
  for (XMLNode* booklet = FirstChild(finishings); booklet; booklet = NextSibling(booklet)) {
    if (NameOf(booklet) != "booklet-making") continue;
    for (XMLNode* child = FirstChild(booklet); child; child = NextSibling(child)) {
      const std::string name = NameOf(child);
      const std::string value = ValueOf(child);
      // The staple type is applied only when a BookletFinishing feature exists.
      if (name == "booklet-staple-type" && FeatureNamed("BookletFinishing")) {
        if (value == "none") {
          // "none" means a fold, or an unstapled booklet when the page layout is 1.
          SetInt(CurrentInt("PageLayout", -1) == 1 ? "BookletFinishing" : "Folding", 1);
        } else if (value == "standard") {
          SetInt("BookletFinishing", 2);
        }
      } else if (name == "booklet-square-fold-type") {
        SetInt("SquareFold", 1);
        SelectByKeyword("SquareFoldOptions", value);
      } else if (name == "booklet-trim-width" && FeatureNamed("TrimLength")) {
        SetInt("TrimOutsideEdge", 1);
        // The width is in hundredths of the unit TrimLength uses, so "1250" sets 12.5.
        SetFloat("TrimLength", static_cast<float>(std::atoi(value.c_str())) / 100.0f);
        // The loaded trim outlives the default that the restored sheet size would give it.
        KeepNextTrimLength();
      }
    }
  }
}

// ---- installable options and the finishing profile ----

// An installable option by its own attribute, read even when the caller left installable
// options out of the generic rule.
void LoadInstallableOption(const char* feature) {
  Feature* found = FeatureNamed(feature);
  std::string attribute;
  // No feature, no attribute-name property or an empty name means there is nothing to read.
  if (!found || !found->GetTextProperty("InstOptAttributeName", attribute) || attribute.empty())
    return;
  if (XMLNode* node = Find(attribute)) SelectByKeyword(feature, ValueOf(node));
}

void LoadFinishingProfile() {
  // The profile is loaded only for this one output delivery unit; any other value leaves the
  // profile list as it was.
  if (ValueOf(Find("installable-output-delivery-unit-actual")) != "pr-finisher-ftm") return;
  XMLNode* profile = Find("finishing-template");
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("InstOptDFAProfileGroup");
  if (!profile || !group) return;
  // The group holds at most the one profile from the ticket.
  group->RemoveAllRecords();
  AttributeMap record;
  record["InstOptDFAProfileName"] = ValueOf(profile);
  group->AddRecord(record);
  // The host counts records from 0: the one record is record 0.
  SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", 0);
  SetFeatureBoolValue("DFAMenuItem", "Visibility", true);
  SetFeatureBoolValue("DFAMenuItem", "Sensitivity", true);
  SetInt("DFAFlag", 1);
}

// ---- the handlers by feature name ----

struct HandlerRow {
  const char* feature;
  void (*load)();
  // A row may have a handler, an installable option or both; when both are set the handler runs
  // first.
  const char* installableOption = nullptr;  // the handler reads this feature's own attribute
};

// Each handler runs when the walk in LoadTicket reaches the feature named in its row, and only if
// the generic rule did not load that feature. One handler can set many features: for example
// LoadFinishings runs at "TwoHolePunch".
constexpr HandlerRow kHandlers[] = {
    {"AdvPaperSize", LoadClientDefaults},
    {"JobType", LoadJobType},
    {"TransSeparatorType", LoadTransparencySeparators},
    {"SeparatorOptions", LoadSeparators},
    {"JobOffset", LoadOffset},
    {"SubsetValue", LoadSubsetPages},
    {"Side1XDim", LoadImageShift},
    {"CMYKSourceColor", LoadCmykSourceColor},
    {"sRGBNeutralGrays", LoadNeutralGrays},
    {"TwoHolePunch", LoadFinishings},
    {"Folding", LoadBookletMaker},
    {"InstOptLanFax", nullptr, "InstOptLanFax"},
    {"InstOptHighCapFeeder", nullptr, "InstOptHighCapFeeder"},
    {"InstOptFoldUnit", nullptr, "InstOptFoldUnit"},
    {"HolePunchUnits", nullptr, "HolePunchUnits"},
    {"InstOptCoilPunchUnit", nullptr, "InstOptCoilPunchUnit"},
    {"InstOptSquareFoldTrimUnit", nullptr, "InstOptSquareFoldTrimUnit"},
    {"InstOptFinisher", nullptr, "InstOptFinisher"},
    {"InstOptDFAProfileName", LoadFinishingProfile},
    {"CoverOptions", LoadCovers},
    {"NumInserts", LoadInserts},
    {"NumExceptions", LoadExceptions},
};

}  // namespace

// The first row with that name decides. True means the name has a row, even when that row does
// nothing because its attribute is absent.
bool RunSpecialHandler(const std::string& name) {
  for (const HandlerRow& row : kHandlers) {
    if (name != row.feature) continue;
    if (row.load) row.load();
    if (row.installableOption) LoadInstallableOption(row.installableOption);
    return true;
  }
  return false;
}

}  // namespace plugin::loader
