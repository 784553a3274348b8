// The job type's ticket attributes and the hold-until time shared with the fax job.
#pragma once

#include <span>
#include <string>

#include "host/api/job_output.h"

namespace plugin {

// The values of "JobType".
enum JobType : int {
  kNormalJob = 0,
  kSecureJob = 1,
  kDelayedJob = 2,
  kProofJob = 3,
  kSavedJob = 4,
  kLanFaxJob = 5,
};

// Everything about one job type: its option keyword in the description, the set-up dialog
// JobTypeSetup opens, when the Print button opens that dialog instead of printing, and the
// ticket attributes it writes.
struct JobTypeRow {
  JobType type;
  const char* keyword;
  void (*setupDialog)();      // null: the type has no set-up dialog
  bool (*setupDueAtPrint)();  // null: Print never opens the set-up dialog
  void (*writeTicket)(JobTicketBuilder& builder);
};

// The row of a "JobType" value, or null for a value outside the table.
const JobTypeRow* FindJobType(int value);

// The next time the clock shows `hour`:`minute` (12-hour clock, `pm` for the afternoon), as
// "YYYY-MM-DDTHH:MM:00" followed by the local offset from UTC (e.g. "+0100"). An hour outside 1
// to 12 or a minute outside 0 to 59 is taken as the nearest value the clock can show, so the
// ticket never carries a time that does not exist.
void BuildHoldUntilTime(std::string& out, int hour, int minute, bool pm);

void WriteJobTypeAttributes(JobTicketBuilder& builder);

// A fax setting's keyword by the feature's value, with the texts of its three failures.
struct FaxKeywordSetting {
  const char* feature;
  const char* member;
  std::span<const char* const> keywords;
  const char* cannotRead;
  const char* badValue;
  const char* cannotCreate;
};

// The fax settings written as keywords of "fax-out-col", by the feature's value.
std::span<const FaxKeywordSetting> FaxKeywordSettings();

// The sender's texts in "sender-col", one feature a member.
struct SenderText {
  const char* feature;
  const char* member;
  const char* syntax;
};

std::span<const SenderText> FaxSenderTexts();

}  // namespace plugin
