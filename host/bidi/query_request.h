// The plug-in's query URL read as an IPP request: SCHEME://ADDRESS/OPERATION?NAME=VALUE&...,
// where ADDRESS is HOST[:PORT][/RESOURCE] (HOST may be an IPv6 literal in brackets; port 631
// and resource /ipp/print by default).
#pragma once

#include <cups/ipp.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host::bidi {

struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPointer = std::unique_ptr<ipp_t, IppDeleter>;

inline constexpr int kDefaultIppPort = 631;
inline constexpr char kDefaultResource[] = "/ipp/print";

struct DeviceQuery {
  bool secure = false;  // https
  std::string host;
  int port = kDefaultIppPort;
  std::string resource = kDefaultResource;
  ipp_op_t operation = IPP_OP_CUPS_INVALID;
  // The query's attributes, percent escapes decoded, in the order given.
  std::vector<std::pair<std::string, std::string>> attributes;

  // "HOST:PORT" as a log line shows it.
  std::string Endpoint() const;
  // ipp(s)://HOST:PORT/RESOURCE, the request's printer-uri.
  std::string PrinterUri() const;
};

// Reads the URL; false with `error` saying what is wrong.
bool ParseDeviceQuery(const std::string& url, DeviceQuery& query, std::string& error);
// The IPP request of the query. The requested attributes "all" also name the attributes outside
// "all" that the answer's mapping reads. False with `error` for a value the attribute cannot
// take.
IppPointer BuildRequest(const DeviceQuery& query, std::string& error);

// Percent escapes decoded ("%2F" is "/"; "+" stays "+"); false for a malformed escape.
bool PercentDecode(const std::string& text, std::string& out);

}  // namespace host::bidi
