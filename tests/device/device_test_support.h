// What the device tests share: the plug-in fixture with the device double reset, the literal
// query URLs of a device at kAddress, and readers of list groups and option properties.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/bidi_double.h"
#include "tests/support/plugin_fixture.h"

namespace testing_support {

// Every device URL is built on this host, and SwitchOn uses it unless another address is given.
inline constexpr const char* kAddress = "printer.test";
// Answers are looked up by the exact URL text, so any difference in a query the plug-in builds
// makes the lookup miss.
inline const std::string kOptionsQuery =
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream"
    "&requested-attributes=installable-options-actual-col,sys-obj-id";
// The query a refresh sends for all printer attributes.
inline const std::string kFullQuery =
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream&requested-attributes=all";
// The two job queries differ only in which-jobs and in the first requested attribute: creation
// time for active jobs and completion time for completed ones. Both are limited to 50 jobs.
inline const std::string kActiveJobsQuery =
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&which-jobs=not-completed&my-jobs=false&limit=50&requested-attributes="
    "date-time-at-creation,job-copies,job-id,job-id-from-client,job-name,"
    "job-originating-user-name,job-state,job-state-reasons,job-uri,job-message-from-operator";
inline const std::string kCompletedJobsQuery =
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&which-jobs=completed&my-jobs=false&limit=50&requested-attributes="
    "date-time-at-completed,job-copies,job-id,job-id-from-client,job-name,"
    "job-originating-user-name,job-state,job-state-reasons,job-uri,job-message-from-operator";

class DeviceTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Assigning a fresh BiDiDoubleState after the base setup clears answers, recorded URLs, pulses
    // and counters left by an earlier test.
    BiDiDouble() = BiDiDoubleState{};
  }

  static std::string Url(const std::string& scheme, const std::string& query) {
    return scheme + "://" + kAddress + query;
  }
  // A later Answer for the same scheme and query replaces the earlier one.
  static void Answer(const std::string& scheme, const std::string& query, BiDiGroups groups) {
    BiDiDouble().answers[Url(scheme, query)] = std::move(groups);
  }
  // ASSERT_TRUE in a void helper only returns from the helper; the calling test continues after a
  // failed setting.
  static void SwitchOn(const std::string& address = kAddress) {
    ASSERT_TRUE(SetFeatureIntValue("BiDiActivation", "CurrentIntValue", 1));
    ASSERT_TRUE(SetFeatureTextValue("BiDiIPAddress", "CurrentTextValue", address));
  }

  static std::vector<std::vector<std::string>> Records(const std::string& group) {
    host::GroupContents contents;
    // A group that cannot be read fails the test but still yields an empty list of records.
    EXPECT_TRUE(host::ReadGroup(group, contents)) << group;
    return contents.records;
  }
  static std::string OptionProperty(const std::string& feature, const std::string& option,
                                    const std::string& property) {
    std::string value;
    // On failure the message names the feature, option and property, and value stays empty.
    EXPECT_TRUE(host::ReadOptionProperty(feature, option, property, value))
        << feature << "/" << option << "." << property;
    return value;
  }
};

}  // namespace testing_support
