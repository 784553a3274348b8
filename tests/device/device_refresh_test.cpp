// The refresh: which URLs it asks in which order, what the answers set, manual mode, the
// failed refresh that keeps the queue's device settings, the model table, the finishing
// profiles and the two device dialogs.
#include "device/device_refresh.h"

#include <gtest/gtest.h>

#include "core/entry_points.h"
#include "device/device_state.h"
#include "device/model_oid.h"
#include "tests/device/device_test_support.h"

namespace {

using namespace testing_support;

// The installed-options answer plus a model identifier. The tri-fold keyword matches nothing, so
// InstOptFoldUnit must keep the value set before the refresh.
const BiDiGroups kInstalledOptions = {
    {"InstallableOptions",
     {{{"installable-output-delivery-unit-actual", "pr-finisher-ftm"},
       {"installable-high-capacity-feeder-actual", "hcf-oversized-2-trays"},
       {"installable-hole-punch-unit-actual", "punch-4-hole-sheet"},
       {"installable-coil-punch-unit-actual", "sparta-ansi"},
       {"installable-fax-out-actual", "installed"},
       {"installable-ppi-actual", "installed"},
       {"installable-jba-actual", "billing"},
       {"installable-tri-fold-actual", "no-such-keyword"}}}},
    {"GeneralInfo", {{{"sys-obj-id", "1.3.6.1.4.1.4242.8.62.1.31.3.2"}}}},
};

// A full answer with one warning alert, one tray at level 80, one toner and two finishing
// profiles.
const BiDiGroups kFullAnswer = {
    {"AlertStatus",
     {{{"alert-time-stamp", "1"},
       {"alert-severity-level", "warning"},
       {"alert-text-brief", "Toner low"}}}},
    {"InputTrays",
     {{{"tray-name", "tray-1"},
       {"media-size-name", "iso-a4"},
       {"media-type", "stationery"},
       {"media-color", "white"},
       {"tray-status", "ready"},
       {"tray-level", "80"}}}},
    {"ColorantHousing",
     {{{"colorant", "black"}, {"colorant-type", "toner"}, {"colorant-level", "40"}}}},
    {"DFAProfiles", {{{"value", "Booklet A"}}, {{"value", "Booklet B"}}}},
};

// Test fixture: same start-up as the media tests, with Initialize(1) expected to return 1.
class RefreshTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
  }
};

TEST_F(RefreshTest, HttpsRefusedAndHttpAcceptedAppliesTheOptionsAndStaysOnHttp) {
  // Answers are registered for http only, so the first https options query fails and the refresh
  // retries over http. It then stays on http for the full query and both job queries.
  Answer("http", kOptionsQuery, kInstalledOptions);
  Answer("http", kFullQuery, kFullAnswer);
  ASSERT_TRUE(SetFeatureIntValue("InstOptFoldUnit", "CurrentIntValue", 1));
  SwitchOn();

  RefreshBiDiData();
  const std::vector<std::string> first = {Url("https", kOptionsQuery), Url("http", kOptionsQuery),
                                          Url("http", kFullQuery), Url("http", kActiveJobsQuery),
                                          Url("http", kCompletedJobsQuery)};
  EXPECT_EQ(first, BiDiDouble().queries);

  // The device's keywords, through each feature's own attribute; an unknown keyword leaves it.
  const std::pair<const char*, int> expected[] = {
      {"InstOptFinisher", 6}, {"InstOptHighCapFeeder", 3},
      {"HolePunchUnits", 3},  {"InstOptCoilPunchUnit", 2},
      {"InstOptLanFax", 1},   {"InstOptPPI", 1},
      {"JBAEnabled", 4},      {"InstOptFoldUnit", 1},
      {"InstOptModelOID", 1}, {"BiDiFeaturesInitialized", 1}};
  for (const auto& [feature, value] : expected) EXPECT_EQ(value, IntValue(feature)) << feature;
  EXPECT_TRUE(BoolValue("BiDiStatusFrame", "Visibility"));
  EXPECT_TRUE(BoolValue("BiDiStatusFrame Label", "Visibility"));
  EXPECT_TRUE(plugin::DeviceCommunicationOn());

  // Later refreshes start with http and reuse the session.
  BiDiDouble().queries.clear();
  RefreshBiDiData();
  ASSERT_FALSE(BiDiDouble().queries.empty());
  EXPECT_EQ(Url("http", kOptionsQuery), BiDiDouble().queries[0]);
  EXPECT_EQ(Url("http", kFullQuery), BiDiDouble().queries[1]);
  EXPECT_EQ(1, BiDiDouble().sessionsCreated);
}

