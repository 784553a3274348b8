// Feature, option and list-box group storage with the typed property rules of the host.
#include "host/features/feature_store.h"

#include <cstdlib>

namespace host {
namespace {

// The built-in property names. The accessors below compare a requested name against these. A name
// that matches none falls back to each type's own handling: the extra map for features, the text
// list for options, or failure for groups.
constexpr const char* kCurrentInt = "CurrentIntValue";
constexpr const char* kOriginalInt = "OriginalIntValue";
constexpr const char* kCurrentText = "CurrentTextValue";
constexpr const char* kOriginalText = "OriginalTextValue";
constexpr const char* kCurrentFloat = "CurrentFloatValue";
constexpr const char* kOriginalFloat = "OriginalFloatValue";
constexpr const char* kVisibility = "Visibility";
constexpr const char* kSensitivity = "Sensitivity";
constexpr const char* kRecordInFocus = "RecordInFocus";

}  // namespace

// ---- options ----

bool StoredOption::GetTextProperty(const std::string& property, std::string& out) const {
  // This is a linear search in description order, and the first matching key wins. When nothing
  // matches, out is left unchanged.
  for (const auto& [key, value] : texts) {
    if (key == property) {
      out = value;
      return true;
    }
  }
  return false;
}

bool StoredOption::SetTextProperty(const std::string& property, const std::string& value) {
  // Any non-empty name is taken, even Visibility or Sensitivity, and is stored only as text. An
  // existing key is overwritten in place, so it keeps its position. A new key is appended.
  if (property.empty()) return false;
  for (auto& [key, text] : texts) {
    if (key == property) {
      text = value;
      return true;
    }
  }
  texts.emplace_back(property, value);
  return true;
}

bool StoredOption::SetBoolProperty(const std::string& property, bool value) {
  // Options have no extra map, so only these two names are accepted. Any other name returns false
  // and stores nothing.
  if (property == kVisibility) {
    visible = value;
  } else if (property == kSensitivity) {
    sensitive = value;
  } else {
    return false;
  }
  return true;
}

bool StoredOption::GetBoolProperty(const std::string& property, bool& out) const {
  if (property == kVisibility) {
    out = visible;
  } else if (property == kSensitivity) {
    out = sensitive;
  } else {
    return false;
  }
  return true;
}

// ---- features ----

StoredFeature::StoredFeature(std::string name, ControlKind kind)
    : name_(std::move(name)), kind_(kind) {
  // Dialog features start hidden. Every other kind keeps the member default, which is visible.
  if (kind_ == ControlKind::Dialog) visible_ = false;
}

int StoredFeature::Type() const {
  // Only the four value kinds have their own type constant. Dialog, Button, Tab, Label and Group
  // all report kFeatureOther.
  switch (kind_) {
    case ControlKind::List: return kFeatureOptionList;
    case ControlKind::Int: return kFeatureInteger;
    case ControlKind::Text: return kFeatureText;
    case ControlKind::Float: return kFeatureFloat;
    default: return kFeatureOther;
  }
}

namespace {

// The properties every feature keeps in members of their own; any other name is an extra
// property, created with the kind of its first value and keeping that kind.
bool IsBuiltInProperty(const std::string& property) {
  // Names in this list can never become extras. So writing one through the wrong setter fails
  // instead of creating a shadow value; for example, SetFloatProperty("CurrentIntValue", 1)
  // returns false.
  for (const char* name : {kCurrentInt, kOriginalInt, kCurrentText, kOriginalText, kCurrentFloat,
                           kOriginalFloat, kVisibility, kSensitivity})
    if (property == name) return true;
  return false;
}

}  // namespace

bool StoredFeature::SetExtra(const std::string& property, const PropertyValue& value) {
  if (property.empty() || IsBuiltInProperty(property)) return false;
  // try_emplace inserts only when the name is absent, so the first write fixes the kind. After
  // SetIntProperty("Copies", 2), SetTextProperty("Copies", "2") returns false and the 2 stays.
  auto [it, created] = extra_.try_emplace(property, value);
  if (created) return true;
  if (it->second.kind != value.kind) return false;
  it->second = value;
  return true;
}

const PropertyValue* StoredFeature::Extra(const std::string& property,
                                          PropertyValue::Kind kind) const {
  auto it = extra_.find(property);
  // Null covers both an absent name and a name stored under another kind. So a getter of the wrong
  // type fails just as it does for an unknown name.
  return it == extra_.end() || it->second.kind != kind ? nullptr : &it->second;
}

bool StoredFeature::SetIntProperty(const std::string& property, int value) {
  // Current and original int values belong only to List features, where they are the option index,
  // and to Int features.
  if (property == kCurrentInt || property == kOriginalInt) {
    if (kind_ == ControlKind::List) {
      // For lists the value must index an existing option. With 3 options, 0 to 2 are accepted and
      // -1 or 3 are rejected. Int features get no range check here.
      if (value < 0 || value >= static_cast<int>(options.size())) return false;
    } else if (kind_ != ControlKind::Int) {
      return false;
    }
    (property == kCurrentInt ? currentInt_ : originalInt_) = value;
    return true;
  }
  // Booleans also take 0 and 1.
  bool flag;
  // The getter finds both the built-in booleans and any existing Bool extra, so those take the int
  // as a flag: 5 stores true. Only names that are not already booleans go on to become Int extras.
  if (GetBoolProperty(property, flag)) return SetBoolProperty(property, value != 0);
  PropertyValue v;
  v.kind = PropertyValue::Kind::Int;
  v.intValue = value;
  return SetExtra(property, v);
}

bool StoredFeature::GetIntProperty(const std::string& property, int& out) const {
  if (property == kCurrentInt || property == kOriginalInt) {
    // Other kinds fail even though the members exist and hold values.
    if (kind_ != ControlKind::List && kind_ != ControlKind::Int) return false;
    out = property == kCurrentInt ? currentInt_ : originalInt_;
    return true;
  }
  bool flag;
  // Booleans, built-in or extra, read back as 1 or 0.
  if (GetBoolProperty(property, flag)) {
    out = flag ? 1 : 0;
    return true;
  }
  const PropertyValue* extra = Extra(property, PropertyValue::Kind::Int);
  if (!extra) return false;
  out = extra->intValue;
  return true;
}

bool StoredFeature::SetTextProperty(const std::string& property, const std::string& value) {
  if (property == kCurrentText || property == kOriginalText) {
    // Only Text and Dialog features keep a text value.
    if (kind_ != ControlKind::Text && kind_ != ControlKind::Dialog) return false;
    (property == kCurrentText ? currentText_ : originalText_) = value;
    return true;
  }
  PropertyValue v;
  v.kind = PropertyValue::Kind::Text;
  v.textValue = value;
  return SetExtra(property, v);
}

bool StoredFeature::GetTextProperty(const std::string& property, std::string& out) const {
  // Name is answered from the constructor's name before any other lookup.
  if (property == "Name") {
    out = name_;
    return true;
  }
  if (property == kCurrentText || property == kOriginalText) {
    if (kind_ != ControlKind::Text && kind_ != ControlKind::Dialog) return false;
    out = property == kCurrentText ? currentText_ : originalText_;
    return true;
  }
  const PropertyValue* extra = Extra(property, PropertyValue::Kind::Text);
  if (!extra) return false;
  out = extra->textValue;
  return true;
}

bool StoredFeature::SetFloatProperty(const std::string& property, float value) {
  if (property == kCurrentFloat || property == kOriginalFloat) {
    // Only Float features keep a float value.
    if (kind_ != ControlKind::Float) return false;
    (property == kCurrentFloat ? currentFloat_ : originalFloat_) = value;
    return true;
  }
  PropertyValue v;
  v.kind = PropertyValue::Kind::Float;
  v.floatValue = value;
  return SetExtra(property, v);
}

bool StoredFeature::GetFloatProperty(const std::string& property, float& out) const {
  if (property == kCurrentFloat || property == kOriginalFloat) {
    if (kind_ != ControlKind::Float) return false;
    out = property == kCurrentFloat ? currentFloat_ : originalFloat_;
    return true;
  }
  const PropertyValue* extra = Extra(property, PropertyValue::Kind::Float);
  if (!extra) return false;
  out = extra->floatValue;
  return true;
}

bool StoredFeature::SetBoolProperty(const std::string& property, bool value) {
  // Only the two built-in flags live in members. Any other name becomes a Bool extra, which the
  // int accessors also read and write as 0 or 1.
  if (property == kVisibility) {
    visible_ = value;
    return true;
  }
  if (property == kSensitivity) {
    sensitive_ = value;
    return true;
  }
  PropertyValue v;
  v.kind = PropertyValue::Kind::Bool;
  v.boolValue = value;
  return SetExtra(property, v);
}

bool StoredFeature::GetBoolProperty(const std::string& property, bool& out) const {
  if (property == kVisibility) {
    out = visible_;
    return true;
  }
  if (property == kSensitivity) {
    out = sensitive_;
    return true;
  }
  const PropertyValue* extra = Extra(property, PropertyValue::Kind::Bool);
  if (!extra) return false;
  out = extra->boolValue;
  return true;
}

int StoredFeature::OptionIndexByName(const std::string& name) const {
  // Options are compared by their "Name" text property, and options without one are skipped. On
  // duplicate names the first wins; no match gives -1.
  for (std::size_t i = 0; i < options.size(); ++i) {
    std::string optionName;
    if (options[i]->GetTextProperty("Name", optionName) && optionName == name)
      return static_cast<int>(i);
  }
  return -1;
}

FeatureOption* StoredFeature::CurrentOption() {
  // For lists currentInt_ is the selected index. OptionAt turns an index outside the options into
  // null, as happens with no options and the index 0.
  if (kind_ != ControlKind::List) return nullptr;
  return OptionAt(currentInt_);
}

FeatureOption* StoredFeature::OptionWithTextProperty(const std::string& property,
                                                     const std::string& value) {
  // The first option in order whose named text property equals the value is returned.
  for (auto& option : options) {
    std::string text;
    if (option->GetTextProperty(property, text) && text == value) return option.get();
  }
  return nullptr;
}

FeatureOption* StoredFeature::OptionAt(int index) {
  if (index < 0 || index >= static_cast<int>(options.size())) return nullptr;
  return options[static_cast<std::size_t>(index)].get();
}

void StoredFeature::SaveCurrentValue() {
  // All three pairs are copied whatever the kind, so RestoreOriginalValue later undoes any change
  // made since this call.
  originalInt_ = currentInt_;
  originalFloat_ = currentFloat_;
  originalText_ = currentText_;
}

void StoredFeature::RestoreOriginalValue() {
  currentInt_ = originalInt_;
  currentFloat_ = originalFloat_;
  currentText_ = originalText_;
}

bool ValueLimits::Admits(const std::string& text) const {
  // maxLength 0 means no limit, and the length counts bytes. With maxLength 3 and characters
  // "0123456789", "12" passes, "12a" fails on its characters and "1234" fails on length. Empty
  // text always passes the character test.
  if (maxLength != 0 && text.size() > maxLength) return false;
  return characters.empty() || text.find_first_not_of(characters) == std::string::npos;
}

std::string ValueLimits::Describe(bool integer) const {
  // For integers the cast truncates toward zero. Bounds 1 and 12 then read "1 to 12".
  auto number = [integer](double value) {
    return integer ? std::to_string(static_cast<long long>(value))
                   : FloatText(static_cast<float>(value));
  };
  if (bounded) return number(minimum) + " to " + number(maximum);
  // With no bounds, maxLength 12 and characters "0123456789" give "up to 12 of the characters
  // 0123456789". With no limits at all the text is "any number characters".
  std::string text = maxLength ? "up to " + std::to_string(maxLength) : std::string("any number");
  text += characters.empty() ? " characters" : " of the characters " + characters;
  return text;
}

void StoredFeature::ResetToDefault() {
  // Both current and original take the default, so a restore after a reset cannot bring back a
  // value from before it.
  currentInt_ = originalInt_ = defaultInt;
  currentFloat_ = originalFloat_ = defaultFloat;
  currentText_ = originalText_ = defaultText;
}

// ---- list-box groups ----

bool RecordGroup::SetIntProperty(const std::string& property, int value) {
  if (property == kRecordInFocus) {
    // -1 means no record is in focus, and otherwise the value must be 0 to count minus 1. With no
    // records, only -1 is accepted.
    if (value < -1 || value >= RecordCount()) return false;
    recordInFocus_ = value;
    return true;
  }
  // Any nonzero value sets the flag to true. Groups keep no extras, so every other name fails.
  if (property == kVisibility || property == kSensitivity)
    return SetBoolProperty(property, value != 0);
  return false;
}

bool RecordGroup::GetIntProperty(const std::string& property, int& out) const {
  if (property == kRecordInFocus) {
    out = recordInFocus_;
    return true;
  }
  bool flag;
  if (GetBoolProperty(property, flag)) {
    out = flag ? 1 : 0;
    return true;
  }
  return false;
}

// Groups keep no text properties, so both calls always fail.
bool RecordGroup::SetTextProperty(const std::string&, const std::string&) { return false; }
bool RecordGroup::GetTextProperty(const std::string&, std::string&) const { return false; }

bool RecordGroup::SetBoolProperty(const std::string& property, bool value) {
  if (property == kVisibility) {
    visible_ = value;
  } else if (property == kSensitivity) {
    sensitive_ = value;
  } else {
    return false;
  }
  return true;
}

bool RecordGroup::GetBoolProperty(const std::string& property, bool& out) const {
  if (property == kVisibility) {
    out = visible_;
  } else if (property == kSensitivity) {
    out = sensitive_;
  } else {
    return false;
  }
  return true;
}

std::size_t RecordGroup::OrderedPosition(const AttributeMap& record) const {
  // The scan starts at the end and steps back past each earlier record that belongs after the new
  // one while the new one does not belong after it. Take keys 1, 3, 5 and an order true when a is
  // greater than b. Adding 4 steps past 5, then stops at 3, giving 1, 3, 4, 5. Adding 3 stops at
  // the existing 3 at once and lands after it.
  std::size_t position = records_.size();
  while (position > 0) {
    const AttributeMap& before = keys_[position - 1];
    if (!order(before, record) || order(record, before)) break;
    --position;
  }
  return position;
}

bool RecordGroup::AddRecord(const AttributeMap& record) {
  std::vector<std::string> values;
  // Each field's value is read by field name, with "" passed as the default. The values are kept
  // in fields_ order. The key map is filled only when an order function is bound, so unordered
  // groups store empty keys. records_ and keys_ are inserted at the same position so their indices
  // stay parallel.
  values.reserve(fields_.size());
  AttributeMap key;
  for (const StoredFeature* field : fields_) {
    std::string value;
    record.loadMapVariable(field->name(), value, "");
    if (order) key[field->name()] = value;
    values.push_back(std::move(value));
  }
  const std::size_t position = order ? OrderedPosition(key) : records_.size();
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(position), std::move(values));
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(position), std::move(key));
  return true;
}

