// Reading the plug-in's query URL and the IPP request built from it.
#include "host/bidi/query_request.h"

#include <gtest/gtest.h>

namespace {

using host::bidi::DeviceQuery;

TEST(QueryRequestTest, AddressesAndOperationsAreRead) {
  struct Case {
    std::string url;
    bool secure;
    std::string host;
    int port;
    std::string resource;
    ipp_op_t operation;
    std::string printerUri;
  };
  // No port gives 631, and no path before the operation gives /ipp/print. https turns into an ipps
  // printer-uri. IPv6 hosts lose their brackets in host but get them back in the printer-uri.
  const Case cases[] = {
      {"https://printer.example/get-printer-attributes", true, "printer.example", 631, "/ipp/print",
       IPP_OP_GET_PRINTER_ATTRIBUTES, "ipps://printer.example:631/ipp/print"},
      {"http://10.0.0.5:8631/get-jobs?which-jobs=completed", false, "10.0.0.5", 8631, "/ipp/print",
       IPP_OP_GET_JOBS, "ipp://10.0.0.5:8631/ipp/print"},
      {"http://host:631/printers/r4420/get-jobs", false, "host", 631, "/printers/r4420",
       IPP_OP_GET_JOBS, "ipp://host:631/printers/r4420"},
      {"http://[::1]:8000/ipp/x/get-printer-attributes", false, "::1", 8000, "/ipp/x",
       IPP_OP_GET_PRINTER_ATTRIBUTES, "ipp://[::1]:8000/ipp/x"},
      {"http://[fe80::1]/get-jobs", false, "fe80::1", 631, "/ipp/print", IPP_OP_GET_JOBS,
       "ipp://[fe80::1]:631/ipp/print"},
  };
  for (const Case& c : cases) {
    DeviceQuery query;
    std::string error;
    ASSERT_TRUE(host::bidi::ParseDeviceQuery(c.url, query, error)) << c.url << ": " << error;
    EXPECT_EQ(c.secure, query.secure) << c.url;
    EXPECT_EQ(c.host, query.host) << c.url;
    EXPECT_EQ(c.port, query.port) << c.url;
    EXPECT_EQ(c.resource, query.resource) << c.url;
    EXPECT_EQ(c.operation, query.operation) << c.url;
    EXPECT_EQ(c.printerUri, query.PrinterUri()) << c.url;
  }
}

TEST(QueryRequestTest, MalformedUrlsAreRefusedWithTheReason) {
  // Each refusal has its own reason. "99999" shows the port range is checked, "host:" that an
  // empty port is refused rather than given the default, and job-password that query attributes
  // come from a fixed set.
  const std::pair<std::string, std::string> cases[] = {
      {"ipp://host/get-jobs", "the query is not an http:// or https:// URL"},
      {"host/get-jobs", "the query is not an http:// or https:// URL"},
      {"http://host", "the query names no operation"},
      {"http://host/print-job", "unknown operation \"print-job\""},
      {"http:///get-jobs", "no device address"},
      {"http://host:99999/get-jobs", "bad port \"99999\" in the device address"},
      {"http://host:/get-jobs", "bad port \"\" in the device address"},
      {"http://[::1/get-jobs", "unclosed \"[\" in the device address"},
      {"http://[::1]x/get-jobs", "bad device address \"[::1]x\""},
      {"http://host/get-jobs?which-jobs=a%2", "malformed percent escape in \"which-jobs=a%2\""},
      {"http://host/get-jobs?job-password=1", "unknown query attribute \"job-password\""},
  };
  for (const auto& [url, reason] : cases) {
    DeviceQuery query;
    std::string error;
    EXPECT_FALSE(host::bidi::ParseDeviceQuery(url, query, error)) << url;
    EXPECT_EQ(reason, error) << url;
  }
}

TEST(QueryRequestTest, TheRequestCarriesTheQueryAttributesWithTheirSyntax) {
  DeviceQuery query;
  std::string error;
  ASSERT_TRUE(host::bidi::ParseDeviceQuery(
      "https://h:1/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
      "&which-jobs=not-completed&my-jobs=false&limit=50&document-format=application%2Foctet-stream"
      "&requested-attributes=job-id,job-name",
      query, error))
      << error;
  host::bidi::IppPointer request = host::bidi::BuildRequest(query, error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(IPP_OP_GET_JOBS, ippGetOperation(request.get()));

  // Charset, language and printer-uri lead, in this order.
  ipp_attribute_t* first = ippFirstAttribute(request.get());
  EXPECT_STREQ("attributes-charset", ippGetName(first));
  EXPECT_STREQ("attributes-natural-language", ippGetName(ippNextAttribute(request.get())));
  EXPECT_STREQ("printer-uri", ippGetName(ippNextAttribute(request.get())));

  struct Expected {
    const char* name;
    ipp_tag_t tag;
    std::string text;
  };
  // The tags show each value gets its attribute's IPP syntax. The escaped document-format is
  // decoded, and requested-attributes keeps both names, which ippAttributeString joins with a
  // comma.
  const Expected expected[] = {
      {"attributes-natural-language", IPP_TAG_LANGUAGE, "en-us"},
      {"printer-uri", IPP_TAG_URI, "ipps://h:1/ipp/print"},
      {"which-jobs", IPP_TAG_KEYWORD, "not-completed"},
      {"my-jobs", IPP_TAG_BOOLEAN, "false"},
      {"limit", IPP_TAG_INTEGER, "50"},
      {"document-format", IPP_TAG_MIMETYPE, "application/octet-stream"},
      {"requested-attributes", IPP_TAG_KEYWORD, "job-id,job-name"},
  };
  for (const Expected& e : expected) {
    ipp_attribute_t* attribute = ippFindAttribute(request.get(), e.name, IPP_TAG_ZERO);
    ASSERT_TRUE(attribute) << e.name;
    EXPECT_EQ(e.tag, ippGetValueTag(attribute)) << e.name;
    char text[256];
    ippAttributeString(attribute, text, sizeof text);
    EXPECT_EQ(e.text, text) << e.name;
  }

  // These parse, but BuildRequest refuses them, so values are checked against their syntax only
  // when the request is built. "maybe" is no boolean, -1 is out of range for limit, and "5x" is no
  // integer.
  for (const char* bad : {"http://h/get-jobs?my-jobs=maybe", "http://h/get-jobs?limit=-1",
                          "http://h/get-jobs?limit=5x"}) {
    ASSERT_TRUE(host::bidi::ParseDeviceQuery(bad, query, error)) << bad;
    EXPECT_FALSE(host::bidi::BuildRequest(query, error)) << bad;
  }
}

}  // namespace
