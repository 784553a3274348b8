// `tessaly status`: one full printer query (https first, then http, as the plug-in does) and the
// active and completed job queries, printed from the data buffer's groups.
#include "cli/status.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/api/bidi.h"
#include "host/bidi/data_buffer.h"
#include "host/host.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;
using host::bidi::DataBuffer;
using host::bidi::Groups;
using host::bidi::Member;

constexpr char kFullQuery[] =
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream&requested-attributes=all";
// Up to 50 not-completed jobs with the attributes PrintJobs reads; date-time-at-creation fills its
// time column.
constexpr char kActiveJobsQuery[] =
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&which-jobs=not-completed&my-jobs=false&limit=50&requested-attributes=date-time-at-creation,"
    "job-copies,job-id,job-id-from-client,job-name,job-originating-user-name,job-state,"
    "job-state-reasons,job-uri,job-message-from-operator";
// As the active query but for completed jobs, with date-time-at-completed as the time column.
constexpr char kCompletedJobsQuery[] =
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&which-jobs=completed&my-jobs=false&limit=50&requested-attributes=date-time-at-completed,"
    "job-copies,job-id,job-id-from-client,job-name,job-originating-user-name,job-state,"
    "job-state-reasons,job-uri,job-message-from-operator";

// The sections of the report: a title, the group, and for JSON the key.
struct Section {
  const char* title;
  // Key looked up in the printer's Groups.
  const char* group;
  // Key PrintJson writes for the group's array.
  const char* key;
};
// Only PrintJson walks this table; the readable report prints the same groups with its own
// columns.
constexpr Section kSections[] = {
    {"Alerts", "AlertStatus", "alerts"},
    {"Toner", "ColorantHousing", "toner"},
    {"Trays", "InputTrays", "trays"},
    {"Finishing profiles", "DFAProfiles", "finishing_profiles"},
};

// Job-state enum values as words.
constexpr const char* kJobStates[] = {
    "pending",  "pending-held", "processing", "processing-stopped",
    "canceled", "aborted",      "completed"};
// Enum value of kJobStates[0]: 3 is pending, so the seven words cover 3 to 9 and 9 is completed.
constexpr int kFirstJobState = 3;

// A missing attribute reads as an empty string, which the printers below show as a blank column.
std::string Value(const Member& member, const char* name) {
  auto it = member.find(name);
  return it == member.end() ? std::string() : it->second;
}

// Maps 3 to 9 to words: "5" gives index 5 - 3 = 2, "processing". Empty, non-numeric, trailing text
// such as "5x" (end not at the terminator) or out of range such as "10" comes back unchanged.
std::string JobState(const std::string& value) {
  char* end = nullptr;
  long state = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end || state < kFirstJobState ||
      state >= kFirstJobState + static_cast<long>(std::size(kJobStates)))
    return value;
  return kJobStates[state - kFirstJobState];
}