TEST_F(RefreshTest, OptionsQueryFailingOnBothSchemesKeepsTheOptionsButFillsTheRest) {
  Answer("https", kFullQuery, kFullAnswer);
  ASSERT_TRUE(SetFeatureIntValue("InstOptFinisher", "CurrentIntValue", 2));
  SwitchOn();

  RefreshBiDiData();
  // Both options queries fail. The full query, answered on https, sets https for the job queries
  // too.
  const std::vector<std::string> queries = {
      Url("https", kOptionsQuery), Url("http", kOptionsQuery), Url("https", kFullQuery),
      Url("https", kActiveJobsQuery), Url("https", kCompletedJobsQuery)};
  EXPECT_EQ(queries, BiDiDouble().queries);
  // InstOptFinisher keeps its 2 and the features stay uninitialized. The alert still fills the
  // device status, and tray 1's level of 80 gives picture 5.
  EXPECT_EQ(2, IntValue("InstOptFinisher"));
  EXPECT_EQ(0, IntValue("BiDiFeaturesInitialized"));
  EXPECT_EQ("-  Toner low", TextValue("DeviceStatus"));
  EXPECT_EQ(4, IntValue("DeviceStatusImage"));
  EXPECT_EQ(5, IntValue("Tray1Status"));
  EXPECT_TRUE(BoolValue("BiDiStatusFrame", "Visibility"));
  EXPECT_TRUE(BoolValue("PaperInDeviceMedia", "Visibility"));
}

TEST_F(RefreshTest, AnAddressOfBlanksIsQueriedAsItIs) {
  // The address is not trimmed: two blanks go into the URL as they are.
  SwitchOn("  ");
  RefreshBiDiData();
  ASSERT_FALSE(BiDiDouble().queries.empty());
  EXPECT_EQ("https://  " + kOptionsQuery, BiDiDouble().queries[0]);
}

// A refresh without an address or without an answer to the full query: manual mode for this
// run, with the queue's switch and address kept.
struct FailedRefreshCase {
  const char* name;
  const char* address;
  bool optionsAnswered;  // the options query is answered, the full query is not
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const FailedRefreshCase& c, std::ostream* out) { *out << c.name; }

class FailedRefreshTest : public RefreshTest,
                          public ::testing::WithParamInterface<FailedRefreshCase> {};

// Before the refresh, the status parts are made visible and the option features insensitive. The
// failure must reverse both while BiDiActivation and the address stay as the queue had them.
TEST_P(FailedRefreshTest, SwitchesOffForThisRunAndKeepsTheQueueSettings) {
  const FailedRefreshCase& c = GetParam();
  if (c.optionsAnswered) Answer("https", kOptionsQuery, kInstalledOptions);
  SwitchOn(c.address);
  for (const char* feature : {"BiDiStatusFrame", "BiDiStatusFrame Label", "PaperInDeviceMedia"})
    ASSERT_TRUE(SetFeatureBoolValue(feature, "Visibility", true));
  for (const char* feature :
       {"InstOptFinisher", "InstOptPPI", "JBAEnabled", "InstOptDFAProfileSetup"})
    ASSERT_TRUE(SetFeatureBoolValue(feature, "Sensitivity", false));

  RefreshBiDiData();
  EXPECT_FALSE(plugin::DeviceCommunicationOn());
  EXPECT_EQ(0, IntValue("BiDiFeaturesInitialized"));
  for (const char* feature : {"BiDiStatusFrame", "BiDiStatusFrame Label", "PaperInDeviceMedia"})
    EXPECT_FALSE(BoolValue(feature, "Visibility")) << feature;
  for (const char* feature :
       {"InstOptFinisher", "InstOptPPI", "JBAEnabled", "InstOptDFAProfileSetup"})
    EXPECT_TRUE(BoolValue(feature, "Sensitivity")) << feature;
  EXPECT_EQ(1, IntValue("BiDiActivation"));
  EXPECT_EQ(c.address, TextValue("BiDiIPAddress"));

  // The settings saved in this run still name the device.
  EXPECT_EXIT(WriteQueueSettings(), ::testing::ExitedWithCode(0), "");
  const std::string settings = ReadFile(temp_.File(".settings"));
  // Returns the settings text from the quoted attribute name to the end of its line, or "" when
  // the attribute is absent.
  const auto line = [&](const std::string& attribute) {
    const std::size_t at = settings.find("\"" + attribute + "\"");
    return at == std::string::npos ? std::string()
                                   : settings.substr(at, settings.find('\n', at) - at);
  };
  // The stored value, between '>' and '<', must still be 1.
  EXPECT_NE(std::string::npos, line("tessaly-device-communication").find(">1<")) << settings;
  // The NoAddress case has no address to look for.
  if (*c.address) {
    EXPECT_NE(std::string::npos,
              line("tessaly-device-address").find(std::string(">") + c.address + "<"))
        << settings;
  }
}

