// Host feature-store interface: the settings store, list-box groups, translation, log, pop-ups
// and the small utilities the plug-in reaches through the host framework (libDriverFeature).
#pragma once

#include <cstddef>
#include <map>
#include <string>

#define HOST_API __attribute__((visibility("default")))

class MasterFeatureList;
class Feature;
class FeatureOption;
class DynamicFeatureGroup;
class Translator;

// UTF-8 text as the host hands it out (translations, argument values).
class HOST_API UnicodeString {
 public:
  UnicodeString() = default;
  UnicodeString(const char* text) : text_(text ? text : "") {}
  UnicodeString(std::string text) : text_(std::move(text)) {}

  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  std::size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  operator const std::string&() const { return text_; }
  bool operator==(const UnicodeString& other) const = default;

 private:
  std::string text_;
};

// Text keys to text values: the host's argument map, a dialog's member list, a list-box record.
class HOST_API AttributeMap {
 public:
  std::string& operator[](const std::string& key) { return values_[key]; }

  // Copies the value of `key` into `out` and returns true when the key is present; otherwise
  // sets `out` to `fallback` (the empty text when null) and returns false.
  bool loadMapVariable(const std::string& key, std::string& out, const char* fallback) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
      out = it->second;
      return true;
    }
    out = fallback ? fallback : "";
    return false;
  }
  bool loadMapVariable(const std::string& key, UnicodeString& out, const char* fallback) const {
    std::string text;
    bool found = loadMapVariable(key, text, fallback);
    out = UnicodeString(std::move(text));
    return found;
  }

  bool contains(const std::string& key) const { return values_.count(key) != 0; }
  void erase(const std::string& key) { values_.erase(key); }
  void clear() { values_.clear(); }
  std::size_t size() const { return values_.size(); }

  using const_iterator = std::map<std::string, std::string>::const_iterator;
  const_iterator begin() const { return values_.begin(); }
  const_iterator end() const { return values_.end(); }

 private:
  std::map<std::string, std::string> values_;
};

// Feature types as Feature::Type() reports them; dialogs, buttons, labels and groups are 0.
enum FeatureType {
  kFeatureOther = 0,
  kFeatureOptionList = 1,
  kFeatureInteger = 2,
  kFeatureText = 3,
  kFeatureFloat = 4
};

// Kinds of generated output text (MasterFeatureList::GenerateOutput).
enum OutputKind { kOutputPostScriptHeader = 0, kOutputPostScriptSetup = 1, kOutputTicket = 2 };

class HOST_API FeatureOption {
 public:
  virtual ~FeatureOption() = default;
  virtual bool GetTextProperty(const std::string& property, std::string& out) const = 0;
  virtual bool SetTextProperty(const std::string& property, const std::string& value) = 0;
  virtual bool SetBoolProperty(const std::string& property, bool value) = 0;
};

class HOST_API Feature {
 public:
  virtual ~Feature() = default;
  virtual bool SetTextProperty(const std::string& property, const std::string& value) = 0;
  virtual bool SetIntProperty(const std::string& property, int value) = 0;
  virtual bool SetFloatProperty(const std::string& property, float value) = 0;
  virtual bool GetTextProperty(const std::string& property, std::string& out) const = 0;
  virtual bool GetIntProperty(const std::string& property, int& out) const = 0;
  virtual int Type() const = 0;
  // Index of the option whose "Name" is `name`, -1 when there is none.
  virtual int OptionIndexByName(const std::string& name) const = 0;
  virtual FeatureOption* CurrentOption() = 0;
  virtual FeatureOption* OptionWithTextProperty(const std::string& property,
                                                const std::string& value) = 0;
  virtual FeatureOption* OptionAt(int index) = 0;

  // The list-box group behind this feature, null for every other kind of feature.
  virtual DynamicFeatureGroup* AsGroup() { return nullptr; }
};

