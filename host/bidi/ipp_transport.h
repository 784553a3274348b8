// Sending one IPP request to a device over HTTP or HTTPS with a connect and a total time-out.
#pragma once

#include <string>

#include "host/bidi/query_request.h"

namespace host::bidi {

struct DeviceTimeouts {
  int connectMilliseconds;
  int totalMilliseconds;
};

inline constexpr int kDefaultConnectMilliseconds = 5000;
inline constexpr int kDefaultTotalMilliseconds = 10000;

// The time-outs in force: the defaults, or TESSALY_DEVICE_TIMEOUT (seconds, the total; the
// connect time-out is never longer), or what SetDeviceTimeout chose last.
DeviceTimeouts CurrentDeviceTimeouts();

// Sends `request` to the query's device and reads the answer. Null with `error` set when the
// device cannot be reached, the TLS handshake fails, the time-out passes, or the answer is no
// IPP. The answer's own status is the caller's to judge. Certificates are not verified.
IppPointer ExchangeRequest(const DeviceQuery& query, IppPointer request,
                           const DeviceTimeouts& timeouts, std::string& error);

}  // namespace host::bidi