// "-1" shows as unknown and other values get a percent sign, "40" giving "40%"; empty stays empty
// so no lone "%" appears.
std::string Level(const std::string& level) {
  if (level.empty()) return "";
  return level == "-1" ? "unknown" : level + "%";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // unsigned char keeps bytes from 0x80 up positive, so the < 0x20 test below does not catch them.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Every value is written as a JSON string, in the member's iteration order; out.size() > 1 means a
// pair already follows the brace, so commas go only between pairs.
std::string JsonMember(const Member& member) {
  std::string out = "{";
  for (const auto& [name, value] : member) {
    if (out.size() > 1) out += ", ";
    out += JsonString(name) + ": " + JsonString(value);
  }
  return out + "}";
}

// A missing group gives [] rather than an error; members after the first start on their own
// indented line.
std::string JsonMembers(const Groups& groups, const char* group) {
  std::string out = "[";
  auto it = groups.find(group);
  if (it != groups.end()) {
    for (const Member& member : it->second) {
      if (out.size() > 1) out += ",\n    ";
      out += JsonMember(member);
    }
  }
  return out + "]";
}

// Returns a reference, so the missing case needs an object that outlives the call: a
// function-static empty vector.
const std::vector<Member>& Members(const Groups& groups, const char* group) {
  static const std::vector<Member> none;
  auto it = groups.find(group);
  return it == groups.end() ? none : it->second;
}

// Filled by RunStatusCommand, then read by PrintJson or PrintReadable.
struct Report {
  std::string address;
  // The scheme that answered the full query; empty means none did, and nothing is printed.
  std::string scheme;
  Groups printer;
  Groups active;
  Groups completed;
  // False when the job query failed or was not started because the deadline had passed.
  bool activeAnswered = false;
  bool completedAnswered = false;
};

// printer and installed_options are the first member of their groups, or {} when the group has
// none.
void PrintJson(const Report& report) {
  const Member none;
  const std::vector<Member>& general = Members(report.printer, "GeneralInfo");
  const std::vector<Member>& options = Members(report.printer, "InstallableOptions");
  std::printf("{\n  \"address\": %s,\n  \"scheme\": %s,\n  \"printer\": %s,\n",
              JsonString(report.address).c_str(), JsonString(report.scheme).c_str(),
              JsonMember(general.empty() ? none : general.front()).c_str());
  for (const Section& section : kSections)
    std::printf("  \"%s\": %s,\n", section.key, JsonMembers(report.printer, section.group).c_str());
  std::printf("  \"installed_options\": %s,\n",
              JsonMember(options.empty() ? none : options.front()).c_str());
  // null rather than [] tells an unanswered query from an empty queue.
  std::printf("  \"active_jobs\": %s,\n",
              report.activeAnswered ? JsonMembers(report.active, "JobData").c_str() : "null");
  std::printf("  \"completed_jobs\": %s\n}\n",
              report.completedAnswered ? JsonMembers(report.completed, "JobData").c_str() : "null");
}

// timeName picks the last column: creation time for active jobs, completion time for completed
// ones.
void PrintJobs(const char* title, bool answered, const Groups& jobs, const char* timeName) {
  const std::vector<Member>& members = Members(jobs, "JobData");
  if (!answered) {
    std::printf("%s: the device did not answer\n", title);
    return;
  }
  std::printf("%s:%s\n", title, members.empty() ? " none" : "");
  for (const Member& job : members)
    std::printf("  %-6s %-24s %-12s %-18s %s\n", Value(job, "job-id").c_str(),
                Value(job, "job-name").c_str(), Value(job, "job-originating-user-name").c_str(),
                JobState(Value(job, "job-state")).c_str(), Value(job, timeName).c_str());
}

void PrintReadable(const Report& report) {
  const std::vector<Member>& general = Members(report.printer, "GeneralInfo");
  // A copy, so an empty Member can stand in when GeneralInfo is missing.
  const Member info = general.empty() ? Member{} : general.front();
  std::string model = Value(info, "printer-make-and-model");
  std::printf("%s at %s (%s): %s\n", model.empty() ? "Device" : model.c_str(),
              report.address.c_str(), report.scheme.c_str(),
              Value(info, "printer-state").empty() ? "state unknown"
                                                   : Value(info, "printer-state").c_str());

  const std::vector<Member>& alerts = Members(report.printer, "AlertStatus");
  std::printf("Alerts:%s\n", alerts.empty() ? " none" : "");
  for (const Member& alert : alerts)
    std::printf("  %-10s %s\n", Value(alert, "alert-severity-level").c_str(),
                Value(alert, "alert-text-brief").c_str());

  const std::vector<Member>& toners = Members(report.printer, "ColorantHousing");
  std::printf("Toner:%s\n", toners.empty() ? " none reported" : "");
  for (const Member& toner : toners) {
    // Empty members print no line, but the "none reported" test above still counts them.
    if (toner.empty()) continue;
    std::string name = Value(toner, "colorant-name");
    std::printf("  %-10s %-8s %s\n", Value(toner, "colorant").c_str(),
                Level(Value(toner, "colorant-level")).c_str(),
                name == Value(toner, "colorant") ? "" : name.c_str());
  }

  const std::vector<Member>& trays = Members(report.printer, "InputTrays");
  std::printf("Trays:%s\n", trays.empty() ? " none reported" : "");
  for (const Member& tray : trays)
    std::printf("  %-12s %-18s %-24s %-10s %-8s %s\n", Value(tray, "tray-name").c_str(),
                Value(tray, "media-size-name").c_str(), Value(tray, "media-type").c_str(),
                Value(tray, "media-color").c_str(), Level(Value(tray, "tray-level")).c_str(),
                Value(tray, "tray-status").c_str());

  const std::vector<Member>& options = Members(report.printer, "InstallableOptions");
  std::printf("Installed options:%s\n", options.empty() ? " none reported" : "");
  if (!options.empty()) {
    // Only the first InstallableOptions member is listed, one name and value a line.
    for (const auto& [name, value] : options.front())
      std::printf("  %-42s %s\n", name.c_str(), value.c_str());
  }

  const std::vector<Member>& profiles = Members(report.printer, "DFAProfiles");
  std::string list;
  for (const Member& profile : profiles)
    list += (list.empty() ? "" : ", ") + Value(profile, "value");
  std::printf("Finishing profiles: %s\n", list.empty() ? "none" : list.c_str());

  PrintJobs("Active jobs", report.activeAnswered, report.active, "date-time-at-creation");
  PrintJobs("Completed jobs", report.completedAnswered, report.completed, "date-time-at-completed");
}

// The reason the last query failed, from the session's log line.
std::string LastReason() {
  // Takes the session's log lines and keeps the text after " failed: " (9 characters) of the last
  // BiDi line that has it; with no such line the reason stays "no answer".
  std::string reason = "no answer";
  for (const host::LogLine& line : host::TakeLogLines()) {
    if (line.category != "BiDi") continue;
    std::size_t colon = line.text.find(" failed: ");
    if (colon != std::string::npos) reason = line.text.substr(colon + 9);
  }
  return reason;
}

}  // namespace

