// The job type's ticket attributes and the hold-until time shared with the fax job.
#pragma once

#include <string>

#include "host/api/job_output.h"

namespace plugin {

// The next time the clock shows `hour`:`minute` (12-hour clock, `pm` for the afternoon), as
// "YYYY-MM-DDTHH:MM:00" followed by the local offset from UTC (e.g. "+0100"). An hour outside 1
// to 12 or a minute outside 0 to 59 is taken as the nearest value the clock can show, so the
// ticket never carries a time that does not exist.
void BuildHoldUntilTime(std::string& out, int hour, int minute, bool pm);

void WriteJobTypeAttributes(JobTicketBuilder& builder);

}  // namespace plugin
