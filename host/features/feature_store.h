// The host's feature store: named features with typed properties, options and list-box groups,
// built from the printer's feature description.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/api/features.h"
#include "host/api/job_output.h"
#include "host/host.h"

namespace host {

// A property value of one of the four kinds the store keeps.
struct PropertyValue {
  enum class Kind { Int, Text, Float, Bool };
  Kind kind = Kind::Text;
  int intValue = 0;
  float floatValue = 0.0f;
  std::string textValue;
  bool boolValue = false;
};

// One option of a list feature: its text properties and whether it shows.
class StoredOption final : public FeatureOption {
 public:
  bool GetTextProperty(const std::string& property, std::string& out) const override;
  bool SetTextProperty(const std::string& property, const std::string& value) override;
  bool SetBoolProperty(const std::string& property, bool value) override;
  bool GetBoolProperty(const std::string& property, bool& out) const;

  std::vector<std::pair<std::string, std::string>> texts;  // in description order
  bool visible = true;
  bool sensitive = true;
};

// How a feature appears in the description; everything but the four value types is kind 0.
enum class ControlKind { List, Int, Text, Float, Dialog, Button, Tab, Label, Group };

// What a user may enter into a control, as the window's spin box or entry field allows it: the
// bounds of an integer or number, and the length and characters of a text. The plug-in's own
// writes are not held to them; a user's change (ChangeFeature) is.
struct ValueLimits {
  bool bounded = false;  // minimum and maximum hold, both inclusive
  double minimum = 0.0;
  double maximum = 0.0;
  std::size_t maxLength = 0;  // in bytes; 0 for no limit
  std::string characters;     // the bytes a text may hold; empty for any

  bool Admits(double value) const { return !bounded || (value >= minimum && value <= maximum); }
  bool Admits(const std::string& text) const;
  // "1 to 12", "up to 12 of the characters 0123456789", for messages.
  std::string Describe(bool integer) const;
};

// A feature of the description with its current, saved and default values.
class StoredFeature : public Feature {
 public:
  StoredFeature(std::string name, ControlKind kind);

  bool SetTextProperty(const std::string& property, const std::string& value) override;
  bool SetIntProperty(const std::string& property, int value) override;
  bool SetFloatProperty(const std::string& property, float value) override;
  bool GetTextProperty(const std::string& property, std::string& out) const override;
  bool GetIntProperty(const std::string& property, int& out) const override;
  int Type() const override;
  int OptionIndexByName(const std::string& name) const override;
  FeatureOption* CurrentOption() override;
  FeatureOption* OptionWithTextProperty(const std::string& property,
                                        const std::string& value) override;
  FeatureOption* OptionAt(int index) override;

  bool GetFloatProperty(const std::string& property, float& out) const;
  bool SetBoolProperty(const std::string& property, bool value);
  bool GetBoolProperty(const std::string& property, bool& out) const;

  // Current value to original (save) and back (restore), and back to the default.
  void SaveCurrentValue();
  void RestoreOriginalValue();
  void ResetToDefault();

  const std::string& name() const { return name_; }
  ControlKind kind() const { return kind_; }

  // Values as loaded from the description.
  int defaultInt = 0;
  float defaultFloat = 0.0f;
  std::string defaultText;
  std::vector<std::unique_ptr<StoredOption>> options;
  ValueLimits limits;
  std::string onChange;  // callback names separated by blanks, empty when none
  std::string onPress;   // one callback name, empty when none

 private:
  bool SetExtra(const std::string& property, const PropertyValue& value);
  const PropertyValue* Extra(const std::string& property, PropertyValue::Kind kind) const;

  std::string name_;
  ControlKind kind_;
  int currentInt_ = 0, originalInt_ = 0;
  float currentFloat_ = 0.0f, originalFloat_ = 0.0f;
  std::string currentText_, originalText_;
  bool visible_ = true;
  bool sensitive_ = true;
  std::unordered_map<std::string, PropertyValue> extra_;
};

// The plug-in function that orders a list box: true when record `a` belongs after record `b`.
using RecordOrder = bool (*)(const AttributeMap& a, const AttributeMap& b);

// A list-box group: the features that are its fields, and the records loaded into them.
class RecordGroup final : public DynamicFeatureGroup {
 public:
  explicit RecordGroup(std::string name) : name_(std::move(name)) {}