// A list box: records of text fields. Loading a record puts its values into the field features.
class HOST_API DynamicFeatureGroup : public Feature {
 public:
  virtual bool AddRecord(const AttributeMap& record) = 0;
  virtual int RecordCount() const = 0;
  virtual bool LoadRecord(int index) = 0;
  virtual bool RemoveRecord(int index) = 0;
  virtual void RemoveAllRecords() = 0;
  DynamicFeatureGroup* AsGroup() override { return this; }
};

class HOST_API MasterFeatureList {
 public:
  virtual ~MasterFeatureList() = default;
  virtual int FeatureCount() const = 0;
  virtual Feature* FeatureAt(int index) = 0;
  virtual Feature* FindFeature(const std::string& name) = 0;
  // Generates the ticket (kind 2) or one of the PostScript texts (kinds 0 and 1) from the
  // current settings. For the ticket, flag 1 asks for the queue-settings form, which also
  // carries the settings the device ticket leaves out.
  virtual bool GenerateOutput(std::string& out, int kind, int flag, const std::string& version,
                              const std::string& documentType) = 0;
};

class HOST_API Translator {
 public:
  virtual ~Translator() = default;
  virtual UnicodeString Translate(const std::string& key) const = 0;
  virtual std::string LocaleName() const = 0;
};

// Host objects; null when the host has none.
HOST_API MasterFeatureList* GetMasterFeatureList();
HOST_API Translator* FetchTranslator();
HOST_API DynamicFeatureGroup* FetchDynamicFeatureGroup(const std::string& name);

// Feature store functions: each returns success and leaves `out` unchanged on failure.
HOST_API bool GetFeatureIntValue(const std::string& feature, const std::string& property, int& out);
HOST_API bool GetFeatureTextValue(const std::string& feature, const std::string& property,
                                  std::string& out);
HOST_API bool GetFeatureFloatValue(const std::string& feature, const std::string& property,
                                   float& out);
HOST_API bool SetFeatureIntValue(const std::string& feature, const std::string& property,
                                 int value);
HOST_API bool SetFeatureTextValue(const std::string& feature, const std::string& property,
                                  const std::string& value);
HOST_API bool SetFeatureFloatValue(const std::string& feature, const std::string& property,
                                   float value);
HOST_API bool SetFeatureBoolValue(const std::string& feature, const std::string& property,
                                  bool value);
HOST_API bool SaveCurrentFeatureValues(const AttributeMap& features);
HOST_API bool RestoreOriginalFeatureValues(const AttributeMap& features);
HOST_API void SetFeaturesToDefaults();

// Pop-ups. Kinds "Error", "Warning", "Info", "Question"; a Question's answer reaches `callback`
// with `context`, kPopupYes meaning yes.
constexpr int kPopupYes = -8;
constexpr int kPopupNo = -9;
using PopupAnswerCallback = void (*)(void* context, int response);
HOST_API void RequestPopupDialog(const std::string& kind, const UnicodeString& message,
                                 const UnicodeString* caption, PopupAnswerCallback callback,
                                 void* context);

// Log. Level 1 is the most important, 4 is information.
HOST_API void LogMessage(int level, const std::string& category, const std::string& text);
// The host-owned buffer that LogStringMessage may be handed; callers may format into it.
HOST_API std::string& LogMessageBuffer();
HOST_API void LogStringMessage(int level, const std::string& category, const std::string& text);

// Index of `name` in table[0..lastIndex], or lastIndex + 1 when it is not there.
HOST_API int ParseAttributeList_LowLevel(const char* const* table, int lastIndex,
                                         const std::string& name);

HOST_API std::string itoa(long value);
// The login name of the user running the host; false when it cannot be found.
HOST_API bool GetCurrentUserName(std::string& name, bool fullName, bool fallBackToLogin);
// Local time now formatted with strftime-style `format`.
HOST_API bool GetCurrentTimeWithFormat(std::string& out, const std::string& format, bool local);
HOST_API void PulseProgressBar();

// Ends the process with `status` after the host has flushed its log and output.
[[noreturn]] HOST_API void EndProcess(int status);
