// The maintenance assistant's link: fetched on a worker thread (redirects followed, with a
// time-out), its result handed to the plug-in's callback on the host thread by
// RunPendingCallbacks. One fetch at a time; a new fetch or a cancel drops the previous result.
#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/api/bidi.h"
#include "host/bidi/ipp_transport.h"
#include "host/host.h"

namespace host::bidi {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMostRedirects = 5;
constexpr double kWaitSliceSeconds = 0.1;

struct FetchResult {
  bool success = false;
  std::string url;
};

class LinkFetcher {
 public:
  ~LinkFetcher() { Stop(); }

  void Start(const std::string& link, MaintenanceAssistantCallbackFunction callback) {
    Stop();
    std::lock_guard lock(mutex_);
    callback_ = callback;
    finished_ = false;
    cancelled_ = false;
    result_ = {};
    if (!IsWebUrl(link)) {
      // Nothing to fetch: the failure is handed over with the next pending callbacks.
      finished_ = true;
      return;
    }
    try {
      worker_ = std::thread([this, link] {
        FetchResult result = Fetch(link);
        std::lock_guard done(mutex_);
        result_ = result;
        finished_ = true;
      });
    } catch (const std::system_error&) {
      // No thread to fetch on: the fetch fails like an unreachable link.
      finished_ = true;
    }
  }

  // The callback never runs after this.
  void Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    callback_ = nullptr;
  }

  void RunFinished() {
    MaintenanceAssistantCallbackFunction callback = nullptr;
    FetchResult result;
    {
      std::lock_guard lock(mutex_);
      if (!finished_ || !callback_) return;
      callback = callback_;
      callback_ = nullptr;
      result = result_;
    }
    if (worker_.joinable()) worker_.join();
    AttributeMap map;
    map["Success"] = result.success ? "True" : "False";
    map["MaintenanceAssistantURL"] = result.url;
    if (!result.success) LogMessage(3, "BiDi", "The maintenance assistant's link did not answer");
    callback(map);
  }

 private:
  void Stop() {
    Cancel();
    if (worker_.joinable()) worker_.join();
  }

  static bool IsWebUrl(const std::string& url) {
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, url.c_str(), scheme, sizeof scheme, user, sizeof user,
                        host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
      return false;
    return (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && *host;
  }

  struct Waiting {
    Clock::time_point deadline;
    const std::atomic<bool>* cancelled;
  };
  static int KeepWaiting(http_t*, void* data) {
    auto* waiting = static_cast<Waiting*>(data);
    return !*waiting->cancelled && Clock::now() < waiting->deadline ? 1 : 0;
  }

  // GET with redirects followed; success is a final 200, and the URL is where it was found.
  FetchResult Fetch(std::string url) {
    const DeviceTimeouts timeouts = CurrentDeviceTimeouts();
    Waiting waiting{Clock::now() + std::chrono::milliseconds(timeouts.totalMilliseconds),
                    &cancelled_};
    for (int hop = 0; hop <= kMostRedirects && !cancelled_; ++hop) {
      char scheme[32], user[256], host[256], resource[1024];
      int port = 0;
      if (!IsWebUrl(url) || httpSeparateURI(HTTP_URI_CODING_ALL, url.c_str(), scheme, sizeof scheme,
                                            user, sizeof user, host, sizeof host, &port, resource,
                                            sizeof resource) < HTTP_URI_STATUS_OK)
        return {};
      http_t* http = httpConnect2(host, port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                  timeouts.connectMilliseconds, nullptr);
      if (!http) return {};
      httpSetTimeout(http, kWaitSliceSeconds, KeepWaiting, &waiting);
      http_status_t status = HTTP_STATUS_ERROR;
      if (std::strcmp(scheme, "https") != 0 || httpEncryption(http, HTTP_ENCRYPTION_ALWAYS) == 0) {
        httpClearFields(http);
        if (httpGet(http, resource) == 0) {
          while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
          }
        }
      }
      std::string location = httpGetField(http, HTTP_FIELD_LOCATION);
      httpFlush(http);
      httpClose(http);
      if (status == HTTP_STATUS_OK) return {true, url};
      if (status < HTTP_STATUS_MULTIPLE_CHOICES || status >= HTTP_STATUS_BAD_REQUEST ||
          location.empty())
        return {};
      // A relative location stays on the same server.
      if (location.find("://") == std::string::npos) {
        std::string origin = url.substr(0, url.find('/', url.find("://") + 3));
        location = location[0] == '/' ? origin + location : origin + "/" + location;
      }
      url = location;
    }
    return {};
  }

  std::mutex mutex_;
  std::thread worker_;
  MaintenanceAssistantCallbackFunction callback_ = nullptr;
  bool finished_ = false;
  std::atomic<bool> cancelled_{false};
  FetchResult result_;
};

LinkFetcher& Fetcher() {
  static LinkFetcher fetcher;
  return fetcher;
}

}  // namespace
}  // namespace host::bidi

void MaintenanceAssistantURLFetchAsync(const std::string& link,
                                       MaintenanceAssistantCallbackFunction callback) {
  host::bidi::Fetcher().Start(link, callback);
}

void MaintenanceAssistantURLCancel() { host::bidi::Fetcher().Cancel(); }

namespace host {

void RunPendingMaintenanceCallback() { bidi::Fetcher().RunFinished(); }

}  // namespace host
