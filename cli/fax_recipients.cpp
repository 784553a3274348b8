// LAN fax recipients given on the command line.
#include "cli/fax_recipients.h"

#include <set>

#include "host/api/features.h"
#include "host/host.h"

namespace cli {
namespace {

constexpr const char* kRecipientGroup = "FaxRecipientListBoxDataGroup";
constexpr const char* kJobType = "JobType";
constexpr const char* kLanFaxOption = "JobLanFax";

// True for an empty string or one holding only spaces and tabs, so "" and " \t" both count as
// blank.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

bool IsLanFax() {
  Feature* jobType = GetMasterFeatureList()->FindFeature(kJobType);
  // Stays false when the JobType feature is missing or its current value cannot be read.
  int current = -1;
  return jobType && jobType->GetIntProperty("CurrentIntValue", current) &&
         current == jobType->OptionIndexByName(kLanFaxOption);
}

}  // namespace

bool ParseFaxRecipient(const std::string& text, FaxRecipient& recipient, std::string& error) {
  const std::size_t comma = text.find(',');
  recipient.number = text.substr(0, comma);
  // Without a comma, substr(0, npos) takes the whole text and the number also names the recipient.
  // With one, only the first comma splits: "555-1234,Ann, B" gives number "555-1234" and name
  // "Ann, B".
  recipient.name = comma == std::string::npos ? recipient.number : text.substr(comma + 1);
  if (Blank(recipient.number)) {
    error = "--fax-to \"" + text + "\" has no fax number: give NUMBER[,NAME]";
    return false;
  }
  if (Blank(recipient.name)) recipient.name = recipient.number;
  if (recipient.name.find_first_of(";[]") != std::string::npos) {
    error = "--fax-to \"" + text + "\": a name cannot hold \";\", \"[\" or \"]\"";
    return false;
  }
  return true;
}

// With cleanse " -().", name "Ann" and number "(555) 123-4567", the key is "Ann5551234567".
std::string FaxRecipientKey(const FaxRecipient& recipient, const std::string& cleanse) {
  std::string key = recipient.name;
  for (char c : recipient.number) {
    if (cleanse.find(c) == std::string::npos) key += c;
  }
  return key;
}

bool AddFaxRecipients(const std::vector<std::string>& given, bool jobTypeGiven,
                      const std::string& cleanse, std::string& error) {
  // The job type is switched only when recipients are given. An explicit -s JobType that chose
  // another type is refused rather than overridden.
  if (!given.empty() && !IsLanFax()) {
    if (jobTypeGiven) {
      error = "--fax-to is for a LAN fax job, and -s JobType chose another job type";
      return false;
    }
    if (!host::ChangeFeature(kJobType, "CurrentIntValue", kLanFaxOption, true, error)) return false;
  }
  if (!IsLanFax()) return true;
  DynamicFeatureGroup* recipients = FetchDynamicFeatureGroup(kRecipientGroup);
  if (!recipients) {
    error = "the feature description has no fax recipient list";
    return false;
  }
  // Repeats are judged by key, so "555-1234,Ann" and "5551234,Ann" count as the same recipient.
  std::set<std::string> keys;
  for (const std::string& text : given) {
    FaxRecipient recipient;
    if (!ParseFaxRecipient(text, recipient, error)) return false;
    const std::string key = FaxRecipientKey(recipient, cleanse);
    if (!keys.insert(key).second) {
      error = "--fax-to \"" + text + "\" repeats a recipient given before";
      return false;
    }
    AttributeMap record;
    record["RecipientListBoxKey"] = key;
    record["RecipientListBoxType"] = "Individual";
    record["RecipientListBoxName"] = recipient.name;
    record["RecipientListBoxFaxNumber"] = recipient.number;
    recipients->AddRecord(record);
  }
  // This counts the whole list, so a LAN fax without --fax-to passes when the list already held
  // records.
  if (recipients->RecordCount() == 0) {
    error = "a LAN fax needs at least one recipient: give --fax-to NUMBER[,NAME]";
    return false;
  }
  return true;
}

}  // namespace cli
