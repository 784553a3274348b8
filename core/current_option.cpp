// Reading the current option of a list feature.
#include "core/current_option.h"

#include "host/api/features.h"

namespace plugin {

bool ReadCurrentOptionText(const char* name, const char* property, std::string& text) {
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* feature = features ? features->FindFeature(name) : nullptr;
  FeatureOption* option = feature ? feature->CurrentOption() : nullptr;
  return option && option->GetTextProperty(property, text);
}

}  // namespace plugin
