// The device session as long as this host has none: every query fails with one log line, so a
// queue with device communication switched on works in manual mode. The libcups session that
// talks IPP to the device replaces this file.
#include "host/api/bidi.h"

namespace {

constexpr const char* kCategory = "BiDi";

class NoDataBuffer : public BiDiDataBuffer {
 public:
  bool Get(UnicodeString&, const std::string&, const std::string&) const override { return false; }
  bool GetIndexed(UnicodeString&, const std::string&, int, const std::string&) const override {
    return false;
  }
  bool ApplyGroup(const std::string&, const std::vector<std::string>&, int) override {
    return false;
  }
};

class NoSession : public BiDiSession {
 public:
  bool Query(const std::string& url, BiDiDataBuffer&) override {
    LogMessage(2, kCategory,
               "Device communication is not available in this host; not sent: " + url);
    return false;
  }
};

}  // namespace

BiDiSession* CreateBiDiSession(int, int) { return new NoSession; }
BiDiDataBuffer* CreateBiDiDataBuffer() { return new NoDataBuffer; }

void MaintenanceAssistantURLFetchAsync(const std::string&,
                                       MaintenanceAssistantCallbackFunction callback) {
  AttributeMap failed;
  failed["Success"] = "False";
  if (callback) callback(failed);
}

void MaintenanceAssistantURLCancel() {}

bool InvokeBrowser(std::string& url) {
  LogMessage(2, kCategory, "No browser can be started from this host: " + url);
  return false;
}

void PulseProgressBar(const std::string&, bool) {}