  bool SetTextProperty(const std::string& property, const std::string& value) override;
  bool SetIntProperty(const std::string& property, int value) override;
  bool SetFloatProperty(const std::string&, float) override { return false; }
  bool GetTextProperty(const std::string& property, std::string& out) const override;
  bool GetIntProperty(const std::string& property, int& out) const override;
  int Type() const override { return kFeatureOther; }
  int OptionIndexByName(const std::string&) const override { return -1; }
  FeatureOption* CurrentOption() override { return nullptr; }
  FeatureOption* OptionWithTextProperty(const std::string&, const std::string&) override {
    return nullptr;
  }
  FeatureOption* OptionAt(int) override { return nullptr; }

  bool AddRecord(const AttributeMap& record) override;
  int RecordCount() const override { return static_cast<int>(records_.size()); }
  bool LoadRecord(int index) override;
  bool RemoveRecord(int index) override;
  void RemoveAllRecords() override;

  bool SetBoolProperty(const std::string& property, bool value);
  bool GetBoolProperty(const std::string& property, bool& out) const;

  const std::string& name() const { return name_; }
  const std::vector<StoredFeature*>& fields() const { return fields_; }
  const std::vector<std::vector<std::string>>& records() const { return records_; }
  void AddField(StoredFeature* field) { fields_.push_back(field); }

  std::string onChange;
  // The ordering function the description names ("sort"), bound with the plug-in; without one
  // records stay in the order they were added.
  std::string sort;
  RecordOrder order = nullptr;

 private:
  // Where an added record goes in an ordered group: before every record at the end of the list
  // that belongs after it while it does not belong after that record. Records that compare
  // alike, either way, keep the order they were added in, so an order that is not strict (a
  // record "after" its equal) still places records predictably.
  std::size_t OrderedPosition(const AttributeMap& record) const;

  std::string name_;
  std::vector<StoredFeature*> fields_;
  std::vector<std::vector<std::string>> records_;
  std::vector<AttributeMap> keys_;  // the records as maps, for the ordering function
  int recordInFocus_ = -1;
  bool visible_ = true;
  bool sensitive_ = true;
};

// The whole number in decimal that `text` holds and nothing after it, when an int holds it.
bool ParseWholeNumber(const std::string& text, int& out);

// The callbacks an on-change binding names, in order: names separated by blanks.
std::vector<std::string> CallbackNames(const std::string& binding);

// One ticket or PostScript callback of the description, resolved when the plug-in is bound.
struct CallbackBinding {
  std::string name;
  bool operationSection = false;  // ticket callbacks: the section their attributes go to
  int kind = 0;                   // PostScript callbacks: output kind 0 or 1
  void* function = nullptr;
};

class FeatureStore final : public MasterFeatureList {
 public:
  int FeatureCount() const override { return static_cast<int>(order_.size()); }
  Feature* FeatureAt(int index) override;
  Feature* FindFeature(const std::string& name) override;
  bool GenerateOutput(std::string& out, int kind, int flag, const std::string& version,
                      const std::string& documentType) override;

  StoredFeature* FindValueFeature(const std::string& name);
  RecordGroup* FindGroup(const std::string& name);
  const std::vector<Feature*>& Features() const { return order_; }
  const std::string& NameOf(const Feature* feature) const;

  // Building, used by the description loader.
  StoredFeature* AddFeature(std::unique_ptr<StoredFeature> feature);
  RecordGroup* AddGroup(std::unique_ptr<RecordGroup> group);
  std::vector<CallbackBinding> ticketCallbacks;
  std::vector<CallbackBinding> postScriptCallbacks;
  std::string model;
  std::string version;

 private:
  std::vector<std::unique_ptr<StoredFeature>> features_;
  std::vector<std::unique_ptr<RecordGroup>> groups_;
  std::vector<Feature*> order_;  // every feature and group in description order
  std::unordered_map<std::string, Feature*> byName_;
  std::unordered_map<const Feature*, std::string> names_;
};

}  // namespace host
