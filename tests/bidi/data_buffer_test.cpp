// The data buffer: reading members by index, and applying the installed options to the
// features that name their device attribute.
#include "host/bidi/data_buffer.h"

#include <gtest/gtest.h>

#include "host/host.h"

namespace {

using host::bidi::DataBuffer;

// Four list features. Each option's OTIFCommand is the keyword matched against a device value, and
// the InstOptAttributeName property names which InstallableOptions key a feature reads.
// NoAttributeName has no such property, so device values never change it.
constexpr char kDescription[] = R"(<driver-description model="t" version="1">
  <feature name="HighCapacityFeeder" type="list" default="0">
    <option Name="HcfNone" OTIFCommand="not-installed" DisplayText="None"/>
    <option Name="Hcf" OTIFCommand="hcf" DisplayText="HCF"/>
    <option Name="HcfOversized" OTIFCommand="hcf-oversized" DisplayText="Oversized"/>
    <property name="InstOptAttributeName" value="installable-high-capacity-feeder-actual"/>
  </feature>
  <feature name="Finisher" type="list" default="1">
    <option Name="Simple" OTIFCommand="simple-catch-tray" DisplayText="Simple"/>
    <option Name="Offset" OTIFCommand="offset-catch-tray" DisplayText="Offset"/>
    <property name="InstOptAttributeName" value="installable-output-delivery-unit-actual"/>
  </feature>
  <feature name="LanFax" type="list" default="0">
    <option Name="FaxNo" OTIFCommand="not-installed" DisplayText="No"/>
    <option Name="FaxYes" OTIFCommand="installed" DisplayText="Yes"/>
    <property name="InstOptAttributeName" value="installable-fax-out-actual"/>
  </feature>
  <feature name="NoAttributeName" type="list" default="0">
    <option Name="A" OTIFCommand="installed" DisplayText="A"/>
    <option Name="B" OTIFCommand="hcf" DisplayText="B"/>
  </feature>
</driver-description>
)";

TEST(DataBufferTest, MembersAreReadByIndexAndMissingOnesAreNotFound) {
  DataBuffer buffer;
  // One group holding two members, each with only a tray-name.
  buffer.Replace({{"InputTrays", {{{"tray-name", "tray-1"}}, {{"tray-name", "tray-2"}}}}});
  UnicodeString value;
  // Get reads member 0 of the group.
  EXPECT_TRUE(buffer.Get(value, "InputTrays", "tray-name"));
  EXPECT_EQ("tray-1", value.str());
  EXPECT_TRUE(buffer.GetIndexed(value, "InputTrays", 1, "tray-name"));
  EXPECT_EQ("tray-2", value.str());
  // A known value is set so the test can check that failed reads leave it unchanged.
  value = UnicodeString("untouched");
  // GetIndexed fails for an index past the end, for a negative index, for a key the member lacks,
  // and Get fails for an absent group; none of these writes to the output.
  EXPECT_FALSE(buffer.GetIndexed(value, "InputTrays", 2, "tray-name"));
  EXPECT_FALSE(buffer.GetIndexed(value, "InputTrays", -1, "tray-name"));
  EXPECT_FALSE(buffer.GetIndexed(value, "InputTrays", 0, "tray-level"));
  EXPECT_FALSE(buffer.Get(value, "AlertStatus", "alert-time-stamp"));
  EXPECT_EQ("untouched", value.str());
}

TEST(DataBufferTest, ApplyGroupSetsTheOptionWhoseKeywordTheDeviceReports) {
  std::string error;
  // Loads the features into the host, so that ApplyGroup and GetFeatureIntValue below can find
  // them.
  ASSERT_TRUE(host::LoadDescriptionText(kDescription, error)) << error;
  DataBuffer buffer;
  buffer.Replace({{"InstallableOptions",
                   {{{"installable-high-capacity-feeder-actual", "hcf-oversized"},
                     // A keyword no option has leaves the feature as it was.
                     {"installable-output-delivery-unit-actual", "pr-finisher-ftm"},
                     {"installable-fax-out-actual", "installed"}}}}});
  // The call succeeds although NoSuchFeature is not described and NoAttributeName names no device
  // attribute; such features are passed over.
  ASSERT_TRUE(buffer.ApplyGroup(
      "InstallableOptions",
      {"HighCapacityFeeder", "Finisher", "LanFax", "NoAttributeName", "NoSuchFeature"}, 1));
  // The value is the option's index. hcf-oversized is the third option, so 2. Finisher keeps its
  // default of 1 because no option matches pr-finisher-ftm. installed is LanFax's option at index
  // 1.
  const std::pair<const char*, int> expected[] = {
      {"HighCapacityFeeder", 2}, {"Finisher", 1}, {"LanFax", 1}, {"NoAttributeName", 0}};
  for (const auto& [feature, value] : expected) {
    int current = -1;
    EXPECT_TRUE(GetFeatureIntValue(feature, "CurrentIntValue", current));
    EXPECT_EQ(value, current) << feature;
  }
  int marked = 0;
  // After the call with 1 as its last argument, the feature changed from the device value holds 1
  // in kDeviceValueProperty. Finisher, left unmatched, has no such property.
  EXPECT_TRUE(GetFeatureIntValue("HighCapacityFeeder", host::bidi::kDeviceValueProperty, marked));
  EXPECT_EQ(1, marked);
  EXPECT_FALSE(GetFeatureIntValue("Finisher", host::bidi::kDeviceValueProperty, marked));

  // A feature the group does not name stays; a group that is not there is refused.
  buffer.Replace({{"InstallableOptions", {{{"installable-fax-out-actual", "not-installed"}}}}});
  // The new group has no feeder key, so HighCapacityFeeder keeps 2, while not-installed sets
  // LanFax to 0.
  EXPECT_TRUE(buffer.ApplyGroup("InstallableOptions", {"HighCapacityFeeder", "LanFax"}, 0));
  int value = -1;
  GetFeatureIntValue("HighCapacityFeeder", "CurrentIntValue", value);
  EXPECT_EQ(2, value);
  GetFeatureIntValue("LanFax", "CurrentIntValue", value);
  EXPECT_EQ(0, value);
  // A group absent from the buffer makes ApplyGroup return false.
  EXPECT_FALSE(buffer.ApplyGroup("GeneralInfo", {"LanFax"}, 1));
}

}  // namespace
