// The device's transport: libcups' HTTP connection with a deadline over every wait.
#include "host/bidi/ipp_transport.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/host.h"

namespace host::bidi {
namespace {

using Clock = std::chrono::steady_clock;

struct HttpDeleter {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpPointer = std::unique_ptr<http_t, HttpDeleter>;

// Waits are cut into slices so that the deadline, not libcups' own wait, ends a silent exchange.
constexpr double kWaitSliceSeconds = 0.2;

std::atomic<int> g_chosenTotalMilliseconds{0};

int KeepWaiting(http_t*, void* data) {
  return Clock::now() < *static_cast<Clock::time_point*>(data) ? 1 : 0;
}

// A device that asks for a password gets none: a query never prompts.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Ends the exchange at the deadline by shutting its socket down, wherever libcups waits: its
// TLS handshake loop does not honour the connection's time-out callback.
class Watchdog {
 public:
  Watchdog(http_t* http, Clock::time_point deadline)
      : thread_([this, http, deadline] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_until(lock, deadline, [this] { return finished_; })) {
            int fd = httpGetFd(http);
            if (fd >= 0) shutdown(fd, SHUT_RDWR);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

int Remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

DeviceTimeouts CurrentDeviceTimeouts() {
  DeviceTimeouts timeouts{kDefaultConnectMilliseconds, kDefaultTotalMilliseconds};
  if (int chosen = g_chosenTotalMilliseconds.load(); chosen > 0) {
    timeouts.totalMilliseconds = chosen;
  } else if (const char* text = std::getenv("TESSALY_DEVICE_TIMEOUT")) {
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    if (end != text && *end == '\0' && seconds > 0 && seconds <= 3600)
      timeouts.totalMilliseconds = static_cast<int>(std::lround(seconds * 1000));
  }
  timeouts.connectMilliseconds = std::min(timeouts.connectMilliseconds, timeouts.totalMilliseconds);
  return timeouts;
}

IppPointer ExchangeRequest(const DeviceQuery& query, IppPointer request,
                           const DeviceTimeouts& timeouts, std::string& error) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeouts.totalMilliseconds);
  cupsSetPasswordCB2(NoPassword, nullptr);

  // The plain connection first, so that the TLS handshake already runs under the deadline.
  HttpPointer http(
      httpConnect2(query.host.c_str(), query.port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                   1, std::min(timeouts.connectMilliseconds, Remaining(deadline)), nullptr));
  if (!http) {
    // libcups closes what it opened before it returns, which leaves errno at EBADF.
    const int reason = errno;
    error = "cannot connect to " + query.Endpoint() + ": " +
            (reason != 0 && reason != EBADF ? std::strerror(reason)
                                            : "no device accepts connections there");
    return nullptr;
  }
  httpSetTimeout(http.get(), kWaitSliceSeconds, KeepWaiting, &deadline);
  Watchdog watchdog(http.get(), deadline);
  // Whatever step the deadline cut short, the time-out is the reason.
  auto timedOut = [&] {
    if (Clock::now() < deadline) return false;
    error = "no answer from " + query.Endpoint() + " within " +
            std::to_string(timeouts.totalMilliseconds) + " ms";
    return true;
  };
  if (query.secure && httpEncryption(http.get(), HTTP_ENCRYPTION_ALWAYS) != 0) {
    if (!timedOut())
      error = "no TLS connection to " + query.Endpoint() + ": " + cupsLastErrorString();
    return nullptr;
  }

  IppPointer answer(cupsDoRequest(http.get(), request.release(), query.resource.c_str()));
  if (!answer) {
    if (!timedOut())
      error = "no IPP answer from " + query.Endpoint() + ": " + cupsLastErrorString();
    return nullptr;
  }
  return answer;
}

}  // namespace host::bidi

namespace host {

void SetDeviceTimeout(double seconds) {
  bidi::g_chosenTotalMilliseconds =
      seconds > 0 ? static_cast<int>(std::lround(std::min(seconds, 3600.0) * 1000)) : 0;
}

}  // namespace host
