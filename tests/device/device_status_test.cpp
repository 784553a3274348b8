// The device's state shown to the user: alert summary, picture and list; job lists; the status
// window's title; the maintenance assistant; the main window's labels and the About dialog.
#include "device/device_status.h"

#include <gtest/gtest.h>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "device/about.h"
#include "device/job_lists.h"
#include "device/maintenance.h"
#include "tests/device/device_test_support.h"

namespace {

using namespace testing_support;

// Each test starts with the device double reset by DeviceTest::SetUp and the plug-in bound once,
// with the DriverMode argument set before Initialize so that it is already in place when binding
// runs.
class DeviceStatusTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs against
    // an unbound plug-in.
    ASSERT_EQ(1, Initialize(1));
  }

  // A refresh whose full query answers `groups`.
  void RefreshWith(BiDiGroups groups) {
    // SwitchOn turns bidirectional communication on at kAddress, so the refresh asks for exactly
    // the URL that Answer registers through Url("https", kFullQuery).
    SwitchOn();
    Answer("https", kFullQuery, std::move(groups));
    RefreshBiDiData();
    // Visibility of the status frame shows that the refresh went through, even when groups is
    // empty, as in RefreshWith({}).
    ASSERT_TRUE(BoolValue("BiDiStatusFrame", "Visibility"));
  }
};

// Every alert carries a time stamp; a null severity or brief leaves that attribute out entirely,
// so the cases test absent attributes rather than empty strings.
BiDiMember Alert(const char* severity, const char* brief) {
  BiDiMember alert = {{"alert-time-stamp", "1000"}};
  if (severity) alert["alert-severity-level"] = severity;
  if (brief) alert["alert-text-brief"] = brief;
  return alert;
}

TEST_F(DeviceStatusTest, AlertsGiveTheStatusLineAndPicture) {
  struct Case {
    std::vector<BiDiMember> alerts;
    const char* text;
    int image;
  };
  // Each brief becomes a line "-  " + brief, joined with "\n", and a missing brief leaves only the
  // prefix. With no alerts the text is "Device is Ready" and the image is 0. Any critical alert
  // gives image 3, and warnings are then dropped from the text while report alerts stay, as in
  // case 5. Warnings alone give 4 and list every warning. Report, other or absent severities give
  // 0.
  const Case cases[] = {
      {{}, "Device is Ready", 0},
      {{Alert("warning", "Toner low"), Alert("critical", "Paper jam"),
        Alert("warning", "Tray open")},
       "-  Paper jam",
       3},
      {{Alert("report", "Cover open"), Alert("other", "Service soon")},
       "-  Cover open\n-  Service soon",
       0},
      {{Alert("warning", "Toner low"), Alert("warning", nullptr)}, "-  Toner low\n-  ", 4},
      {{Alert("critical", "Jam"), Alert("critical", "Door open"), Alert("report", "Info")},
       "-  Jam\n-  Door open\n-  Info",
       3},
      {{Alert(nullptr, "No severity")}, "-  No severity", 0},
  };
  for (const Case& c : cases) {
    // A fresh buffer for each case keeps the groups of earlier cases out of the summary.
    FakeBiDiDataBuffer buffer;
    buffer.groups["AlertStatus"] = c.alerts;
    const plugin::AlertSummary summary = plugin::SummarizeAlerts(buffer);
    EXPECT_EQ(c.text, summary.text);
    // Streaming the text names the failing case, since several cases share an image number.
    EXPECT_EQ(c.image, summary.image) << c.text;
  }

  // Through a refresh, into the features and the alert list.
  RefreshWith({{"AlertStatus",
                {Alert("warning", "Toner low"), Alert("critical", "Paper jam"),
                 Alert("report", nullptr)}}});
  // The same rule holds through a refresh: the warning is dropped because a critical alert is
  // present, and the report without a brief leaves a trailing empty line.
  EXPECT_EQ("-  Paper jam\n-  ", TextValue("DeviceStatus"));
  EXPECT_EQ(3, IntValue("DeviceStatusImage"));
  // Unlike the status text, the list keeps all three alerts in order, the warning included. Its
  // rows are {icon path, brief}, with "" for a missing brief. Here the critical alert and the
  // report both get the fault icon.
  const std::vector<std::vector<std::string>> alerts = {
      {"icon/Common/Status_Printer_Warning.png", "Toner low"},
      {"icon/Common/Status_Printer_Fault.png", "Paper jam"},
      {"icon/Common/Status_Printer_Fault.png", ""}};
  EXPECT_EQ(alerts, Records("BiDiAlertDataGroup"));

  // The next refresh replaces the list.
  RefreshWith({});
  // An empty refresh clears the list, the text and the picture, which shows that the list is
  // replaced and not appended to.
  EXPECT_TRUE(Records("BiDiAlertDataGroup").empty());
  EXPECT_EQ("Device is Ready", TextValue("DeviceStatus"));
  EXPECT_EQ(0, IntValue("DeviceStatusImage"));
}

