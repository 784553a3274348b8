// Host device communication: a session that sends the plug-in's queries to the printer and a
// data buffer that holds the answer in named groups, plus the maintenance assistant's link
// fetch and the browser.
//
// A query is written as a URL: SCHEME://ADDRESS/OPERATION?NAME=VALUE&..., where OPERATION is an
// IPP operation in lower case with hyphens ("get-printer-attributes", "get-jobs") and the query
// holds its operation attributes (comma-separated values for a list; "%2F" and the other
// percent escapes decoded). The session sends it as a real IPP request to ipp(s)://ADDRESS and
// maps the answer into the buffer's groups:
//   "GeneralInfo"        one member: printer-make-and-model, sys-obj-id, web-link-support, ...
//   "InstallableOptions" one member: the installed options, by device attribute name
//   "DFAProfiles"        one member a finishing profile: value
//   "InputTrays"         one member a tray: tray-name, media-size-name, media-type,
//                        media-color, tray-status, tray-level
//   "ColorantHousing"    one member a toner: colorant, colorant-type, colorant-level
//   "AlertStatus"        one member an alert: alert-time-stamp, alert-severity-level,
//                        alert-text-brief
//   "JobData"            one member a job: job-id, job-name, job-originating-user-name,
//                        job-state (the enum as decimal text), job-copies,
//                        date-time-at-creation, date-time-at-completed
// Every value is text. A level the device does not know is "-1".
#pragma once

#include <string>
#include <vector>

#include "host/api/features.h"

class HOST_API BiDiDataBuffer {
 public:
  virtual ~BiDiDataBuffer() = default;
  // The attribute of the group's first member; false when it is not there.
  virtual bool Get(UnicodeString& out, const std::string& group,
                   const std::string& attribute) const = 0;
  // The attribute of member `index` (from 0); false when the member or attribute is not there.
  virtual bool GetIndexed(UnicodeString& out, const std::string& group, int index,
                          const std::string& attribute) const = 0;
  // Sets the named features from the group (the installed options). A feature names the
  // attribute it takes in its "InstOptAttributeName" property, and the option whose
  // "OTIFCommand" is the device's keyword becomes its value; a keyword no option has, or a
  // missing attribute, leaves the feature as it was. `flag` 1 marks the values as the device's.
  // False when the group is not there.
  virtual bool ApplyGroup(const std::string& group, const std::vector<std::string>& features,
                          int flag) = 0;
};

class HOST_API BiDiSession {
 public:
  virtual ~BiDiSession() = default;
  // Sends the query and replaces the buffer's content with the answer. False, with the buffer
  // left empty and the reason logged, when the device cannot be reached, does not answer within
  // the time-outs, or answers with an error.
  virtual bool Query(const std::string& url, BiDiDataBuffer& buffer) = 0;
};

// A session (kind 1: IPP) and a buffer; the caller owns them.
HOST_API BiDiSession* CreateBiDiSession(int kind, int flags);
HOST_API BiDiDataBuffer* CreateBiDiDataBuffer();

// The maintenance assistant: fetches `link` in the background and later calls `callback` on the
// user-interface thread with "Success" ("True"/"False") and "MaintenanceAssistantURL".
using MaintenanceAssistantCallbackFunction = void (*)(const AttributeMap& result);
HOST_API void MaintenanceAssistantURLFetchAsync(const std::string& link,
                                                MaintenanceAssistantCallbackFunction callback);
// Cancels the fetch: its callback does not run afterwards.
HOST_API void MaintenanceAssistantURLCancel();
// Opens `url` in the user's browser without waiting for it; false when no browser could be
// started. `url` may be changed to the form it was handed over in.
HOST_API bool InvokeBrowser(std::string& url);
// Starts or stops the busy pulse of a progress feature.
HOST_API void PulseProgressBar(const std::string& feature, bool on);
