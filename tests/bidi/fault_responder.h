// A small IPP responder on a loopback port for the device session's fault cases: it answers
// IPP requests with a canned printer, or misbehaves as told (never answers, sends garbage,
// answers an IPP error, drops the Nth request), and serves plain GETs with redirects for the
// maintenance link.
#pragma once

#include <cups/ipp.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bidi_testing {

enum class Behaviour {
  Answer,   // a well-formed IPP answer
  Silent,   // reads the request and never answers
  Garbage,  // answers HTTP 200 with bytes that are no IPP
  Drop,     // closes the connection without an answer
};

class FaultResponder {
 public:
  FaultResponder();
  ~FaultResponder();

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // What request number n (from 1) gets.
  void SetBehaviour(std::function<Behaviour(int)> choose);
  // While mute, connections are accepted and nothing is read or written on them: an HTTP
  // client waits for its answer, a TLS client for the handshake.
  void SetMute(bool mute) { mute_ = mute; }
  // The status of well-formed answers.
  void SetStatus(ipp_status_t status) { status_ = status; }
  // Fills a well-formed answer's printer group.
  void SetPrinterAttributes(std::function<void(ipp_t*)> fill);

  int requests() const { return requests_; }
  // The IPP requests received, as read.
  std::vector<std::string> RequestedAttributes(int request) const;
  std::string LastResource() const;

 private:
  void Serve();
  void Handle(int client);

  int listener_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<int> requests_{0};
  std::atomic<bool> mute_{false};
  std::atomic<ipp_status_t> status_{IPP_STATUS_OK};
  mutable std::mutex mutex_;
  std::function<Behaviour(int)> choose_;
  std::function<void(ipp_t*)> fill_;
  std::vector<std::vector<std::string>> requested_;
  std::string lastResource_;
};

}  // namespace bidi_testing