bool RecordGroup::LoadRecord(int index) {
  // Stored strings become the fields' current values by kind. atoi and atof give 0 for text that
  // is not numeric. The setters' results are ignored, so a rejected value leaves the field's
  // previous value in place.
  if (index < 0 || index >= RecordCount()) return false;
  const auto& values = records_[static_cast<std::size_t>(index)];
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    StoredFeature* field = fields_[i];
    const std::string& value = values[i];
    switch (field->kind()) {
      case ControlKind::Text: field->SetTextProperty(kCurrentText, value); break;
      case ControlKind::Int: field->SetIntProperty(kCurrentInt, std::atoi(value.c_str())); break;
      case ControlKind::Float:
        field->SetFloatProperty(kCurrentFloat, static_cast<float>(std::atof(value.c_str())));
        break;
      case ControlKind::List: {
        // A list field first matches an option by name. Failing that, the text is taken as an
        // index, and SetIntProperty rejects it when it is out of range.
        int option = field->OptionIndexByName(value);
        field->SetIntProperty(kCurrentInt, option >= 0 ? option : std::atoi(value.c_str()));
        break;
      }
      default: break;
    }
  }
  return true;
}

bool RecordGroup::RemoveRecord(int index) {
  if (index < 0 || index >= RecordCount()) return false;
  records_.erase(records_.begin() + index);
  keys_.erase(keys_.begin() + index);
  // Focus is clamped only when it now points past the end. Removing the last of 3 records with
  // focus 2 leaves focus 1; removing the only record leaves -1.
  if (recordInFocus_ >= RecordCount()) recordInFocus_ = RecordCount() - 1;
  return true;
}

