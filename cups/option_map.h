// The one table between what CUPS hands a filter (the PPD's options and the standard IPP job
// attributes) and the driver's features, served to the PPD generator and to the filter.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cupsdriver {

// How an option's value becomes a feature value.
enum class ValueRule {
  kOptionName,   // the feature's option of that Name (a PPD choice is the option's Name)
  kKeyword,      // the feature's option of that keyword (a PPD choice is the keyword)
  kPageSize,     // a PPD page-size name, a PWG or legacy media keyword: AdvPaperSize
  kMedia,        // IPP "media": size, type or source, one or more separated by commas
  kListed,       // one of the values listed for the option in the value table
  kListedSet,    // one or more listed values separated by commas (a 1setOf)
  kPasscode,     // the secure-print passcode: a secure job
  kAccountId,    // the account ID: user ID and account ID accounting
  kAccountUser,  // the accounting user ID
  kHoldUntil,    // IPP "job-hold-until": a delayed job for a time of day
  kCopies,       // a number of copies
};

// One option: its name as the filter receives it, the feature it sets and, for an option of the
// PPD, the group (a dialog of the driver) the PPD shows it in.
struct OptionRow {
  const char* option;
  const char* feature;
  ValueRule rule;
  const char* ppdGroup;  // nullptr: a standard IPP attribute, not a PPD option
  const char* listedAs;  // kListed: the option whose value rows apply (nullptr: this one)
  const char* ppdText;   // the PPD option's text
};

// One listed value of an option: the settings (NAME=VALUE separated by ";") it stands for. For a
// PPD option the value is the choice's keyword and the first setting's option gives its text.
struct ValueRow {
  const char* option;
  const char* value;
  const char* settings;  // "" sets nothing (the value is known and means the default)
};

// A PPD group: its keyword and the text dialogs show.
struct PpdGroup {
  const char* keyword;
  const char* text;
};

std::span<const OptionRow> OptionRows();
std::span<const ValueRow> ValueRows();
std::span<const PpdGroup> PpdGroups();
const OptionRow* FindOption(std::string_view option);

// The value rows of an option (following listedAs).
std::vector<const ValueRow*> ListedValues(const OptionRow& row);

// What the filter's options amount to: settings for the session, in the order to apply them, and
// the options left alone with why, for INFO lines. Neither ever holds a passcode or account code.
struct MappedOptions {
  std::vector<std::string> settings;  // NAME=VALUE
  std::vector<std::string> notes;
  std::vector<std::string> secretNames;  // settings whose values must never be shown
};

struct FilterOption {
  std::string name;
  std::string value;
};

// The time zone used for "job-hold-until" (given in UTC) turned into the printer's local time:
// the offset of local time from UTC in seconds at the job's time.
using LocalOffset = long (*)(long long utcSeconds);
long SystemLocalOffset(long long utcSeconds);

// Maps the options in order (PPD defaults first, then the job's IPP attributes, then its PPD
// options, so a choice made in a dialog wins over a derived one). `user` is the job's user,
// the accounting user ID when the job names only an account. Options of no row are CUPS' own
// and left alone; a listed option's unknown value, or a time the printer cannot hold a job to,
// is noted and left alone; a choice is handed on as it is, for the session to refuse when the
// feature has no such option.
MappedOptions MapOptions(const std::vector<FilterOption>& ppdDefaults,
                         const std::vector<FilterOption>& jobOptions, const std::string& user,
                         long long nowUtc, LocalOffset offset = SystemLocalOffset);

// The PPD choice keyword for a page-size keyword of the description (its PPD name in the PWG
// media table, else "wNNNhNNN" in points), and back.
std::string PageSizeChoice(const std::string& sizeKeyword);

}  // namespace cupsdriver
