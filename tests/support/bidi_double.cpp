// The device session test double, and the host functions it takes the place of.
#include "tests/support/bidi_double.h"

namespace testing_support {
namespace {

// Returns null for an unknown group or an index outside its members, negative included.
const BiDiMember* Member(const BiDiGroups& groups, const std::string& group, int index) {
  auto found = groups.find(group);
  if (found == groups.end() || index < 0 || static_cast<std::size_t>(index) >= found->second.size())
    return nullptr;
  return &found->second[static_cast<std::size_t>(index)];
}

}  // namespace

// The unindexed read uses member 0.
bool FakeBiDiDataBuffer::Get(UnicodeString& out, const std::string& group,
                             const std::string& attribute) const {
  return GetIndexed(out, group, 0, attribute);
}

// Fails, leaving `out` unchanged, when the member or the attribute is missing.
bool FakeBiDiDataBuffer::GetIndexed(UnicodeString& out, const std::string& group, int index,
                                    const std::string& attribute) const {
  const BiDiMember* member = Member(groups, group, index);
  if (!member) return false;
  auto value = member->find(attribute);
  if (value == member->end()) return false;
  out = UnicodeString(value->second);
  return true;
}

// The flag is ignored. It fails only when the group has no member 0. A feature lacking an
// attribute name, a value in the member or an option matching that value is skipped silently.
bool FakeBiDiDataBuffer::ApplyGroup(const std::string& group,
                                    const std::vector<std::string>& features, int) {
  const BiDiMember* member = Member(groups, group, 0);
  if (!member) return false;
  MasterFeatureList* list = GetMasterFeatureList();
  for (const std::string& name : features) {
    Feature* feature = list ? list->FindFeature(name) : nullptr;
    std::string attribute;
    if (!feature || !feature->GetTextProperty("InstOptAttributeName", attribute)) continue;
    auto keyword = member->find(attribute);
    if (keyword == member->end()) continue;
    FeatureOption* option = feature->OptionWithTextProperty("OTIFCommand", keyword->second);
    std::string optionName;
    if (!option || !option->GetTextProperty("Name", optionName)) continue;
    // The matching option's index by name becomes the current value.
    feature->SetIntProperty("CurrentIntValue", feature->OptionIndexByName(optionName));
  }
  return true;
}

// Every URL is recorded, answered or not. The cast relies on the buffer having come from
// CreateBiDiDataBuffer below, and an answer replaces the buffer's groups whole.
bool FakeBiDiSession::Query(const std::string& url, BiDiDataBuffer& buffer) {
  BiDiDouble().queries.push_back(url);
  auto& groups = static_cast<FakeBiDiDataBuffer&>(buffer).groups;
  auto answer = BiDiDouble().answers.find(url);
  if (answer == BiDiDouble().answers.end()) {
    groups.clear();
    return false;
  }
  groups = answer->second;
  return true;
}

// A function-local static, so the state lives for the whole test process.
BiDiDoubleState& BiDiDouble() {
  static BiDiDoubleState state;
  return state;
}

}  // namespace testing_support

using testing_support::BiDiDouble;

// The arguments are ignored and each call is counted.
BiDiSession* CreateBiDiSession(int, int) {
  ++BiDiDouble().sessionsCreated;
  return new testing_support::FakeBiDiSession;
}

BiDiDataBuffer* CreateBiDiDataBuffer() {
  ++BiDiDouble().buffersCreated;
  return new testing_support::FakeBiDiDataBuffer;
}

// The callback is kept, not called, so a test can call it later.
void MaintenanceAssistantURLFetchAsync(const std::string& link,
                                       MaintenanceAssistantCallbackFunction callback) {
  BiDiDouble().fetchedLinks.push_back(link);
  BiDiDouble().fetchCallback = callback;
}

// Counts the cancel and drops the stored callback.
void MaintenanceAssistantURLCancel() {
  ++BiDiDouble().fetchCancels;
  BiDiDouble().fetchCallback = nullptr;
}

// The address is recorded before it is changed, and the result is whatever the test set in
// browserStarts.
bool InvokeBrowser(std::string& url) {
  BiDiDouble().browserUrls.push_back(url);
  // A host may hand the address over in another form; the plug-in must not rely on it.
  url = "'" + url + "'";
  return BiDiDouble().browserStarts;
}

// Each pulse is kept as a feature and on/off pair, in call order.
void PulseProgressBar(const std::string& feature, bool on) {
  BiDiDouble().pulses.emplace_back(feature, on);
}