// The three failures are no address at all, an address nothing answers, and an answered options
// query with an unanswered full query.
INSTANTIATE_TEST_SUITE_P(Cases, FailedRefreshTest,
                         ::testing::Values(FailedRefreshCase{"NoAddress", "", false},
                                           FailedRefreshCase{"NoAnswer", kAddress, false},
                                           FailedRefreshCase{"OnlyOptions", kAddress, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RefreshTest, AnAnswerAfterAFailedRefreshSwitchesTheDeviceBackOn) {
  SwitchOn();
  // Nothing is answered yet, so this first refresh fails and switches communication off.
  RefreshBiDiData();
  ASSERT_FALSE(plugin::DeviceCommunicationOn());
  Answer("https", kFullQuery, kFullAnswer);
  RefreshBiDiData();
  EXPECT_TRUE(plugin::DeviceCommunicationOn());
  EXPECT_TRUE(BoolValue("BiDiStatusFrame", "Visibility"));
}

TEST_F(RefreshTest, StartUpRefreshesWhenSwitchedOnAndOtherwiseForgetsTheAddress) {
  Answer("https", kFullQuery, kFullAnswer);
  SwitchOn();
  // Switched on, start-up refreshes. Only the https full query is answered, so both options
  // queries fail first and the full query is the third URL.
  ASSERT_EQ(1, Initialize(3));
  EXPECT_EQ(Url("https", kFullQuery), BiDiDouble().queries.at(2));
  EXPECT_TRUE(BoolValue("BiDiStatusFrame", "Visibility"));

  // Switched off by the user: manual mode, and the address is forgotten.
  ASSERT_TRUE(SetFeatureIntValue("BiDiActivation", "CurrentIntValue", 0));
  BiDiDouble().queries.clear();
  ASSERT_EQ(1, Initialize(3));
  EXPECT_TRUE(BiDiDouble().queries.empty());
  EXPECT_EQ("", TextValue("BiDiIPAddress"));
  EXPECT_FALSE(BoolValue("BiDiStatusFrame", "Visibility"));
}

// The first identifier selects model 0 and the second model 1. The unknown identifier and the
// empty one each leave the 1 the case before left.
TEST_F(RefreshTest, TheModelIdentifierSelectsTheModelOrLeavesIt) {
  const std::pair<const char*, int> cases[] = {
      {"1.3.6.1.4.1.4242.8.62.1.31.3.1", 0},
      {"1.3.6.1.4.1.4242.8.62.1.31.3.2", 1},
      {"1.3.6.1.4.1.4242.8.62.1.31.3.3", 1},  // unknown: stays as it was
      {"", 1},
  };
  ASSERT_TRUE(SetFeatureIntValue("InstOptModelOID", "CurrentIntValue", 1));
  for (const auto& [identifier, model] : cases) {
    FakeBiDiDataBuffer buffer;
    buffer.groups["InstallableOptions"] = {{}};
    buffer.groups["GeneralInfo"] = {{{"sys-obj-id", identifier}}};
    // Reset before each case so the check below proves that this call sets the flag, even for an
    // unknown or empty identifier.
    ASSERT_TRUE(SetFeatureIntValue("BiDiFeaturesInitialized", "CurrentIntValue", 0));
    plugin::ApplyInstallableOptions(buffer);
    EXPECT_EQ(model, IntValue("InstOptModelOID")) << identifier;
    EXPECT_EQ(1, IntValue("BiDiFeaturesInitialized")) << identifier;
  }
}

// One finishing-profile case: what the refresh offers and how the profile list and the two
// features must look afterwards.
struct ProfileCase {
  int finisher;
  int profiles;         // members of "DFAProfiles"
  std::size_t records;  // rows of the profile list afterwards
  bool menuSensitive;   // "DFAMenuItem"
  bool menuVisible;
  bool setupSensitive;  // "InstOptDFAProfileSetup"
};

TEST_F(RefreshTest, FinishingProfilesAreListedOnlyForFinishersThreeAndSix) {
  // Finishers 3 and 6 list every offered profile. Any other finisher gets an empty list and an
  // insensitive setup feature, and the menu entry keeps its set-up state.
  const ProfileCase cases[] = {
      {6, 2, 2, true, true, true},    // profiles: shown and usable
      {6, 0, 0, false, false, true},  // none offered: the entry is unusable, visibility kept
      {3, 1, 1, true, true, true},
      {5, 2, 0, true, false, false},  // no profiles for this finisher, the entry untouched
  };
  for (const ProfileCase& c : cases) {
    FakeBiDiDataBuffer buffer;
    for (int k = 0; k < c.profiles; ++k)
      buffer.groups["DFAProfiles"].push_back({{"value", "Profile " + std::to_string(k)}});
    ASSERT_TRUE(SetFeatureIntValue("InstOptFinisher", "CurrentIntValue", c.finisher));
    ASSERT_TRUE(SetFeatureBoolValue("DFAMenuItem", "Visibility", false));
    ASSERT_TRUE(SetFeatureBoolValue("DFAMenuItem", "Sensitivity", true));
    ASSERT_TRUE(SetFeatureBoolValue("InstOptDFAProfileSetup", "Sensitivity", true));
    // A stale row from an earlier refresh, in focus.
    AttributeMap stale;
    stale["InstOptDFAProfileName"] = "Stale";
    ASSERT_TRUE(FetchDynamicFeatureGroup("InstOptDFAProfileGroup")->AddRecord(stale));
    ASSERT_TRUE(SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", 0));

    plugin::LoadDFAProfileList(&buffer);
    const auto records = Records("InstOptDFAProfileGroup");
    ASSERT_EQ(c.records, records.size()) << "finisher " << c.finisher;
    if (c.records > 0) {
      EXPECT_EQ("Profile 0", records[0][0]);
    }
    EXPECT_EQ(c.menuSensitive, BoolValue("DFAMenuItem", "Sensitivity")) << c.finisher;
    EXPECT_EQ(c.menuVisible, BoolValue("DFAMenuItem", "Visibility")) << c.finisher;
    EXPECT_EQ(c.setupSensitive, BoolValue("InstOptDFAProfileSetup", "Sensitivity")) << c.finisher;
    EXPECT_EQ(-1, IntValue("InstOptDFAProfileGroup", "RecordInFocus")) << c.finisher;
  }
}

TEST_F(RefreshTest, SetUpDialogCancelRestoresAndOkRefreshesOrSwitchesOff) {
  Answer("https", kFullQuery, kFullAnswer);
  // The setup dialog is opened three times here: closed with Cancel, then with OK switched on,
  // then with OK switched off.
  InvokeBiDiSetupDialog();
  EXPECT_TRUE(BoolValue("BiDiSetupDialog", "Visibility"));
  SwitchOn();
  // Cancel restores the activation and address from when the dialog opened, hides the dialog, and
  // sends no query.
  BiDiSetupDialogCancel();
  EXPECT_FALSE(BoolValue("BiDiSetupDialog", "Visibility"));
  EXPECT_EQ(0, IntValue("BiDiActivation"));
  EXPECT_EQ("", TextValue("BiDiIPAddress"));
  EXPECT_TRUE(BiDiDouble().queries.empty());

  InvokeBiDiSetupDialog();
  SwitchOn();
  // OK with the switch on refreshes, and the answered full query makes the status frame visible.
  BiDiSetupDialogOK();
  EXPECT_FALSE(BoolValue("BiDiSetupDialog", "Visibility"));
  EXPECT_TRUE(BoolValue("BiDiStatusFrame", "Visibility"));

  InvokeBiDiSetupDialog();
  ASSERT_TRUE(SetFeatureIntValue("BiDiActivation", "CurrentIntValue", 0));
  // OK with the switch off hides the status frame and clears the address.
  BiDiSetupDialogOK();
  EXPECT_FALSE(BoolValue("BiDiStatusFrame", "Visibility"));
  EXPECT_EQ("", TextValue("BiDiIPAddress"));
}

TEST_F(RefreshTest, InstalledOptionsDialogOkDropsTheProfileRowUnlessTheFinisherTakesProfiles) {
  // With finisher 6 the focused profile row stays in focus at 0. With finisher 4 the focus goes to
  // -1.
  for (const auto& [finisher, focus] : {std::pair{6, 0}, std::pair{4, -1}}) {
    InvokeInstallableOptionsDialog();
    EXPECT_TRUE(BoolValue("InstallableOptionsDialog", "Visibility"));
    ASSERT_TRUE(SetFeatureIntValue("InstOptFinisher", "CurrentIntValue", finisher));
    AttributeMap row;
    row["InstOptDFAProfileName"] = "Booklet";
    ASSERT_TRUE(FetchDynamicFeatureGroup("InstOptDFAProfileGroup")->AddRecord(row));
    ASSERT_TRUE(SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", 0));
    InstallableOptionsDialogOK();
    EXPECT_FALSE(BoolValue("InstallableOptionsDialog", "Visibility"));
    EXPECT_EQ(focus, IntValue("InstOptDFAProfileGroup", "RecordInFocus")) << finisher;
    EXPECT_EQ(finisher, IntValue("InstOptFinisher"));
  }

  // Cancel puts back the eight options as they were when the dialog opened.
  InvokeInstallableOptionsDialog();
  ASSERT_TRUE(SetFeatureIntValue("InstOptFinisher", "CurrentIntValue", 1));
  ASSERT_TRUE(SetFeatureIntValue("InstOptLanFax", "CurrentIntValue", 1));
  InstallableOptionsDialogCancel();
  EXPECT_EQ(4, IntValue("InstOptFinisher"));
  EXPECT_EQ(0, IntValue("InstOptLanFax"));
}

}  // namespace
