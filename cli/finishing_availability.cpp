// Which finishing settings the installed options allow.
#include "cli/finishing_availability.h"

#include <vector>

#include "host/api/features.h"

namespace cli {
namespace {

// One installed option and the values of it that carry out the finishing.
struct Requirement {
  const char* installedOption;
  std::vector<int> values;
};

struct Row {
  const char* feature;
  std::vector<Requirement> anyOf;  // one of these is enough
};

// InstOptFinisher: 0 simple catch tray, 1 offset catch tray, 2 and 4 finishers, 3 and 5 the
// same with a booklet maker, 6 the finisher with finishing profiles. HolePunchUnits: 1 makes
// 2 and 3 holes, 2 makes 2 and 4, 3 makes 4.
const Row kRows[] = {
    {"SingleStaple", {{"InstOptFinisher", {2, 3, 4, 5, 6}}}},
    {"DualStaple", {{"InstOptFinisher", {2, 3, 4, 5, 6}}}},
    {"FourStaple", {{"InstOptFinisher", {2, 3, 4, 5, 6}}}},
    {"TwoHolePunch", {{"HolePunchUnits", {1, 2}}}},
    {"ThreeHolePunch", {{"HolePunchUnits", {1}}}},
    {"FourHolePunch", {{"HolePunchUnits", {2, 3}}}},
    {"CoilPunch", {{"InstOptCoilPunchUnit", {1, 2}}}},
    {"Folding", {{"InstOptFoldUnit", {1}}, {"InstOptFinisher", {3, 5}}}},
    {"BookletFinishing", {{"InstOptFinisher", {3, 5}}}},
    {"SquareFold", {{"InstOptSquareFoldTrimUnit", {1}}}},
    {"TrimOutsideEdge", {{"InstOptSquareFoldTrimUnit", {1}}}},
    {"JobOffset", {{"InstOptFinisher", {1, 2, 3, 4, 5, 6}}}},
};

int InstalledValue(const char* option) {
  int value = 0;
  GetFeatureIntValue(option, "CurrentIntValue", value);
  return value;
}

}  // namespace

std::optional<std::string> FinishingAvailability(const std::string& feature) {
  for (const Row& row : kRows) {
    if (feature != row.feature) continue;
    std::string needs;
    for (const Requirement& requirement : row.anyOf) {
      const int installed = InstalledValue(requirement.installedOption);
      std::string values;
      for (int value : requirement.values) {
        if (value == installed) return "available";
        values += (values.empty() ? "" : ",") + std::to_string(value);
      }
      needs += (needs.empty() ? "needs " : " or ") + std::string(requirement.installedOption) +
               "=" + values;
    }
    return needs;
  }
  return std::nullopt;
}

}  // namespace cli
