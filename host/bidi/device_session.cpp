// The host's device session: the plug-in's query URL sent as an IPP request, the answer mapped
// into the data buffer.
#include <cups/cups.h>

#include <exception>
#include <mutex>
#include <set>

#include "host/api/bidi.h"
#include "host/bidi/answer_mapping.h"
#include "host/bidi/data_buffer.h"
#include "host/bidi/ipp_transport.h"
#include "host/bidi/query_request.h"

namespace host::bidi {
namespace {

// Parses the plug-in's query URL into a DeviceQuery, builds the IPP request, exchanges it under
// the current time-outs and replaces the data buffer's groups with the mapped answer. Query clears
// the buffer before running and again on any failure, so a failed query never leaves an earlier
// answer readable. Exceptions thrown along the way become the logged error. NoteSecureResult keeps
// process-wide notes under one mutex.
constexpr char kCategory[] = "BiDi";
// CreateBiDiSession makes a session only for this kind.
constexpr int kIppSession = 1;

// Lines logged once a process: the first unverified certificate and the first device that
// answered over http after failing over https.
struct OnceNotes {
  std::mutex mutex;
  bool certificateNoted = false;
  bool fallBackNoted = false;
  std::set<std::string> failedSecure;  // endpoints whose last https query failed
};

OnceNotes& Notes() {
  static OnceNotes notes;
  return notes;
}

// A failed https query records its endpoint and a successful one removes it. A later plain-http
// success to a recorded endpoint then logs the fallback, but only for the first such endpoint in
// the process.
void NoteSecureResult(const DeviceQuery& query, bool succeeded) {
  OnceNotes& notes = Notes();
  std::lock_guard lock(notes.mutex);
  if (!query.secure) {
    if (succeeded && notes.failedSecure.count(query.Endpoint()) && !notes.fallBackNoted) {
      notes.fallBackNoted = true;
      LogMessage(2, kCategory,
                 query.Endpoint() +
                     " answered over plain http after https failed; device "
                     "queries to it are not encrypted");
    }
    return;
  }
  if (!succeeded) {
    notes.failedSecure.insert(query.Endpoint());
    return;
  }
  notes.failedSecure.erase(query.Endpoint());
  if (!notes.certificateNoted) {
    notes.certificateNoted = true;
    LogMessage(2, kCategory, query.Endpoint() + ": the device's TLS certificate is not verified");
  }
}

class IppSession : public BiDiSession {
 public:
  bool Query(const std::string& url, BiDiDataBuffer& buffer) override {
    // Query accepts only the host's own buffer, because it needs Clear and Replace.
    auto* data = dynamic_cast<DataBuffer*>(&buffer);
    if (!data) {
      LogMessage(2, kCategory, "Device query " + url + " failed: the buffer is not the host's");
      return false;
    }
    data->Clear();
    DeviceQuery query;
    std::string error;
    bool done = false;
    try {
      done = Run(url, query, *data, error);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
    if (!done) {
      data->Clear();
      LogMessage(2, kCategory, "Device query " + url + " failed: " + error);
      return false;
    }
    return true;
  }

 private:
  static bool Run(const std::string& url, DeviceQuery& query, DataBuffer& data,
                  std::string& error) {
    if (!ParseDeviceQuery(url, query, error)) return false;
    IppPointer request = BuildRequest(query, error);
    if (!request) return false;
    IppPointer answer = ExchangeRequest(query, std::move(request), CurrentDeviceTimeouts(), error);
    NoteSecureResult(query, answer != nullptr);
    if (!answer) return false;
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // IPP success codes run from IPP_STATUS_OK up to this one, so
    // IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED still counts as an answer.
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
      error = std::string("the device answered ") + ippErrorString(status);
      return false;
    }
    // Any operation other than Get-Printer-Attributes is mapped as a Get-Jobs answer.
    data.Replace(query.operation == IPP_OP_GET_PRINTER_ATTRIBUTES
                     ? MapPrinterAttributes(answer.get())
                     : MapJobs(answer.get()));
    return true;
  }
};

}  // namespace
}  // namespace host::bidi

BiDiSession* CreateBiDiSession(int kind, int) {
  if (kind != host::bidi::kIppSession) {
    LogMessage(2, host::bidi::kCategory,
               "CreateBiDiSession: no session of kind " + std::to_string(kind));
    return nullptr;
  }
  return new host::bidi::IppSession();
}

// Returns the only buffer type that IppSession::Query accepts.
BiDiDataBuffer* CreateBiDiDataBuffer() { return new host::bidi::DataBuffer(); }
