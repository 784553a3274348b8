// The device's active and completed jobs, each list from a query of its own.
#pragma once

#include <string>

namespace plugin {

// The translated word of an IPP "job-state" value ("3" to "9"); empty for any other.
std::string JobStateText(const std::string& state);

// The job name the list shows: what follows the last "/", or the whole name.
std::string JobNameWithoutPath(const std::string& name);

// Queries the device at `address` for its jobs and refills the list; a failed query leaves it.
void LoadActiveJobList(const std::string& address);
void LoadCompletedJobList(const std::string& address);

}  // namespace plugin