TEST_F(DeviceStatusTest, JobStateWordsAndNamesWithoutTheirPath) {
  const std::pair<const char*, const char*> states[] = {
      {"3", "Pending"},    {"4", "Pending-Held"},
      {"5", "Processing"}, {"6", "Processing-Stopped"},
      {"7", "Cancelled"},  {"8", "Aborted"},
      {"9", "Completed"},  {"10", ""},
      {"2", ""},           {"", ""},
      {"09", ""}};
  // Only the exact strings "3" to "9" map to words. "10", "2", "" and "09", with its leading zero,
  // all give "", so the match is on the text and not on a parsed number.
  for (const auto& [state, word] : states) EXPECT_EQ(word, plugin::JobStateText(state)) << state;
  // Everything up to and including the last '/' is removed, so a name ending in '/' becomes "",
  // and a name without '/' is kept as it is.
  const std::pair<const char*, const char*> names[] = {{"/home/ann/report.pdf", "report.pdf"},
                                                       {"report.pdf", "report.pdf"},
                                                       {"folder/", ""},
                                                       {"", ""}};
  for (const auto& [name, shown] : names) EXPECT_EQ(shown, plugin::JobNameWithoutPath(name));
}

// The job lists come from kActiveJobsQuery and kCompletedJobsQuery, not from the full query, which
// RefreshWith({}) answers with no groups.
TEST_F(DeviceStatusTest, JobListsComeFromTheirOwnQueriesAndStayWhenOneFails) {
  Answer("https", kActiveJobsQuery,
         {{"JobData",
           {{{"job-id", "12"},
             {"job-name", "/tmp/spool/report.pdf"},
             {"job-originating-user-name", "ann"},
             {"job-state", "5"},
             {"job-copies", "2"},
             {"date-time-at-creation", "2024-05-01T10:00:00Z"}},
            {{"job-id", "13"}, {"job-name", "memo"}, {"job-state", "10"}}}}});
  Answer("https", kCompletedJobsQuery,
         {{"JobData",
           {{{"job-id", "9"},
             {"job-name", "a/b/c"},
             {"job-originating-user-name", "bob"},
             {"job-state", "9"},
             {"job-copies", "1"},
             {"date-time-at-completed", "2024-05-01T09:00:00Z"},
             {"date-time-at-creation", "not shown"}}}}});
  RefreshWith({});
  // Columns are name without path, originating user, state word, copies and time. The second job
  // lacks most attributes and has state "10", so every column but its name is "".
  const std::vector<std::vector<std::string>> active = {
      {"report.pdf", "ann", "Processing", "2", "2024-05-01T10:00:00Z"}, {"memo", "", "", "", ""}};
  // The completed list shows date-time-at-completed; the creation time given with it is ignored.
  const std::vector<std::vector<std::string>> completed = {
      {"c", "bob", "Completed", "1", "2024-05-01T09:00:00Z"}};
  EXPECT_EQ(active, Records("BiDiActiveJobDataGroup"));
  EXPECT_EQ(completed, Records("BiDiCompletedJobDataGroup"));

  // The completed jobs can no longer be asked for: that list stays, the other is refilled.
  BiDiDouble().answers.erase(Url("https", kCompletedJobsQuery));
  BiDiDouble().answers[Url("https", kActiveJobsQuery)] = {{"JobData", {}}};
  RefreshBiDiData();
  EXPECT_TRUE(Records("BiDiActiveJobDataGroup").empty());
  EXPECT_EQ(completed, Records("BiDiCompletedJobDataGroup"));
  // Three after two refreshes means the second refresh created no buffer at all.
  EXPECT_EQ(3, BiDiDouble().buffersCreated);  // the refresh's and one per list, kept
}

