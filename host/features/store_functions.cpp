// The free functions of the feature store: typed get/set by feature name, save/restore,
// defaults, and the host's own reads and writes of properties as text.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/features/callback_guard.h"
#include "host/features/feature_store.h"
#include "host/features/store_state.h"
#include "host/host.h"

namespace host {
namespace {

// Null both when no description is loaded and when the name is unknown, so callers of Find need no
// separate store check.
Feature* Find(const std::string& name) { return Store() ? Store()->FindFeature(name) : nullptr; }

// A user's value that the feature's control would not take: one line naming the feature and what
// it takes.
bool RefuseValue(const StoredFeature& feature, const std::string& value, bool integer,
                 std::string& error) {
  // Always returns false, so callers can `return RefuseValue(...)` directly. A text control
  // describes its limits as non-integer, and an unbounded number control falls back to a plain
  // phrase.
  const ValueLimits& limits = feature.limits;
  std::string takes;
  if (feature.kind() == ControlKind::Text) {
    takes = limits.Describe(false);
  } else if (limits.bounded) {
    takes = limits.Describe(integer);
  } else {
    takes = integer ? "a whole number" : "a finite number";
  }
  error = feature.name() + " takes " + takes + ", not \"" + value + "\"";
  return false;
}

// A value that names no option of a list: the line lists the options' names.
bool RefuseOption(StoredFeature& feature, const std::string& value, std::string& error) {
  std::string names;
  int count = 0;
  // Stops at the first index where OptionAt finds nothing, so `count` ends as the number of
  // options; with three options the message reads "0 to 2".
  for (; FeatureOption* option = feature.OptionAt(count); ++count) {
    std::string name;
    option->GetTextProperty("Name", name);
    names += (count ? ", " : "") + name;
  }
  error = feature.name() + " takes one of " + names + " (or its keyword, or 0 to " +
          std::to_string(count - 1) + "), not \"" + value + "\"";
  return false;
}

}  // namespace

// strtol in base 10: empty text, trailing characters ("12x" stops at 'x'), range errors and values
// outside 32 bits are refused, and `out` is left untouched when this returns false.
bool ParseWholeNumber(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (*end || errno || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

std::string FloatText(float value) {
  char buffer[64];
  // Plain decimals for the sizes, margins and factors settings hold ("210", "8.5", "0.35277"),
  // the exponent form only for values too large or small for that.
  const double magnitude = std::fabs(static_cast<double>(value));
  // Plain form for zero and for magnitudes from 1e-4 up to 1e9. The loop raises the precision
  // until strtof reads the text back as the same float; for 8.5, precision 0 prints a whole number
  // that fails that test, and precision 1 gives "8.5".
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e9);
  for (int precision = plain ? 0 : 1; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, plain ? "%.*f" : "%.*g", precision,
                  static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) return buffer;
  }
  // Reached only when no precision up to nine read back exactly; nine significant digits are
  // enough for any float.
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
  return buffer;
}

std::string ValueProperty(Feature* feature) {
  // Groups are checked before Type() is consulted; any type not listed falls to Visibility.
  if (feature->AsGroup()) return "RecordInFocus";
  switch (feature->Type()) {
    case kFeatureOptionList:
    case kFeatureInteger: return "CurrentIntValue";
    case kFeatureText: return "CurrentTextValue";
    case kFeatureFloat: return "CurrentFloatValue";
    default: return "Visibility";
  }
}

StoreState& SharedStoreState() {
  static StoreState state;
  return state;
}

// Afterwards Store() returns null, so every lookup in this file fails or does nothing until a new
// description is loaded.
void UnloadDescription() { SharedStoreState().store.reset(); }
FeatureStore* Store() { return SharedStoreState().store.get(); }

std::vector<std::string> FeatureNames() {
  std::vector<std::string> names;
  const FeatureStore* store = Store();
  if (!store) return names;
  for (const Feature* feature : store->Features()) names.push_back(store->NameOf(feature));
  return names;
}

bool ReadGroup(const std::string& name, GroupContents& out) {
  // `out` is changed only when the group exists. The field names are cleared and rebuilt, and the
  // records are replaced as a whole.
  RecordGroup* group = Store() ? Store()->FindGroup(name) : nullptr;
  if (!group) return false;
  out.fields.clear();
  for (const StoredFeature* field : group->fields()) out.fields.push_back(field->name());
  out.records = group->records();
  return true;
}

bool ReadProperty(const std::string& featureName, const std::string& property, std::string& out) {
  Feature* feature = Find(featureName);
  if (!feature) return false;
  // A name that FindGroup knows is answered only through bool and then int properties, so a group
  // property of any other type reads as false.
  if (RecordGroup* group = Store()->FindGroup(featureName)) {
    int value;
    bool flag;
    if (group->GetBoolProperty(property, flag)) {
      out = flag ? "1" : "0";
      return true;
    }
    if (group->GetIntProperty(property, value)) {
      out = std::to_string(value);
      return true;
    }
    return false;
  }
  // Every non-group feature the store finds is handled as a StoredFeature.
  auto* f = static_cast<StoredFeature*>(feature);
  int intValue;
  float floatValue;
  bool flag;
  // The first getter that answers wins, in the order bool, int, float, text. A float such as 8.5
  // comes back as "8.5" through FloatText, and text is written straight into `out`.
  if (f->GetBoolProperty(property, flag)) {
    out = flag ? "1" : "0";
  } else if (f->GetIntProperty(property, intValue)) {
    out = std::to_string(intValue);
  } else if (f->GetFloatProperty(property, floatValue)) {
    out = FloatText(floatValue);
  } else if (!f->GetTextProperty(property, out)) {
    return false;
  }
  return true;
}

bool ChangeFeature(const std::string& featureName, const std::string& property,
                   const std::string& value, bool runCallback, std::string& error) {
  Feature* feature = Find(featureName);
  if (!feature) {
    error = "no feature named \"" + featureName + "\"";
    return false;
  }
  bool stored = false;
  std::string callback;
  if (RecordGroup* group = Store()->FindGroup(featureName)) {
    int number;
    // A group takes only whole numbers. Its on-change callback is picked up even when the value is
    // refused, but it runs only after a successful store.
    stored = ParseWholeNumber(value, number) ? group->SetIntProperty(property, number) : false;
    callback = group->onChange;
  } else {
    auto* f = static_cast<StoredFeature*>(feature);
    callback = f->onChange;
    int number;
    float real;
    std::string current;
    bool flag;
    if (f->GetBoolProperty(property, flag)) {
      // Only "1", "true", "0" and "false" are accepted; any other text leaves `stored` false and
      // gets the generic error below.
      stored = (value == "1" || value == "true")    ? f->SetBoolProperty(property, true)
               : (value == "0" || value == "false") ? f->SetBoolProperty(property, false)
                                                    : false;
    } else if (f->kind() == ControlKind::List && property == "CurrentIntValue") {
      // An option list takes the option's Name, its OTIFCommand keyword or its index.
      int index = f->OptionIndexByName(value);
      if (index < 0) {
        for (int i = 0; FeatureOption* option = f->OptionAt(i); ++i) {
          std::string keyword;
          if (option->GetTextProperty("OTIFCommand", keyword) && keyword == value) {
            index = i;
            break;
          }
        }
      }
      // If the value matches neither a Name nor a keyword, whole-number text is taken as an index;
      // "2" with only two options then fails OptionAt and is refused with the option names.
      if (index < 0 && ParseWholeNumber(value, number)) index = number;
      if (!f->OptionAt(index)) return RefuseOption(*f, value, error);
      stored = f->SetIntProperty(property, index);
    } else if (f->GetIntProperty(property, number) ||
               (property == "CurrentIntValue" && f->kind() == ControlKind::Int)) {
      if (!ParseWholeNumber(value, number) ||
          (property == "CurrentIntValue" && !f->limits.Admits(number)))
        return RefuseValue(*f, value, true, error);
      stored = f->SetIntProperty(property, number);
    } else if (f->GetFloatProperty(property, real)) {
      char* end = nullptr;
      // Overflowing text such as "1e40" becomes infinity and is refused by the isfinite test, as
      // are "nan" and trailing characters.
      real = std::strtof(value.c_str(), &end);
      if (value.empty() || *end || !std::isfinite(real) ||
          (property == "CurrentFloatValue" && !f->limits.Admits(static_cast<double>(real))))
        return RefuseValue(*f, value, false, error);
      stored = f->SetFloatProperty(property, real);
    } else {
      // Only CurrentTextValue is checked against the limits; any other property goes to
      // SetTextProperty, which may itself decline and reach the generic error.
      if (property == "CurrentTextValue" && !f->limits.Admits(value))
        return RefuseValue(*f, value, false, error);
      stored = f->SetTextProperty(property, value);
    }
  }
  if (!stored) {
    error = "\"" + value + "\" is not a valid " + property + " for \"" + featureName + "\"";
    return false;
  }
  // Without runCallback the value is stored and nothing else happens.
  if (!runCallback) return true;
  // Names are run in order. The first one the plug-in lacks ends the run with an error, yet the
  // value stays stored and earlier callbacks have already run.
  for (const std::string& name : CallbackNames(callback)) {
    auto function = reinterpret_cast<void (*)()>(ResolvePluginSymbol(name));
    if (!function) {
      error = "callback " + name + " of \"" + featureName + "\" is not in the plug-in";
      return false;
    }
    // A callback that throws has been logged; the value stays stored and the next one runs.
    GuardedCallback(name, function);
  }
  return true;
}

bool PressButton(const std::string& button, std::string& error) {
  // Only a feature of Button kind counts; a name that is any other control is reported as no
  // button at all.
  StoredFeature* f = Store() ? Store()->FindValueFeature(button) : nullptr;
  if (!f || f->kind() != ControlKind::Button) {
    error = "no button named \"" + button + "\"";
    return false;
  }
  if (f->onPress.empty()) {
    error = "button \"" + button + "\" runs no callback";
    return false;
  }
  auto function = reinterpret_cast<void (*)()>(ResolvePluginSymbol(f->onPress));
  if (!function) {
    error = "callback " + f->onPress + " of \"" + button + "\" is not in the plug-in";
    return false;
  }
  GuardedCallback(f->onPress, function);
  return true;
}

}  // namespace host

