// Reading the plug-in's query URL and building the IPP request it stands for.
#include "host/bidi/query_request.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "host/bidi/answer_mapping.h"

namespace host::bidi {
namespace {

// The operations a query may name; only reading ones.
struct OperationRow {
  const char* name;
  ipp_op_t operation;
};
constexpr OperationRow kOperations[] = {
    {"get-printer-attributes", IPP_OP_GET_PRINTER_ATTRIBUTES},
    {"get-jobs", IPP_OP_GET_JOBS},
    {"get-job-attributes", IPP_OP_GET_JOB_ATTRIBUTES},
};

// The operation attributes a query may carry, with their IPP syntax. Charset and language go
// first in every request, with these defaults when the query leaves them out.
struct AttributeRow {
  const char* name;
  ipp_tag_t tag;
  bool list;  // comma-separated values
};
constexpr AttributeRow kAttributes[] = {
    {"attributes-charset", IPP_TAG_CHARSET, false},
    {"attributes-natural-language", IPP_TAG_LANGUAGE, false},
    {"requesting-user-name", IPP_TAG_NAME, false},
    {"document-format", IPP_TAG_MIMETYPE, false},
    {"requested-attributes", IPP_TAG_KEYWORD, true},
    {"which-jobs", IPP_TAG_KEYWORD, false},
    {"my-jobs", IPP_TAG_BOOLEAN, false},
    {"limit", IPP_TAG_INTEGER, false},
    {"first-index", IPP_TAG_INTEGER, false},
    {"job-id", IPP_TAG_INTEGER, false},
};
constexpr char kDefaultCharset[] = "utf-8";
constexpr char kDefaultLanguage[] = "en";

// Exact, case-sensitive match against kAttributes, or null for a name that is not listed.
// ParseDeviceQuery uses it to refuse unknown names, and BuildRequest uses it to look up the syntax
// of each name that got through.
const AttributeRow* FindAttribute(const std::string& name) {
  for (const AttributeRow& row : kAttributes) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Value of one hex digit in either case, or -1 for any other character, which PercentDecode treats
// as a malformed escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits at every comma without trimming or dropping empty pieces: "a,,b" gives "a", "", "b", and
// an empty text gives one empty value. On the last piece comma is npos, and substr clamps the
// overlong length to the end of the text.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    values.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

// HOST[:PORT][/RESOURCE]
bool ParseAddress(const std::string& address, DeviceQuery& query, std::string& error) {
  std::size_t hostEnd;
  // A bracketed host is taken up to "]" and hostEnd moves past it, so "[fe80::1]:8631/ipp" yields
  // host "fe80::1" and leaves hostEnd on the ":" before the port.
  if (!address.empty() && address[0] == '[') {
    hostEnd = address.find(']');
    if (hostEnd == std::string::npos) {
      error = "unclosed \"[\" in the device address";
      return false;
    }
    query.host = address.substr(1, hostEnd - 1);
    ++hostEnd;
  } else {
    // Without brackets the host stops at the first ":" or "/". In "printer/a:b" the "/" comes
    // first, so a colon inside the resource is not read as a port. With neither character, hostEnd
    // is npos and the host is the whole address.
    hostEnd = std::min(address.find(':'), address.find('/'));
    query.host = address.substr(0, hostEnd);
  }
  if (query.host.empty()) {
    error = "no device address";
    return false;
  }
  std::size_t resourceStart = address.find('/', hostEnd);
  // A port runs from after ":" to the resource's "/", or to the end when there is none. For
  // "[fe80::1]:8631/ipp", hostEnd 9 and resourceStart 14 give the four characters "8631".
  if (hostEnd < address.size() && address[hostEnd] == ':') {
    std::string port = address.substr(hostEnd + 1, resourceStart - hostEnd - 1);
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(port.c_str(), &end, 10);
    // The whole text must be a decimal number from 1 to 65535. An empty text, trailing characters
    // or a strtol overflow (errno) each fail.
    if (port.empty() || *end || errno || value < 1 || value > 65535) {
      error = "bad port \"" + port + "\" in the device address";
      return false;
    }
    query.port = static_cast<int>(value);
  } else if (hostEnd < address.size() && address[hostEnd] != '/') {
    error = "bad device address \"" + address + "\"";
    return false;
  }
  // Without a "/" the default resource from DeviceQuery stays.
  if (resourceStart != std::string::npos) query.resource = address.substr(resourceStart);
  return true;
}

}  // namespace

std::string DeviceQuery::Endpoint() const {
  // A ":" in the host marks an IPv6 literal, which needs brackets to keep it apart from the port:
  // host "fe80::1" with port 631 gives "[fe80::1]:631".
  const bool literal = host.find(':') != std::string::npos;
  return (literal ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string DeviceQuery::PrinterUri() const {
  char uri[1024];
  // secure picks ipps over ipp. Any status below HTTP_URI_STATUS_OK, such as a URI that does not
  // fit in 1024 bytes, yields an empty string.
  if (httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, secure ? "ipps" : "ipp", nullptr,
                      host.c_str(), port, resource.c_str()) < HTTP_URI_STATUS_OK)
    return {};
  return uri;
}

bool PercentDecode(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist and be hex, so "%2" at the end or "%zz" fails, while "a%2Fb" gives
    // "a/b". The i += 2 together with the loop's ++i steps over all three characters.
    int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

bool ParseDeviceQuery(const std::string& url, DeviceQuery& query, std::string& error) {
  // Reset first, so the defaults come back and nothing from an earlier query survives, even when
  // parsing fails.
  query = DeviceQuery{};
  std::size_t schemeEnd = url.find("://");
  std::string scheme = url.substr(0, schemeEnd);
  if (schemeEnd == std::string::npos || (scheme != "http" && scheme != "https")) {
    error = "the query is not an http:// or https:// URL";
    return false;
  }
  // Only the scheme's security carries over: http becomes ipp and https becomes ipps in
  // PrinterUri.
  query.secure = scheme == "https";
  const std::string rest = url.substr(schemeEnd + 3);
  const std::size_t question = rest.find('?');
  const std::string path = rest.substr(0, question);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    error = "the query names no operation";
    return false;
  }
  const std::string operation = path.substr(slash + 1);
  auto row = std::find_if(std::begin(kOperations), std::end(kOperations),
                          [&](const OperationRow& r) { return operation == r.name; });
  if (row == std::end(kOperations)) {
    error = "unknown operation \"" + operation + "\"";
    return false;
  }
  query.operation = row->operation;
  if (!ParseAddress(path.substr(0, slash), query, error)) return false;

  if (question == std::string::npos) return true;
  const std::string text = rest.substr(question + 1);
  std::size_t start = 0;
  // Items are split at "&". end is clamped to the text's size, so the last item ends there and
  // start then passes the end. Empty items from "&&" or a trailing "&" are skipped.
  while (start <= text.size()) {
    std::size_t end = std::min(text.find('&', start), text.size());
    std::string item = text.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    // Name and value are decoded separately, so an escaped "=" or "&" can appear in a value. An
    // item without "=" gets an empty value.
    std::size_t equals = item.find('=');
    std::string name, value;
    if (!PercentDecode(item.substr(0, equals), name) ||
        !PercentDecode(equals == std::string::npos ? "" : item.substr(equals + 1), value)) {
      error = "malformed percent escape in \"" + item + "\"";
      return false;
    }
    if (!FindAttribute(name)) {
      error = "unknown query attribute \"" + name + "\"";
      return false;
    }
    // Duplicates are kept in order. BuildRequest reads the first one for charset, language and
    // user name, and adds each of the others as its own attribute.
    query.attributes.emplace_back(name, value);
  }
  return true;
}

IppPointer BuildRequest(const DeviceQuery& query, std::string& error) {
  IppPointer request(ippNew());
  // One counter for the process, so request ids run 1, 2, 3 across calls.
  static int requestId = 0;
  ippSetOperation(request.get(), query.operation);
  ippSetRequestId(request.get(), ++requestId);

  auto given = [&](const char* name, const char* fallback) {
    for (const auto& [key, value] : query.attributes) {
      if (key == name) return value;
    }
    return std::string(fallback);
  };
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr,
               given("attributes-charset", kDefaultCharset).c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language",
               nullptr, given("attributes-natural-language", kDefaultLanguage).c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               query.PrinterUri().c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               given("requesting-user-name", cupsUser()).c_str());

  // Relies on every name being in kAttributes, which ParseDeviceQuery checks. The three attributes
  // already added above are skipped so that each appears once.
  for (const auto& [name, value] : query.attributes) {
    const AttributeRow* row = FindAttribute(name);
    if (row->tag == IPP_TAG_CHARSET || row->tag == IPP_TAG_LANGUAGE ||
        name == "requesting-user-name")
      continue;
    if (row->list) {
      std::vector<std::string> values = SplitList(value);
      // When "all" is listed, each extension name not already in the list is appended once, after
      // the query's own values.
      if (name == "requested-attributes" &&
          std::find(values.begin(), values.end(), "all") != values.end()) {
        for (const std::string& extra : NamedExtensionAttributes()) {
          if (std::find(values.begin(), values.end(), extra) == values.end())
            values.push_back(extra);
        }
      }
      // The pointers point into values, which stays alive through the ippAddStrings call.
      std::vector<const char*> pointers;
      for (const std::string& v : values) pointers.push_back(v.c_str());
      ippAddStrings(request.get(), IPP_TAG_OPERATION, row->tag, name.c_str(),
                    static_cast<int>(pointers.size()), nullptr, pointers.data());
    } else if (row->tag == IPP_TAG_BOOLEAN) {
      // Only the exact lowercase words pass. On failure the nullptr return lets IppPointer free
      // the partly built request.
      if (value != "true" && value != "false") {
        error = name + " is true or false, not \"" + value + "\"";
        return nullptr;
      }
      ippAddBoolean(request.get(), IPP_TAG_OPERATION, name.c_str(), value == "true");
    } else if (row->tag == IPP_TAG_INTEGER) {
      char* end = nullptr;
      errno = 0;
      long number = std::strtol(value.c_str(), &end, 10);
      // The whole text must be a decimal from 0 to 0x7fffffff, the range of a signed 32-bit
      // integer: "10" passes, while "-1", "1x" and "" fail.
      if (value.empty() || *end || errno || number < 0 || number > 0x7fffffff) {
        error = name + " is a number, not \"" + value + "\"";
        return nullptr;
      }
      ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, name.c_str(),
                    static_cast<int>(number));
    } else {
      // The remaining single values keep their table syntax, e.g. document-format as a MIME type
      // and which-jobs as a keyword.
      ippAddString(request.get(), IPP_TAG_OPERATION, row->tag, name.c_str(), nullptr,
                   value.c_str());
    }
  }
  return request;
}

}  // namespace host::bidi