// Opening the status window only sets its title and visibility, and the queries list staying empty
// shows that no device request is made.
TEST_F(DeviceStatusTest, TheStatusWindowIsTitledWithTheProductAndMakesNoQuery) {
  InvokeBiDiStatusDialog();
  EXPECT_EQ("Status - Tessaly R4410/R4420", TextValue("BiDi Status Window"));
  EXPECT_TRUE(BoolValue("BiDi Status Window", "Visibility"));
  EXPECT_TRUE(BiDiDouble().queries.empty());
}

TEST_F(DeviceStatusTest, MaintenanceAssistantNeedsAnAddressAndFallsBackToTheSupportSite) {
  // No address: nothing at all.
  InvokeMaintenanceAssistant();
  EXPECT_TRUE(BiDiDouble().browserUrls.empty());
  EXPECT_TRUE(BiDiDouble().fetchedLinks.empty());

  // An address but no link: the support site's page at once, model and locale encoded.
  const std::string fallback =
      "https://support.tessaly.example/go/ma/go.asp?Model=Ormel%20Tessaly%20R4410%2FR4420%20%26%20"
      "Co&loc=en";
  // With a model but no web-link-support, the fallback page opens at once. The model is
  // percent-encoded, so space becomes %20, '/' becomes %2F and '&' becomes %26, and the locale is
  // added as loc=en.
  RefreshWith({{"GeneralInfo", {{{"printer-make-and-model", "Ormel Tessaly R4410/R4420 & Co"}}}}});
  InvokeMaintenanceAssistant();
  EXPECT_TRUE(BiDiDouble().fetchedLinks.empty());
  EXPECT_EQ(std::vector<std::string>{fallback}, BiDiDouble().browserUrls);

  // Without the device's model the product string up to its "/" names it.
  BiDiDouble().browserUrls.clear();
  // The support link has no http or https scheme, so it is not fetched. With no device model, the
  // model parameter is the product string cut before its '/'.
  RefreshWith({{"GeneralInfo", {{{"web-link-support", "javascript:alert(1)"}}}}});
  InvokeMaintenanceAssistant();
  EXPECT_TRUE(BiDiDouble().fetchedLinks.empty());
  EXPECT_EQ(std::vector<std::string>{"https://support.tessaly.example/go/ma/go.asp?"
                                     "Model=Tessaly%20R4410&loc=en"},
            BiDiDouble().browserUrls);
}

