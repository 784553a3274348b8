// The fault responder: one thread, one connection at a time, HTTP/1.1 with keep-alive.
#include "tests/bidi/fault_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace bidi_testing {
namespace {

// A byte source for ippReadIO over a string. offset marks how much has been handed out.
struct Memory {
  std::string bytes;
  std::size_t offset = 0;
};

// Copies at most length bytes from the offset and advances it. At the end it returns 0, which
// ippReadIO takes as end of input. For example, 10 bytes at offset 8 with length 4096 copy 2
// bytes.
ssize_t ReadMemory(void* context, ipp_uchar_t* buffer, size_t length) {
  auto* memory = static_cast<Memory*>(context);
  size_t n = std::min(length, memory->bytes.size() - memory->offset);
  std::memcpy(buffer, memory->bytes.data() + memory->offset, n);
  memory->offset += n;
  return static_cast<ssize_t>(n);
}

// Appends every byte ippWriteIO passes to the std::string given as context and reports all of them
// written, so the whole encoded message ends up in that string.
ssize_t WriteMemory(void* context, ipp_uchar_t* buffer, size_t length) {
  static_cast<std::string*>(context)->append(reinterpret_cast<char*>(buffer), length);
  return static_cast<ssize_t>(length);
}

// On an error or a zero return it stops, leaving the rest unsent. MSG_NOSIGNAL keeps a closed peer
// from raising SIGPIPE in the test process.
void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Each entry in headers must already end in CRLF. Content-Length tells a keep-alive client where
// the body ends.
std::string HttpResponse(const std::string& status, const std::string& headers,
                         const std::string& body) {
  return "HTTP/1.1 " + status + "\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

// Binds loopback with port 0 so the system picks a free port, which getsockname reads back. The
// defaults answer every request with make and model "Fault Responder". The thread starts last,
// after everything Serve reads is set.
FaultResponder::FaultResponder() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 8);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (pipe(stopPipe_) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  choose_ = [](int) { return Behaviour::Answer; };
  fill_ = [](ipp_t* answer) {
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-make-and-model", nullptr,
                 "Fault Responder");
  };
  thread_ = std::thread([this] { Serve(); });
}

FaultResponder::~FaultResponder() {
  // The stop byte is never read, so the pipe stays readable. Every poll in Serve and Handle that
  // watches it wakes, and the join waits for the thread to leave.
  if (stopPipe_[1] >= 0) (void)!write(stopPipe_[1], "x", 1);
  if (thread_.joinable()) thread_.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

// Held under the mutex because Handle calls choose_ on the serving thread.
void FaultResponder::SetBehaviour(std::function<Behaviour(int)> choose) {
  std::lock_guard lock(mutex_);
  choose_ = std::move(choose);
}

void FaultResponder::SetPrinterAttributes(std::function<void(ipp_t*)> fill) {
  std::lock_guard lock(mutex_);
  fill_ = std::move(fill);
}

// Numbers start at 1 and count IPP requests only, not GETs. An out-of-range number, like a request
// without requested-attributes, gives an empty list.
std::vector<std::string> FaultResponder::RequestedAttributes(int request) const {
  std::lock_guard lock(mutex_);
  if (request < 1 || static_cast<std::size_t>(request) > requested_.size()) return {};
  return requested_[static_cast<std::size_t>(request) - 1];
}

std::string FaultResponder::LastResource() const {
  std::lock_guard lock(mutex_);
  return lastResource_;
}

// Waits on the listener and the stop pipe together. A stop ends the thread; otherwise one accepted
// connection is served to its end before the next accept.
void FaultResponder::Serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // While mute, the accepted connection is held unread until the stop, and then the thread ends,
    // so no later connection is served.
    if (mute_) {
      pollfd stop = {stopPipe_[0], POLLIN, 0};
      poll(&stop, 1, -1);
      close(client);
      return;
    }
    Handle(client);
    close(client);
  }
}

