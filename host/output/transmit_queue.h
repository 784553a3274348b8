// Delivering a finished job: to a file (replaced atomically, or under a numbered name that is
// never taken twice), to a FIFO or device, to standard output, or to a printer's raw TCP port.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
// How long a printer may take no data before the job fails.
constexpr int kDefaultIdleTimeoutSeconds = 60;

// Numbered names go up to NAME-999999.EXT; a name stem must leave this much room for the number.
constexpr int kLastJobNumber = 999999;
constexpr std::size_t kJobNumberRoom = 7;  // "-999999"

struct TransmitOptions {
  // The file path is a default job name that never replaces anything: when NAME.EXT is taken,
  // the job goes to NAME-2.EXT, NAME-3.EXT, ..., the name being claimed by the job's creation.
  bool numbered = false;
  // A printer that takes no data for this long fails the job.
  int idleTimeoutSeconds = kDefaultIdleTimeoutSeconds;
};

// Writes the job to an open descriptor; `name` is the destination as the user gave it, for
// error texts.
using JobWriterFunction = std::function<bool(int fd, const std::string& name, std::string& error)>;

// Opens the destination, has `write` write the job and completes the delivery; `delivered` is
// where the job went (for a numbered file, the name it claimed). A regular file target (or a
// missing one) is written under a temporary name in its folder and renamed over the target, so
// a failure leaves the previous file as it was and no partial job behind; a symbolic link is
// followed and its final target replaced. FIFOs and devices are written directly; a directory
// is refused.
bool Transmit(const std::string& destination, const TransmitOptions& options,
              const JobWriterFunction& write, std::string& delivered, std::string& error);

// The longest file name `folder` takes (255 when the file system cannot be asked).
std::size_t MaxFileNameLength(const std::string& folder);

// `text` cut to at most `maxBytes` bytes, never inside a UTF-8 character.
std::string CutAtCharacterBoundary(std::string_view text, std::size_t maxBytes);

}  // namespace host::output