void RecordGroup::RemoveAllRecords() {
  records_.clear();
  keys_.clear();
  // With no records, the only valid focus is -1.
  recordInFocus_ = -1;
}

// ---- the store ----

Feature* FeatureStore::FeatureAt(int index) {
  // Indices follow description order, shared by features and groups.
  if (index < 0 || index >= FeatureCount()) return nullptr;
  return order_[static_cast<std::size_t>(index)];
}

Feature* FeatureStore::FindFeature(const std::string& name) {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

StoredFeature* FeatureStore::FindValueFeature(const std::string& name) {
  Feature* feature = FindFeature(name);
  // Anything that is not a group was added through AddFeature as a StoredFeature, which is what
  // the cast relies on.
  if (!feature || feature->AsGroup()) return nullptr;
  return static_cast<StoredFeature*>(feature);
}

RecordGroup* FeatureStore::FindGroup(const std::string& name) {
  Feature* feature = FindFeature(name);
  if (!feature || !feature->AsGroup()) return nullptr;
  // Groups enter the store only through AddGroup, so the group pointer is a RecordGroup.
  return static_cast<RecordGroup*>(feature->AsGroup());
}

const std::string& FeatureStore::NameOf(const Feature* feature) const {
  // The static empty string is returned for pointers the store never added. It lives for the whole
  // program, so the returned reference stays valid.
  static const std::string none;
  auto it = names_.find(feature);
  return it == names_.end() ? none : it->second;
}

StoredFeature* FeatureStore::AddFeature(std::unique_ptr<StoredFeature> feature) {
  StoredFeature* raw = feature.get();
  // Features and groups share one name map, so a name taken by either is refused. The refused
  // object is still owned by the parameter and is destroyed when this function returns.
  if (!byName_.emplace(raw->name(), raw).second) return nullptr;
  names_.emplace(raw, raw->name());
  order_.push_back(raw);
  features_.push_back(std::move(feature));
  return raw;
}

RecordGroup* FeatureStore::AddGroup(std::unique_ptr<RecordGroup> group) {
  RecordGroup* raw = group.get();
  // The same rules as AddFeature apply. Only the owning vector differs.
  if (!byName_.emplace(raw->name(), raw).second) return nullptr;
  names_.emplace(raw, raw->name());
  order_.push_back(raw);
  groups_.push_back(std::move(group));
  return raw;
}

}  // namespace host