// Serves requests on one connection until the peer closes it or the responder stops.
void FaultResponder::Handle(int client) {
  // pending holds received bytes not yet consumed. On a keep-alive connection this can include the
  // start of the next request.
  std::string pending;
  for (;;) {
    // Headers.
    std::size_t headerEnd;
    while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos) {
      pollfd fds[2] = {{client, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 || fds[1].revents) return;
      char buffer[4096];
      ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(n));
      // Bytes that are no HTTP request (a TLS handshake): refused.
      if (pending.size() >= 4 && pending.compare(0, 4, "POST") != 0 &&
          pending.compare(0, 3, "GET") != 0) {
        SendAll(client, HttpResponse("400 Bad Request", "Connection: close\r\n", ""));
        return;
      }
    }
    std::string headers = pending.substr(0, headerEnd);
    pending.erase(0, headerEnd + 4);
    std::string lower = headers;
    // The lowercase copy is used only for header lookups. "content-length:" is 15 characters long,
    // so strtoul starts just after the colon and skips the space; "Content-Length: 120" gives 120.
    // Without the header the body is empty.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t length = 0;
    if (std::size_t at = lower.find("content-length:"); at != std::string::npos)
      length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
    // A client that sent Expect: 100-continue waits for this interim reply before sending the
    // body.
    if (lower.find("expect: 100-continue") != std::string::npos)
      SendAll(client, "HTTP/1.1 100 Continue\r\n\r\n");
    while (pending.size() < length) {
      char buffer[4096];
      ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    std::string body = pending.substr(0, length);
    pending.erase(0, length);
    // The request target, between the first and second spaces, so "POST /ipp/print HTTP/1.1" gives
    // "/ipp/print".
    const std::string resource = headers.substr(
        headers.find(' ') + 1, headers.find(' ', headers.find(' ') + 1) - headers.find(' ') - 1);

    // Plain GETs: the maintenance link, with a redirect.
    if (headers.compare(0, 3, "GET") == 0) {
      if (resource == "/redirect")
        SendAll(client, HttpResponse("302 Found", "Location: /support/page\r\n", ""));
      else if (resource == "/support/page")
        SendAll(client, HttpResponse("200 OK", "Content-Type: text/html\r\n", "<p>help</p>"));
      else if (resource == "/slow") {
        pollfd stop = {stopPipe_[0], POLLIN, 0};
        poll(&stop, 1, -1);
        return;
      } else
        SendAll(client, HttpResponse("404 Not Found", "", ""));
      // The connection stays open for more requests after each GET answer.
      continue;
    }

    // Only IPP requests are numbered. The behaviour and a copy of fill are taken under the lock,
    // so fill later runs outside it.
    const int number = ++requests_;
    Behaviour behaviour;
    std::function<void(ipp_t*)> fill;
    {
      std::lock_guard lock(mutex_);
      behaviour = choose_(number);
      fill = fill_;
      lastResource_ = resource;
    }
    Memory in{body};
    ipp_t* request = ippNew();
    // The requested names are recorded for every IPP request before its behaviour is applied, so
    // even a dropped request shows what it asked for.
    ippReadIO(&in, ReadMemory, 1, nullptr, request);
    {
      std::vector<std::string> names;
      if (ipp_attribute_t* a = ippFindAttribute(request, "requested-attributes", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i) names.emplace_back(ippGetString(a, i, nullptr));
      std::lock_guard lock(mutex_);
      requested_.push_back(names);
    }

    // Silent holds the connection until the stop. Drop returns, and Serve closes the socket.
    // Garbage sends a valid HTTP reply whose body is not IPP, then keeps serving.
    switch (behaviour) {
      case Behaviour::Silent: {
        ippDelete(request);
        pollfd stop = {stopPipe_[0], POLLIN, 0};
        poll(&stop, 1, -1);
        return;
      }
      case Behaviour::Drop: ippDelete(request); return;
      case Behaviour::Garbage:
        ippDelete(request);
        SendAll(client, HttpResponse("200 OK", "Content-Type: application/ipp\r\n",
                                     "\x01garbage that is not an IPP message at all\xff\xfe"));
        continue;
      case Behaviour::Answer: break;
    }
    ipp_t* answer = ippNewResponse(request);
    ippSetStatusCode(answer, status_);
    // Success statuses run up to IPP_STATUS_OK_EVENTS_COMPLETE, so only they get the printer
    // group. An error status is answered with no printer attributes.
    if (status_ <= IPP_STATUS_OK_EVENTS_COMPLETE) fill(answer);
    std::string bytes;
    // ippWriteIO continues from the message's state, so resetting it to IDLE writes the whole
    // message in one call.
    ippSetState(answer, IPP_STATE_IDLE);
    ippWriteIO(&bytes, WriteMemory, 1, nullptr, answer);
    ippDelete(answer);
    ippDelete(request);
    SendAll(client, HttpResponse("200 OK", "Content-Type: application/ipp\r\n", bytes));
  }
}

}  // namespace bidi_testing