TEST_F(DeviceStatusTest, MaintenanceAssistantOpensOnlyAWebPageFromTheDevice) {
  RefreshWith({{"GeneralInfo", {{{"web-link-support", "http://printer.test/support"}}}}});
  InvokeMaintenanceAssistant();
  // A web link from the device is fetched rather than opened directly, and while the fetch runs
  // the assistant window is shown and the status pulse started.
  ASSERT_EQ(std::vector<std::string>{"http://printer.test/support"}, BiDiDouble().fetchedLinks);
  EXPECT_TRUE(BoolValue("Vantrel Window", "Visibility"));
  using Pulse = std::pair<std::string, bool>;
  EXPECT_EQ(std::vector<Pulse>{Pulse("MaintenanceAssistant Status", true)}, BiDiDouble().pulses);
  // The double keeps the fetch's completion callback, so each case below can call it with a chosen
  // result.
  ASSERT_NE(nullptr, BiDiDouble().fetchCallback);

  struct Case {
    const char* success;
    const char* url;
    const char* opened;
    bool closed;  // pulse stopped and window hidden
  };
  const char* fallback =
      "https://support.tessaly.example/go/ma/go.asp?Model=Tessaly%20R4410&loc=en";
  // Only Success "True" with a web address opens that address and ends the wait. The scheme is
  // matched without regard to case, so "HTTP" counts. A file address, Success "False" or an empty
  // result opens the fallback instead and leaves the window shown with no pulse change.
  const Case cases[] = {
      {"True", "https://support.example/page?a=1", "https://support.example/page?a=1", true},
      {"True", "file:///etc/passwd", fallback, false},
      {"True", "HTTP://printer.test/", "HTTP://printer.test/", true},
      {"False", "https://support.example/page", fallback, false},
      {nullptr, nullptr, fallback, false},
  };
  for (const Case& c : cases) {
    // The window is shown again before each case because a closing case hides it.
    ASSERT_TRUE(SetFeatureBoolValue("Vantrel Window", "Visibility", true));
    BiDiDouble().browserUrls.clear();
    BiDiDouble().pulses.clear();
    AttributeMap result;
    if (c.success) result["Success"] = c.success;
    if (c.url) result["MaintenanceAssistantURL"] = c.url;
    BiDiDouble().fetchCallback(result);
    EXPECT_EQ(std::vector<std::string>{c.opened}, BiDiDouble().browserUrls);
    EXPECT_EQ(!c.closed, BoolValue("Vantrel Window", "Visibility")) << (c.url ? c.url : "-");
    EXPECT_EQ(c.closed, !BiDiDouble().pulses.empty()) << (c.url ? c.url : "-");
  }
  // Every case started the browser, so none of them falls back to a popup.
  EXPECT_TRUE(Popups().empty());

  // Cancel stops the fetch, the pulse and the window.
  BiDiDouble().pulses.clear();
  // Cancel is counted once by the double, the pulse is recorded as stopped, and the window is
  // hidden.
  MaintenanceAssistantWindowCancel();
  EXPECT_EQ(1, BiDiDouble().fetchCancels);
  EXPECT_EQ(std::vector<Pulse>{Pulse("MaintenanceAssistant Status", false)}, BiDiDouble().pulses);
  EXPECT_FALSE(BoolValue("Vantrel Window", "Visibility"));
}

// RefreshWith({}) supplies an address but no link, so the fallback page is the one attempted. When
// the browser cannot start, that address appears in an Info popup instead.
TEST_F(DeviceStatusTest, ABrowserThatCannotStartShowsTheAddress) {
  RefreshWith({});
  BiDiDouble().browserStarts = false;
  InvokeMaintenanceAssistant();
  const auto popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Info", popups[0].kind);
  EXPECT_EQ(
      "Vantrel Technical Support:\n\n"
      "https://support.tessaly.example/go/ma/go.asp?Model=Tessaly%20R4410&loc=en",
      popups[0].message);
}

// Letters, digits, '_', '.' and '-' are kept. Every other byte, each byte of a UTF-8 sequence
// included, becomes '%' plus two upper-case hex digits, so "ü" (C3 BC) becomes "%C3%BC".
TEST_F(DeviceStatusTest, PercentEncodingAndWebAddresses) {
  const std::pair<const char*, const char*> encoded[] = {{"de_DE.UTF-8", "de_DE.UTF-8"},
                                                         {"a b&c=d/e?#", "a%20b%26c%3Dd%2Fe%3F%23"},
                                                         {"Gr\xC3\xBC\xC3\x9F"
                                                          "e",
                                                          "Gr%C3%BC%C3%9Fe"},
                                                         {"", ""}};
  for (const auto& [text, out] : encoded) EXPECT_EQ(out, plugin::PercentEncode(text));
  const std::pair<const char*, bool> addresses[] = {
      {"http://a", true}, {"https://a/b", true}, {"HTTPS://a", true},  {"http://", false},
      {"http:a", false},  {"ftp://a", false},    {"file:///x", false}, {"javascript:x", false},
      {"", false},        {"httpx://a", false}};
  for (const auto& [url, web] : addresses) EXPECT_EQ(web, plugin::IsWebAddress(url)) << url;
}

