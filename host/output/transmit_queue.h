// Delivering a finished job: to a file (replaced atomically), to standard output, or to a
// printer's raw TCP port.
#pragma once

#include <functional>
#include <string>

namespace host::output {

struct Destination {
  enum class Kind { kFile, kStandardOutput, kSocket };
  Kind kind = Kind::kFile;
  std::string path;  // kFile
  std::string host;  // kSocket
  std::string port;  // kSocket, "9100" when the text names none
};

// "-" is standard output, "socket://host[:port]" (host may be a bracketed IPv6 address) a TCP
// connection, anything else a file path.
bool ParseDestination(const std::string& text, Destination& destination, std::string& error);

// How long a connection to a printer may take to open.
constexpr int kConnectTimeoutSeconds = 5;

// Writes the job to an open descriptor; `name` is the destination as the user gave it, for
// error texts.
using JobWriterFunction = std::function<bool(int fd, const std::string& name, std::string& error)>;

// Opens the destination, has `write` write the job and completes the delivery. A file target
// is written under a temporary name in its folder, synced and renamed over the target, so a
// failure leaves the previous file as it was and no partial job behind.
bool Transmit(const std::string& destination, const JobWriterFunction& write, std::string& error);

}  // namespace host::output