// Binds the options to request's fields, which hold the parsed values once the app has parsed; the
// timeout must lie between 0.1 and 3600 seconds.
void AddStatusCommand(CLI::App& app, StatusRequest& request) {
  request.command = app.add_subcommand(
      "status",
      "Ask a device for its model and state, alerts, toner levels, trays and paper, installed "
      "options and jobs, as the driver does (https first, then http; certificates are not "
      "verified).");
  request.command
      ->add_option("address", request.address,
                   "host[:port][/resource] (port 631, resource /ipp/print by default), or an "
                   "ipp:// or ipps:// URI")
      ->required();
  request.command->add_flag("--json", request.json, "Print the same as JSON");
  request.command
      ->add_option("--timeout", request.timeout, "Seconds the whole status may take (default 10)")
      ->check(CLI::Range(0.1, 3600.0));
}

int RunStatusCommand(const StatusRequest& request) {
  Report report;
  std::vector<std::string> schemes = {"https", "http"};
  std::string address = request.address;
  for (const auto& [prefix, scheme] :
       {std::pair{"ipps://", "https"}, std::pair{"ipp://", "http"}}) {
    if (address.rfind(prefix, 0) == 0) {
      address = address.substr(std::strlen(prefix));
      schemes = {scheme};
    }
  }
  while (!address.empty() && address.back() == '/') address.pop_back();
  report.address = address;

  // One deadline for all three queries; the default 10 seconds gives 10000 ms and 0.1 gives 100
  // ms.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::lround(request.timeout * 1000));
  auto remaining = [&] { return std::chrono::duration<double>(deadline - Clock::now()).count(); };
  std::unique_ptr<BiDiSession> session(CreateBiDiSession(1, 0));
  // Refuses to start once the deadline has passed and gives the device only the time left, so
  // later queries get less; into is written only on success.
  auto query = [&](const std::string& scheme, const char* path, Groups& into) {
    if (remaining() <= 0) return false;
    host::SetDeviceTimeout(remaining());
    DataBuffer buffer;
    if (!session->Query(scheme + "://" + address + path, buffer)) return false;
    into = buffer.groups();
    return true;
  };

  // The first scheme that answers the full query is kept and used for both job queries.
  for (const std::string& scheme : schemes) {
    if (query(scheme, kFullQuery, report.printer)) {
      report.scheme = scheme;
      break;
    }
  }
  // Only the full query decides success; the job queries may fail and the command still returns 0.
  if (report.scheme.empty()) {
    std::fprintf(stderr, "tessaly: cannot get the status of %s: %s\n", request.address.c_str(),
                 LastReason().c_str());
    return 1;
  }
  report.activeAnswered = query(report.scheme, kActiveJobsQuery, report.active);
  report.completedAnswered = query(report.scheme, kCompletedJobsQuery, report.completed);
  // Set back to 0 once the last query has run.
  host::SetDeviceTimeout(0);
  if (request.json)
    PrintJson(report);
  else
    PrintReadable(report);
  return 0;
}

}  // namespace cli
