// Loading a saved job ticket back into the settings: the walk over every feature, the generic
// rule for features that name their own ticket attribute, and the rules applied after the walk.
#include "ticket/ticket_loader.h"

#include <cstdlib>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "specialpages/special_pages_list.h"
#include "ticket/finishing_overlays.h"
#include "ticket/ticket_loader_special_pages.h"

namespace plugin::loader {
namespace {

constexpr const char* kRoutine = "PTKTJobTicketLoader";

// The text properties that name a feature's own ticket attribute, in the order they are tried;
// the installable option's only when the caller asks for installable options.
constexpr const char* kAttributeNameProperties[] = {"OTIFJTAttributeName", "OTIFOAAttributeName",
                                                    "NonPTKTAttributeName"};
constexpr const char* kInstallableAttributeNameProperty = "InstOptAttributeName";

std::string AttributeNameOf(const Feature& feature, bool includeInstallable) {
  std::string name;
  for (const char* property : kAttributeNameProperties) {
    if (feature.GetTextProperty(property, name) && !name.empty()) return name;
  }
  if (includeInstallable && feature.GetTextProperty(kInstallableAttributeNameProperty, name))
    return name;
  return {};
}

// The generic rule: a feature that names its own attribute takes that attribute's value. False
// when the feature has no such attribute in the ticket, so the special handlers get their turn.
bool LoadOwnAttribute(Feature& feature, bool includeInstallable) {
  const int type = feature.Type();
  if (type < kFeatureOptionList || type > kFeatureFloat) return false;
  const std::string name = AttributeNameOf(feature, includeInstallable);
  if (name.empty()) return false;
  XMLNode* node = Find(name);
  if (!node) return false;
  const std::string value = ValueOf(node);
  switch (type) {
    case kFeatureInteger:
      feature.SetIntProperty("CurrentIntValue", std::atoi(value.c_str()));
      break;
    case kFeatureFloat:
      feature.SetFloatProperty("CurrentFloatValue", static_cast<float>(std::atof(value.c_str())));
      break;
    case kFeatureText: feature.SetTextProperty("CurrentTextValue", value); break;
    case kFeatureOptionList: {
      if (FeatureOption* option = feature.OptionWithTextProperty("OTIFCommand", value)) {
        std::string optionName;
        option->GetTextProperty("Name", optionName);
        const int index = feature.OptionIndexByName(optionName);
        if (index >= 0) feature.SetIntProperty("CurrentIntValue", index);
      }
      break;
    }
  }
  return true;
}

// A colour job printed in colour with the colour mode that needs them turns colour adjustment on.
void ApplyColorRule() {
  if (CurrentInt("OutputColor", -1) == 1 && CurrentInt("ColorMode", -1) == 2)
    SetInt("ColorAdjustment", 1);
}

// A booklet or a folded set has one cover that wraps it: a front cover alone becomes covers alike,
// the back cover taking the front cover's paper and printing.
void ApplyWrappingCoverRule() {
  const int layout = CurrentInt("PageLayout", -1);
  const int covers = CurrentInt("CoverOptions", -1);
  const int folding = CurrentInt("Folding", -1);
  const bool wrapped = layout == 1 || folding == 1 || folding == 6 || folding == 7;
  if (!wrapped || covers != 1) return;
  SetInt("CoverOptions", 3);
  constexpr const char* kCopies[][2] = {{"CFSize", "CBSize"},
                                        {"CFType", "CBType"},
                                        {"CFColor", "CBColor"},
                                        {"CFPrinting", "CBPrinting"}};
  for (const auto& [front, back] : kCopies) {
    const std::optional<int> value = CurrentInt(front);
    if (value) SetInt(back, *value);
  }
}

}  // namespace

int LoadTicket(bool includeInstallable) {
  MasterFeatureList* features = GetMasterFeatureList();
  DynamicFeatureGroup* list = FetchDynamicFeatureGroup("SpecialPagesListBoxDataGroup");
  if (!features || !list) {
    LogFailure(kRoutine, "Cannot find feature SpecialPagesListBoxDataGroup");
    return -1;
  }
  // The list is rebuilt from the ticket: no record, no edit under way, no counter left over.
  if (list->RecordCount() > 0) list->RemoveAllRecords();
  special::List() = special::ListState{};
  SetInt("NumInserts", 0);
  SetInt("NumExceptions", 0);
  PrepareSpecialPages();

  for (int i = 0; i < features->FeatureCount(); ++i) {
    Feature* feature = features->FeatureAt(i);
    if (!feature || LoadOwnAttribute(*feature, includeInstallable)) continue;
    std::string name;
    if (feature->GetTextProperty("Name", name)) RunSpecialHandler(name);
  }

  ApplyColorRule();
  ApplyWrappingCoverRule();
  // The overlays and "FinishingNone" follow the finishing choices just loaded.
  DeriveFinishingOverlays();
  special::UpdateDeleteAllButton();
  return 0;
}

}  // namespace plugin::loader

PLUGIN_EXPORT int PTKTJobTicketLoader(void*, bool includeInstallable) {
  return plugin::Guarded(__func__, -1,
                         [&] { return plugin::loader::LoadTicket(includeInstallable); });
}
