// The device session against a responder that misbehaves: every failure ends the query in time
// with an empty buffer and one logged reason; the maintenance link fetch and the browser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "host/api/bidi.h"
#include "host/host.h"
#include "tests/bidi/fault_responder.h"
#include "tests/support/plugin_fixture.h"

namespace {

using bidi_testing::Behaviour;
using bidi_testing::FaultResponder;
using Clock = std::chrono::steady_clock;

// The query most tests send: Get-Printer-Attributes for "all" with a percent-escaped
// document-format. No path comes before the operation, so the session uses its default resource,
// which the extensions test checks as /ipp/print.
constexpr char kFullQuery[] =
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream&requested-attributes=all";

// Uses the steady clock, so the timing limits in the tests do not move with changes to the wall
// clock.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The BiDi lines logged since the last call.
std::vector<std::string> BiDiLog() {
  std::vector<std::string> lines;
  // The log lines are taken, so calls that drop the result, as the tests make before a query,
  // start a fresh count. Only lines in the "BiDi" category are kept.
  for (const host::LogLine& line : host::TakeLogLines())
    if (line.category == "BiDi") lines.push_back(line.text);
  return lines;
}

struct Session {
  std::unique_ptr<BiDiSession> session{CreateBiDiSession(1, 0)};
  std::unique_ptr<BiDiDataBuffer> buffer{CreateBiDiDataBuffer()};

