// The options installed on the device and the finishing profiles it offers, taken from the
// answer to a refresh's queries.
#include "device/device_refresh.h"
#include "device/model_oid.h"
#include "host/api/features.h"

namespace plugin {
namespace {

// The features the host sets from the device's installed options, each naming its device
// attribute in "InstOptAttributeName" and holding the device's keywords as its options'
// "OTIFCommand". Ones without that property ("InstOptDFAProfileName") are left as they are.
constexpr const char* kDeviceOptionFeatures[] = {"InstOptLowerTrays",
                                                 "InstOptHighCapFeeder",
                                                 "InstOptFinisher",
                                                 "InstOptFoldUnit",
                                                 "HolePunchUnits",
                                                 "InstOptPPI",
                                                 "InstOptCoilPunchUnit",
                                                 "InstOptDFAProfileName",
                                                 "InstOptSquareFoldTrimUnit",
                                                 "InstOptLanFax",
                                                 "JBAEnabled"};

constexpr int kAppliedByDevice = 1;

// Finishers whose profiles come from the device.
constexpr int kBookletMakerFinisher = 3;   // "br-finisher-booklet-maker"
constexpr int kTrimmingMakerFinisher = 6;  // "pr-finisher-ftm"

}  // namespace

void ApplyInstallableOptions(BiDiDataBuffer& buffer) {
  const std::vector<std::string> features(std::begin(kDeviceOptionFeatures),
                                          std::end(kDeviceOptionFeatures));
  buffer.ApplyGroup("InstallableOptions", features, kAppliedByDevice);
  UnicodeString identifier;
  if (buffer.Get(identifier, "GeneralInfo", "sys-obj-id")) CheckModelOID(identifier);
  SetFeatureIntValue("BiDiFeaturesInitialized", "CurrentIntValue", 1);
}

void LoadDFAProfileList(const BiDiDataBuffer* buffer) {
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("InstOptDFAProfileGroup");
  if (group) group->RemoveAllRecords();

  int finisher = -1;
  GetFeatureIntValue("InstOptFinisher", "CurrentIntValue", finisher);
  if (finisher == kBookletMakerFinisher || finisher == kTrimmingMakerFinisher) {
    int added = 0;
    UnicodeString name;
    for (int k = 0; buffer && buffer->GetIndexed(name, "DFAProfiles", k, "value"); ++k) {
      AttributeMap record;
      record["InstOptDFAProfileName"] = name.str();
      if (group && group->AddRecord(record)) ++added;
    }
    if (added > 0) {
      SetFeatureBoolValue("DFAMenuItem", "Visibility", true);
      SetFeatureBoolValue("DFAMenuItem", "Sensitivity", true);
    } else {
      SetFeatureBoolValue("DFAMenuItem", "Sensitivity", false);
    }
  } else {
    SetFeatureBoolValue("InstOptDFAProfileSetup", "Sensitivity", false);
  }
  SetFeatureIntValue("InstOptDFAProfileGroup", "RecordInFocus", -1);
}

}  // namespace plugin
