// The ticket loader's shared pieces: reading the parsed ticket, the option lookup by keyword,
// and the special handlers keyed by feature name.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/api/features.h"
#include "host/api/ticket_parser.h"

namespace plugin::loader {

// The parsed ticket. Every reader takes null for "not in the ticket" and gives null or the
// empty text back, so a missing attribute falls through without a check at each step.
XMLNode* Find(const std::string& name);
std::string NameOf(const XMLNode* node);
std::string ValueOf(const XMLNode* node);
XMLNode* FirstChild(const XMLNode* node);
XMLNode* NextSibling(const XMLNode* node);
// The member of `node` named `name`, or null.
XMLNode* Member(const XMLNode* node, const std::string& name);

// Sets `feature` to its option whose "OTIFCommand" is `keyword`; the index, or -1 (feature
// unchanged) when no option has that keyword.
int SelectByKeyword(const std::string& feature, const std::string& keyword);
void SetInt(const std::string& feature, int value);
void SetFloat(const std::string& feature, float value);
void SetText(const std::string& feature, const std::string& value);

// Runs the special handler of the feature named `name`; false when it has none.
bool RunSpecialHandler(const std::string& name);

// A feature's value kept aside and given back: the insert and exception features are reset to
// what they held before the load before each record, so that a record never inherits what the
// record before it set.
struct SavedValue {
  std::string feature;
  int type = 0;
  int number = 0;
  float real = 0;
  std::string text;
};
std::vector<SavedValue> SaveValues(std::span<const char* const> features);
void RestoreValues(const std::vector<SavedValue>& values);

// The whole load: the walk, the post-walk rules; 0, or -1 without the special pages list.
int LoadTicket(bool includeInstallable);

}  // namespace plugin::loader