  bool Query(const std::string& url) { return session->Query(url, *buffer); }
  std::string Model() {
    UnicodeString model;
    return buffer->Get(model, "GeneralInfo", "printer-make-and-model") ? model.str() : "<none>";
  }
};

TEST(DeviceSessionTest, EveryFaultEndsInTimeWithAnEmptyBufferAndTheReasonLogged) {
  // The one-second device timeout lets a mute or silent responder end the query within the
  // 2.5-second limit checked below. The variable stays set for the rest of the process.
  setenv("TESSALY_DEVICE_TIMEOUT", "1", 1);
  struct Case {
    const char* name;
    Behaviour behaviour;
    ipp_status_t status;
    bool mute;
    const char* scheme;
    std::string reason;  // the logged line's text after "failed: ", up to the port
  };
  const Case cases[] = {
      {"accepts and never answers", Behaviour::Answer, IPP_STATUS_OK, true, "http",
       "no answer from 127.0.0.1:"},
      {"TLS handshake never answered", Behaviour::Answer, IPP_STATUS_OK, true, "https",
       "no answer from 127.0.0.1:"},
      {"reads the request, never answers", Behaviour::Silent, IPP_STATUS_OK, false, "http",
       "no answer from 127.0.0.1:"},
      {"garbage", Behaviour::Garbage, IPP_STATUS_OK, false, "http",
       "no IPP answer from 127.0.0.1:"},
      {"connection dropped", Behaviour::Drop, IPP_STATUS_OK, false, "http",
       "no IPP answer from 127.0.0.1:"},
      {"IPP error status", Behaviour::Answer, IPP_STATUS_ERROR_NOT_FOUND, false, "http",
       "the device answered client-error-not-found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultResponder responder;
    Session device;
    // A buffer that held an earlier answer is emptied by the failure.
    ASSERT_TRUE(device.Query(std::string("http://") + responder.address() + kFullQuery));
    ASSERT_EQ("Fault Responder", device.Model());
    BiDiLog();

    // Request 1 is the priming query above, so it is answered in every case. Each later request
    // gets the case's behaviour.
    responder.SetBehaviour([&](int n) { return n == 1 ? Behaviour::Answer : c.behaviour; });
    responder.SetStatus(c.status);
    responder.SetMute(c.mute);
    const std::string url = std::string(c.scheme) + "://" + responder.address() + kFullQuery;
    const auto start = Clock::now();
    EXPECT_FALSE(device.Query(url));
    // The limit leaves room above the one-second timeout, so a query that waited much past that
    // timeout fails here.
    EXPECT_LT(SecondsSince(start), 2.5);
    EXPECT_EQ("<none>", device.Model());
    std::vector<std::string> log = BiDiLog();
    ASSERT_EQ(1u, log.size());
    // Comparing find() with 0 makes the reason a prefix of the line after the URL, so the table
    // never spells out the port or anything after it.
    EXPECT_EQ(0u, log[0].find("Device query " + url + " failed: " + c.reason)) << log[0];
  }
}

TEST(DeviceSessionTest, TheNthRequestFailingFailsThatQueryOnly) {
  FaultResponder responder;
  // Only request 2 is dropped, so the three queries see answer, drop, answer. The count of 3 below
  // shows that no query was retried.
  responder.SetBehaviour([](int n) { return n == 2 ? Behaviour::Drop : Behaviour::Answer; });
  Session device;
  const std::string url = std::string("http://") + responder.address() + kFullQuery;
  EXPECT_TRUE(device.Query(url));
  EXPECT_FALSE(device.Query(url));
  // The failed query also removed the model that the first query had put in the buffer.
  EXPECT_EQ("<none>", device.Model());
  EXPECT_TRUE(device.Query(url));
  EXPECT_EQ("Fault Responder", device.Model());
  EXPECT_EQ(3, responder.requests());
}

TEST(DeviceSessionTest, HttpsRefusedFailsFastAndHttpWorksWithTheFallBackLoggedOnce) {
  FaultResponder responder;
  Session device;
  const std::string secure = std::string("https://") + responder.address() + kFullQuery;
  const std::string plain = std::string("http://") + responder.address() + kFullQuery;
  BiDiLog();
  for (int round = 0; round < 2; ++round) {
    const auto start = Clock::now();
    // The responder answers TLS bytes with a 400 and closes the connection, so the https query
    // fails in under a second rather than waiting out a timeout.
    EXPECT_FALSE(device.Query(secure));
    EXPECT_LT(SecondsSince(start), 1.0);
    EXPECT_TRUE(device.Query(plain));
    EXPECT_EQ("Fault Responder", device.Model());
  }
  std::vector<std::string> log = BiDiLog();
  // This note must appear once across both rounds, so the session logs the fall-back for an
  // address only the first time plain http answers there after https failed.
  const std::string fallBack = responder.address() +
                               " answered over plain http after https failed; device queries to "
                               "it are not encrypted";
  EXPECT_EQ(1, std::count(log.begin(), log.end(), fallBack));
  EXPECT_EQ(3u, log.size());  // a failure each round and one fall-back note
}

TEST(DeviceSessionTest, AQueryForAllAlsoNamesTheExtensionsAndGoesToTheAddressResource) {
  FaultResponder responder;
  Session device;
  ASSERT_TRUE(device.Query("http://" + responder.address() + kFullQuery));
  EXPECT_EQ("/ipp/print", responder.LastResource());
  // The names the responder read from the first IPP request. A query for "all" must carry these
  // extension names as well as "all".
  std::vector<std::string> names = responder.RequestedAttributes(1);
  for (const char* name : {"all", "installable-options-actual-col", "sys-obj-id",
                           "web-link-support", "dfa-profiles-supported"})
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;

  ASSERT_TRUE(device.Query("http://" + responder.address() +
                           "/ipp/other/get-printer-attributes?requested-attributes=sys-obj-id"));
  // With a path before the operation, that path becomes the resource. The requested names are then
  // exactly those in the URL, with nothing added.
  EXPECT_EQ("/ipp/other", responder.LastResource());
  EXPECT_EQ(std::vector<std::string>{"sys-obj-id"}, responder.RequestedAttributes(2));
}

TEST(DeviceSessionTest, AMalformedQueryIsRefusedWithoutAConnection) {
  FaultResponder responder;
  Session device;
  // A non-web scheme, an operation that is refused, a boolean that is no boolean, an attribute the
  // query does not know, and a bad percent escape.
  for (const std::string& url :
       {"ftp://" + responder.address() + kFullQuery,
        "http://" + responder.address() + "/delete-printer?requested-attributes=all",
        "http://" + responder.address() + "/get-jobs?my-jobs=perhaps",
        "http://" + responder.address() + "/get-jobs?bogus-attribute=1",
        "http://" + responder.address() + "/get-jobs?limit=%G1"}) {
    EXPECT_FALSE(device.Query(url)) << url;
  }
  // No request reached the responder, so every refusal came before any request was sent.
  EXPECT_EQ(0, responder.requests());
}

// ---- the maintenance link ----

AttributeMap g_result;
// Remember is the fetch callback. It copies the result map and counts its calls. RunCallbacksFor
// watches that count, so each test resets g_calls before a fetch it wants to observe.
int g_calls = 0;
void Remember(const AttributeMap& result) {
  g_result = result;
  ++g_calls;
}

// Runs the host's pending callbacks until one arrived or `seconds` passed.
bool RunCallbacksFor(double seconds) {
  const auto start = Clock::now();
  while (SecondsSince(start) < seconds) {
    host::RunPendingCallbacks();
    if (g_calls) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A last check after the loop catches a callback that ran during the final pass.
  return g_calls != 0;
}

TEST(MaintenanceLinkTest, AFetchFollowsRedirectsAndReportsOnTheHostThread) {
  FaultResponder responder;
  const std::string base = "http://" + responder.address();
  // The responder answers /redirect with a 302 to /support/page, which answers 200. The reported
  // link is that final address, not the one fetched.
  MaintenanceAssistantURLFetchAsync(base + "/redirect", Remember);
  EXPECT_EQ(0, g_calls);  // nothing before the host thread runs pending callbacks
  ASSERT_TRUE(RunCallbacksFor(5));
  EXPECT_EQ(1, g_calls);
  EXPECT_EQ("True", g_result["Success"]);
  EXPECT_EQ(base + "/support/page", g_result["MaintenanceAssistantURL"]);

  g_calls = 0;
  // /missing gets a 404, which the fetch reports as Success "False".
  MaintenanceAssistantURLFetchAsync(base + "/missing", Remember);
  ASSERT_TRUE(RunCallbacksFor(5));
  EXPECT_EQ("False", g_result["Success"]);
}

TEST(MaintenanceLinkTest, ALinkThatIsNoWebAddressFailsWithoutAFetch) {
  // None of these is an http or https link, the empty string included. Each must still bring one
  // callback, reporting failure, within half a second.
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", ""}) {
    g_calls = 0;
    g_result.clear();
    const auto start = Clock::now();
    MaintenanceAssistantURLFetchAsync(link, Remember);
    ASSERT_TRUE(RunCallbacksFor(1)) << link;
    EXPECT_LT(SecondsSince(start), 0.5);
    EXPECT_EQ("False", g_result["Success"]) << link;
  }
}

TEST(MaintenanceLinkTest, ACancelledFetchNeverCallsBackWhetherFinishedOrNot) {
  setenv("TESSALY_DEVICE_TIMEOUT", "1", 1);
  FaultResponder responder;
  const std::string base = "http://" + responder.address();
  // Finished before the cancel.
  MaintenanceAssistantURLFetchAsync(base + "/support/page", Remember);
  // The half-second wait lets the fetch of /support/page finish before the cancel. The cancel must
  // still suppress the result that fetch already has.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  MaintenanceAssistantURLCancel();
  EXPECT_FALSE(RunCallbacksFor(0.5));
  // Still waiting for the server when cancelled.
  MaintenanceAssistantURLFetchAsync(base + "/slow", Remember);
  MaintenanceAssistantURLCancel();
  EXPECT_FALSE(RunCallbacksFor(2));
  EXPECT_EQ(0, g_calls);
}

// ---- the browser ----

TEST(BrowserTest, TheBrowserGetsTheLinkAsOneArgumentWithoutAShell) {
  testing_support::TempDir dir;
  const std::string script = dir.File("browser");
  // The script writes its argument count and first argument to "opened". The check below therefore
  // sees whether the link arrived as exactly one argument, unchanged.
  testing_support::WriteFile(
      script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " + dir.File("opened") + "\n");
  chmod(script.c_str(), 0700);
  setenv("TESSALY_BROWSER", script.c_str(), 1);
  // A shell would run the command substitution; the argument vector passes it on as text.
  std::string url =
      "http://127.0.0.1/help?model=R4420&x=$(touch${IFS}" + dir.File("injected") + ")&y=';\"";
  const std::string given = url;
  ASSERT_TRUE(InvokeBrowser(url));
  // Waits up to 200 times 10 ms for "opened" to appear, then 50 ms more before reading it.
  for (int i = 0; i < 200 && access(dir.File("opened").c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  host::RunPendingCallbacks();
  EXPECT_EQ("1\n" + given + "\n", testing_support::ReadFile(dir.File("opened")));
  // "injected" is absent, so the $(touch ...) text was never run as a command.
  EXPECT_NE(0, access(dir.File("injected").c_str(), F_OK));
  // The link passed in is left as it was.
  EXPECT_EQ(given, url);
}

TEST(BrowserTest, OnlyWebLinksAreOpenedAndAMissingBrowserFails) {
  testing_support::TempDir dir;
  const std::string marker = dir.File("started");
  const std::string script = dir.File("browser");
  testing_support::WriteFile(script, "#!/bin/sh\ntouch " + marker + "\n");
  chmod(script.c_str(), 0700);
  setenv("TESSALY_BROWSER", script.c_str(), 1);
  // Refused are two non-web schemes, a value that starts with a dash, an empty link and an ipp
  // link.
  for (std::string url : {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "ipp://x/"}) {
    EXPECT_FALSE(InvokeBrowser(url)) << url;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // After 200 ms the marker still does not exist, so the script started for none of them.
  EXPECT_NE(0, access(marker.c_str(), F_OK));

  setenv("TESSALY_BROWSER", dir.File("no-such-browser").c_str(), 1);
  std::string url = "https://127.0.0.1/";
  // With the browser set to a path that does not exist, even a valid https link fails.
  EXPECT_FALSE(InvokeBrowser(url));
}

}  // namespace