// ---- the feature store functions the plug-in calls ----

MasterFeatureList* GetMasterFeatureList() { return host::Store(); }

bool GetFeatureIntValue(const std::string& feature, const std::string& property, int& out) {
  Feature* f = host::Find(feature);
  return f && f->GetIntProperty(property, out);
}

bool GetFeatureTextValue(const std::string& feature, const std::string& property,
                         std::string& out) {
  Feature* f = host::Find(feature);
  return f && f->GetTextProperty(property, out);
}

bool GetFeatureFloatValue(const std::string& feature, const std::string& property, float& out) {
  // Unlike its siblings, this uses FindValueFeature rather than Find.
  host::StoredFeature* f = host::Store() ? host::Store()->FindValueFeature(feature) : nullptr;
  return f && f->GetFloatProperty(property, out);
}

bool SetFeatureIntValue(const std::string& feature, const std::string& property, int value) {
  Feature* f = host::Find(feature);
  return f && f->SetIntProperty(property, value);
}

bool SetFeatureTextValue(const std::string& feature, const std::string& property,
                         const std::string& value) {
  Feature* f = host::Find(feature);
  return f && f->SetTextProperty(property, value);
}

bool SetFeatureFloatValue(const std::string& feature, const std::string& property, float value) {
  Feature* f = host::Find(feature);
  return f && f->SetFloatProperty(property, value);
}