TEST_F(DeviceStatusTest, MainWindowLabelsAndTheAboutDialog) {
  // Binding again with Initialize(3) fills the main window's labels, which hold span markup in
  // escaped form, with '/' written as &#47;.
  ASSERT_EQ(1, Initialize(3));
  EXPECT_EQ("Folder Number (1-500):", TextValue("STM Mailbox Label"));
  EXPECT_EQ("&lt;span size='18432'&gt;Ormel Tessaly R4410/R4420&lt;&#47;span&gt;",
            TextValue("ModelLabel"));
  EXPECT_EQ("&lt;span size='14336'&gt;Driver Version: 5.20.661.4639&lt;&#47;span&gt;",
            TextValue("AboutVersion"));
  const std::string notices =
      "Copyright (c) 2024 Ormel Corporation. All rights reserved.\n\n"
      "Ormel and Tessaly are trademarks of Ormel Corporation.";
  // The ASSERT_NE ensures the catalog really has a licence text, so the comparisons below are not
  // met by the bare key.
  const std::string licence = plugin::Translate("LicenseContent").str();
  ASSERT_NE("LicenseContent", licence);
  // On the main window the notices come first, then a blank line, then the licence.
  EXPECT_EQ(notices + "\n\n" + licence, TextValue("LicenseDisplay"));

  // Opening the About dialog rewrites the same two labels with other sizes, joins the notices with
  // a space into LicenseContent, and leaves only the licence in LicenseDisplay.
  InvokeAboutDialog();
  EXPECT_TRUE(BoolValue("AboutDialog", "Visibility"));
  EXPECT_EQ("&lt;span size='16420'&gt;Ormel Tessaly R4410/R4420&lt;&#47;span&gt;",
            TextValue("ModelLabel"));
  EXPECT_EQ("&lt;span size='11336'&gt;Driver Version: 5.20.661.4639&lt;&#47;span&gt;",
            TextValue("AboutVersion"));
  EXPECT_EQ(
      "Copyright (c) 2024 Ormel Corporation. All rights reserved. "
      "Ormel and Tessaly are trademarks of Ormel Corporation.\n\n",
      TextValue("LicenseContent"));
  EXPECT_EQ(licence, TextValue("LicenseDisplay"));
  CloseAboutDialog();
  EXPECT_FALSE(BoolValue("AboutDialog", "Visibility"));
}

TEST_F(DeviceStatusTest, TranslatedFormatsAreFilledAsDataAndMarkupTextIsEscaped) {
  struct Case {
    const char* format;
    std::vector<std::string> values;
    const char* text;
  };
  // Positional slots such as %2$-d take the value with that number, so a translation may reverse
  // them ("500 bis 1"). Each %s takes the next value. A slot with no value, or an unknown
  // conversion such as %n or %x, stays as written, as does a lone trailing %.
  const Case cases[] = {
      {"Folder Number (%1$-d-%2$-d):", {"1", "500"}, "Folder Number (1-500):"},
      {"Ordner (%2$-d bis %1$-d):", {"1", "500"}, "Ordner (500 bis 1):"},
      {"Driver Version: %s", {"5.20"}, "Driver Version: 5.20"},
      {"%s %s %n %x %", {"a"}, "a %s %n %x %"},  // no value or no slot: left as written
      {"%3$d", {"a"}, "%3$d"},
      {"100%", {}, "100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, plugin::FillSlots(c.format, c.values));
  // Each special character becomes its entity and the '&' of that entity is escaped again, so '&'
  // ends up as "&amp;amp;" and '<' as "&amp;lt;".
  EXPECT_EQ("R&amp;amp;D &amp;lt;b&amp;gt; &amp;apos;x&amp;quot;",
            plugin::EscapedMarkupText("R&D <b> 'x\""));
}

}  // namespace
