// The host's data buffer and the generic apply of the installed options.
#include "host/bidi/data_buffer.h"

namespace host::bidi {

bool DataBuffer::Get(UnicodeString& out, const std::string& group,
                     const std::string& attribute) const {
  return GetIndexed(out, group, 0, attribute);
}

bool DataBuffer::GetIndexed(UnicodeString& out, const std::string& group, int index,
                            const std::string& attribute) const {
  auto members = groups_.find(group);
  if (members == groups_.end() || index < 0 ||
      static_cast<std::size_t>(index) >= members->second.size())
    return false;
  const Member& member = members->second[static_cast<std::size_t>(index)];
  auto value = member.find(attribute);
  if (value == member.end()) return false;
  out = UnicodeString(value->second);
  return true;
}

// Each feature names its device attribute in "InstOptAttributeName"; the option whose
// "OTIFCommand" is the device's keyword becomes the value. Anything missing along the way leaves
// the feature as it was.
bool DataBuffer::ApplyGroup(const std::string& group, const std::vector<std::string>& features,
                            int flag) {
  auto members = groups_.find(group);
  if (members == groups_.end() || members->second.empty()) return false;
  const Member& member = members->second.front();
  MasterFeatureList* store = GetMasterFeatureList();
  if (!store) return false;
  for (const std::string& name : features) {
    Feature* feature = store->FindFeature(name);
    std::string attribute, optionName;
    if (!feature || feature->Type() != kFeatureOptionList ||
        !feature->GetTextProperty("InstOptAttributeName", attribute))
      continue;
    auto keyword = member.find(attribute);
    if (keyword == member.end()) continue;
    FeatureOption* option = feature->OptionWithTextProperty("OTIFCommand", keyword->second);
    if (!option || !option->GetTextProperty("Name", optionName)) continue;
    const int index = feature->OptionIndexByName(optionName);
    if (index < 0 || !feature->SetIntProperty("CurrentIntValue", index)) continue;
    if (flag == 1) feature->SetIntProperty(kDeviceValueProperty, 1);
  }
  return true;
}

}  // namespace host::bidi
