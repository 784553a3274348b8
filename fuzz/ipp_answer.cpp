// Fuzzes the mapping of a device's IPP answer into the data buffer's groups: the bytes are read
// as an IPP message, mapped as a printer's attributes and as a job list, and the groups are
// checked against what the answer holds.
//
// Invariants: nothing crashes; one-member groups have one member; no group has more members
// than the answer has values to make them from; every level is a whole number from -1 to 100;
// every alert has a time stamp; the buffer finds exactly the members and attributes mapped.
#include <cups/ipp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/bidi/answer_mapping.h"
#include "host/bidi/data_buffer.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset = 0;
};

ssize_t ReadInput(void* context, ipp_uchar_t* buffer, size_t length) {
  auto* input = static_cast<Input*>(context);
  size_t n = std::min(length, input->size - input->offset);
  std::memcpy(buffer, input->data + input->offset, n);
  input->offset += n;
  return static_cast<ssize_t>(n);
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

int Count(ipp_t* answer, const char* name) {
  return ippGetCount(ippFindAttribute(answer, name, IPP_TAG_ZERO));
}

std::size_t Size(const host::bidi::Groups& groups, const char* group) {
  auto it = groups.find(group);
  return it == groups.end() ? 0 : it->second.size();
}

void CheckLevel(const host::bidi::Member& member, const char* attribute) {
  auto it = member.find(attribute);
  if (it == member.end()) return;
  char* end = nullptr;
  long level = std::strtol(it->second.c_str(), &end, 10);
  Check(!it->second.empty() && *end == '\0', "a level is a whole number");
  Check(level >= -1 && level <= 100, "a level is from -1 to 100");
}

// The buffer finds every mapped attribute and nothing past the last member.
void CheckBuffer(const host::bidi::Groups& groups) {
  host::bidi::DataBuffer buffer;
  buffer.Replace(groups);
  for (const auto& [group, members] : groups) {
    UnicodeString value;
    for (std::size_t i = 0; i < members.size(); ++i) {
      for (const auto& [name, text] : members[i]) {
        Check(buffer.GetIndexed(value, group, static_cast<int>(i), name) && value.str() == text,
              "the buffer finds a mapped attribute");
      }
    }
    Check(!buffer.GetIndexed(value, group, static_cast<int>(members.size()), "tray-name"),
          "nothing past the last member");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input{data, size};
  ipp_t* answer = ippNew();
  if (ippReadIO(&input, ReadInput, 1, nullptr, answer) != IPP_STATE_DATA) {
    ippDelete(answer);
    return 0;
  }

  host::bidi::Groups printer = host::bidi::MapPrinterAttributes(answer);
  for (const char* single : {"GeneralInfo", "InstallableOptions"})
    Check(printer.count(single) == 0 || Size(printer, single) == 1, "one member");

  const int trays = Count(answer, "printer-input-tray") + Count(answer, "media-col-ready") +
                    Count(answer, "media-ready");
  Check(Size(printer, "InputTrays") <= static_cast<std::size_t>(trays), "trays counted");
  const int markers = std::max({Count(answer, "marker-names"), Count(answer, "marker-types"),
                                Count(answer, "marker-levels"), Count(answer, "marker-colors")});
  std::size_t filled = 0;
  for (const auto& housing : printer["ColorantHousing"]) {
    filled += !housing.empty();
    CheckLevel(housing, "colorant-level");
  }
  Check(filled <= static_cast<std::size_t>(markers), "markers counted");
  // Placed by colour, up to four slots stay empty.
  Check(Size(printer, "ColorantHousing") <= static_cast<std::size_t>(markers ? markers + 4 : 0),
        "housing slots counted");
  Check(Size(printer, "AlertStatus") <=
            static_cast<std::size_t>(
                std::max(Count(answer, "printer-alert"), Count(answer, "printer-state-reasons"))),
        "alerts counted");
  Check(Size(printer, "DFAProfiles") <=
            static_cast<std::size_t>(std::max(Count(answer, "dfa-profiles-supported"),
                                              Count(answer, "finishing-template-supported"))),
        "profiles counted");
  for (const auto& tray : printer["InputTrays"]) CheckLevel(tray, "tray-level");
  for (const auto& alert : printer["AlertStatus"])
    Check(alert.count("alert-time-stamp") == 1, "every alert has a time stamp");
  CheckBuffer(printer);

  host::bidi::Groups jobs = host::bidi::MapJobs(answer);
  std::size_t jobGroups = 0;
  ipp_tag_t previous = IPP_TAG_ZERO;
  for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
    const bool job = ippGetName(a) && ippGetGroupTag(a) == IPP_TAG_JOB;
    if (job && previous != IPP_TAG_JOB) ++jobGroups;
    previous = job ? IPP_TAG_JOB : IPP_TAG_ZERO;
  }
  Check(Size(jobs, "JobData") <= jobGroups, "jobs counted");
  CheckBuffer(jobs);

  ippDelete(answer);
  return 0;
}