bool SetFeatureBoolValue(const std::string& feature, const std::string& property, bool value) {
  if (!host::Store()) return false;
  // The group is tried first, so a name known as a group never reaches FindValueFeature.
  if (host::RecordGroup* group = host::Store()->FindGroup(feature))
    return group->SetBoolProperty(property, value);
  host::StoredFeature* f = host::Store()->FindValueFeature(feature);
  return f && f->SetBoolProperty(property, value);
}

bool SaveCurrentFeatureValues(const AttributeMap& features) {
  bool all = true;
  // Only the map's keys are used. An unknown name makes the result false but does not stop the
  // others from being saved.
  for (const auto& [name, unused] : features) {
    host::StoredFeature* f = host::Store() ? host::Store()->FindValueFeature(name) : nullptr;
    if (f) {
      f->SaveCurrentValue();
    } else {
      all = false;
    }
  }
  return all;
}

bool RestoreOriginalFeatureValues(const AttributeMap& features) {
  bool all = true;
  // Like the save above: every known name is restored, and any unknown one only turns the result
  // false.
  for (const auto& [name, unused] : features) {
    host::StoredFeature* f = host::Store() ? host::Store()->FindValueFeature(name) : nullptr;
    if (f) {
      f->RestoreOriginalValue();
    } else {
      all = false;
    }
  }
  return all;
}

void SetFeaturesToDefaults() {
  if (!host::Store()) return;
  for (Feature* feature : host::Store()->Features()) {
    // Groups are skipped; only value features have defaults to reset.
    if (!feature->AsGroup()) static_cast<host::StoredFeature*>(feature)->ResetToDefault();
  }
}

DynamicFeatureGroup* FetchDynamicFeatureGroup(const std::string& name) {
  return host::Store() ? host::Store()->FindGroup(name) : nullptr;
}

namespace host {
namespace {

StoredOption* FindOption(const std::string& featureName, const std::string& optionName) {
  StoredFeature* f = Store() ? Store()->FindValueFeature(featureName) : nullptr;
  if (!f) return nullptr;
  int index = f->OptionIndexByName(optionName);
  // A negative index from OptionIndexByName means no option has that Name.
  return index < 0 ? nullptr : f->options[static_cast<std::size_t>(index)].get();
}

}  // namespace

bool ReadOptionProperty(const std::string& feature, const std::string& option,
                        const std::string& property, std::string& out) {
  StoredOption* o = FindOption(feature, option);
  if (!o) return false;
  bool flag;
  if (o->GetBoolProperty(property, flag)) {
    out = flag ? "1" : "0";
    return true;
  }
  return o->GetTextProperty(property, out);
}

bool ChangeOptionProperty(const std::string& feature, const std::string& option,
                          const std::string& property, const std::string& value) {
  StoredOption* o = FindOption(feature, option);
  if (!o) return false;
  bool flag;
  if (o->GetBoolProperty(property, flag)) {
    // Boolean option properties take the same four spellings as ChangeFeature; any property not
    // answered as a bool is set as text.
    if (value != "0" && value != "1" && value != "true" && value != "false") return false;
    return o->SetBoolProperty(property, value == "1" || value == "true");
  }
  return o->SetTextProperty(property, value);
}

}  // namespace host
