// The job lists of the status window: up to 50 jobs of all users, not completed or completed,
// each from its own get-jobs query through the refresh's session and scheme.
#include "device/job_lists.h"

#include <string_view>

#include "core/plugin_state.h"
#include "device/device_refresh.h"
#include "device/device_state.h"
#include "host/api/bidi.h"

namespace plugin {
namespace {

// Pairs a "job-state" value, compared as text, with the key handed to Translate.
struct JobStateRow {
  std::string_view state;
  const char* word;  // translation key
};
// JobStateText scans these rows in order and stops at the first equal state. For example, "5"
// gives the translation of "Processing", while "10" or "" match no row and give an empty string.
constexpr JobStateRow kJobStates[] = {
    {"3", "Pending"},   {"4", "Pending-Held"}, {"5", "Processing"}, {"6", "Processing-Stopped"},
    {"7", "Cancelled"}, {"8", "Aborted"},      {"9", "Completed"},
};

// Everything about one list: its query, its group and fields, the time it shows, its buffer.
struct JobListRow {
  const char* query;
  const char* group;
  const char* nameField;
  const char* ownerField;
  const char* statusField;
  const char* copiesField;
  const char* timeField;
  const char* timeAttribute;
  // Pointer to the DeviceState member that keeps this list's buffer between refreshes, so the
  // active and completed lists never share one.
  BiDiDataBuffer* DeviceState::*buffer;
};

// The two rows differ in "which-jobs" and in the time each requests: creation here, completion
// below. The timeAttribute field names that same requested attribute, which the time column reads.
constexpr JobListRow kActiveJobs = {
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&which-jobs=not-completed&my-jobs=false&limit=50&requested-attributes="
    "date-time-at-creation,job-copies,job-id,job-id-from-client,job-name,"
    "job-originating-user-name,job-state,job-state-reasons,job-uri,job-message-from-operator",
    "BiDiActiveJobDataGroup",
    "BiDiActiveJobName",
    "BiDiActiveJobOwner",
    "BiDiActiveJobStatus",
    "BiDiActiveJobCopies",
    "BiDiActiveJobSubmissionTime",
    "date-time-at-creation",
    &DeviceState::activeJobs,
};

constexpr JobListRow kCompletedJobs = {
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&which-jobs=completed&my-jobs=false&limit=50&requested-attributes="
    "date-time-at-completed,job-copies,job-id,job-id-from-client,job-name,"
    "job-originating-user-name,job-state,job-state-reasons,job-uri,job-message-from-operator",
    "BiDiCompletedJobDataGroup",
    "BiDiCompletedJobName",
    "BiDiCompletedJobOwner",
    "BiDiCompletedJobStatus",
    "BiDiCompletedJobCopies",
    "BiDiCompletedJobCompletionTime",
    "date-time-at-completed",
    &DeviceState::completedJobs,
};

// Reads one attribute of job `index` from the "JobData" section; the lookup's result is not
// checked.
std::string JobValue(const BiDiDataBuffer& buffer, int index, const char* attribute) {
  UnicodeString value;
  buffer.GetIndexed(value, "JobData", index, attribute);
  return value.str();
}

// The order of steps matters. Without a session nothing happens. The buffer is created on first
// use, and the query URL is scheme + address + row.query. A failed query returns before the group
// is touched, so the records shown keep their old contents.
void LoadJobList(const JobListRow& row, const std::string& address) {
  DeviceState& device = Device();
  if (!device.session) return;
  // A reference to the pointer inside DeviceState, so the buffer created on the next line is
  // stored back for later refreshes.
  BiDiDataBuffer*& buffer = device.*row.buffer;
  if (!buffer) buffer = CreateBiDiDataBuffer();
  if (!buffer || !device.session->Query(QueryScheme() + address + row.query, *buffer)) return;

  DynamicFeatureGroup* group = FetchDynamicFeatureGroup(row.group);
  if (!group) return;
  group->RemoveAllRecords();
  UnicodeString id;
  // Walks k = 0, 1, 2, … while job k has a "job-id", so the first index without one ends the list.
  // The result of AddRecord is ignored.
  for (int k = 0; buffer->GetIndexed(id, "JobData", k, "job-id"); ++k) {
    AttributeMap record;
    // For example, "docs/report.pdf" is shown as "report.pdf".
    record[row.nameField] = JobNameWithoutPath(JobValue(*buffer, k, "job-name"));
    record[row.ownerField] = JobValue(*buffer, k, "job-originating-user-name");
    record[row.statusField] = JobStateText(JobValue(*buffer, k, "job-state"));
    record[row.copiesField] = JobValue(*buffer, k, "job-copies");
    record[row.timeField] = JobValue(*buffer, k, row.timeAttribute);
    group->AddRecord(record);
  }
}

}  // namespace

std::string JobStateText(const std::string& state) {
  for (const JobStateRow& row : kJobStates) {
    if (row.state == state) return Translate(row.word).str();
  }
  return "";
}

// rfind takes the last "/". For example, "a/b/c.txt" gives "c.txt", "name" stays "name", and
// "dir/" gives "".
std::string JobNameWithoutPath(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Both entry points share LoadJobList and differ only in the row they pass.
void LoadActiveJobList(const std::string& address) { LoadJobList(kActiveJobs, address); }
void LoadCompletedJobList(const std::string& address) { LoadJobList(kCompletedJobs, address); }

}  // namespace plugin
