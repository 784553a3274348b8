// Current feature values, read through the host's feature store.
#include "core/feature_values.h"

#include "host/api/features.h"

namespace plugin {
namespace {

// Walks from the host's master feature list to the named feature and then to its current option. A
// missing link at any step, or an option without the text property, gives empty instead of a null
// dereference.
std::optional<std::string> CurrentOptionText(const std::string& feature,
                                             const std::string& property) {
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* found = features ? features->FindFeature(feature) : nullptr;
  FeatureOption* option = found ? found->CurrentOption() : nullptr;
  std::string text;
  if (!option || !option->GetTextProperty(property, text)) return std::nullopt;
  return text;
}

}  // namespace

// Success is judged by the host call's result, not by `value`, so a feature that really holds 0
// yields 0 rather than empty.
std::optional<int> CurrentInt(const std::string& feature) {
  int value = 0;
  if (!GetFeatureIntValue(feature, "CurrentIntValue", value)) return std::nullopt;
  return value;
}

int CurrentInt(const std::string& feature, int fallback) {
  return CurrentInt(feature).value_or(fallback);
}

std::optional<std::string> CurrentText(const std::string& feature) {
  std::string text;
  if (!GetFeatureTextValue(feature, "CurrentTextValue", text)) return std::nullopt;
  return text;
}

std::string CurrentText(const std::string& feature, const std::string& fallback) {
  return CurrentText(feature).value_or(fallback);
}

std::optional<float> CurrentFloat(const std::string& feature) {
  float value = 0.0f;
  if (!GetFeatureFloatValue(feature, "CurrentFloatValue", value)) return std::nullopt;
  return value;
}

std::optional<std::string> CurrentKeyword(const std::string& feature) {
  return CurrentOptionText(feature, "OTIFCommand");
}

// A missing feature, a missing option and an empty display text all give the same empty text, so
// callers cannot tell them apart.
std::string CurrentDisplayText(const std::string& feature) {
  return CurrentOptionText(feature, "DisplayText").value_or("");
}

}  // namespace plugin
