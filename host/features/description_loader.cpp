// Reads the printer's feature description (XML) into a feature store and checks it: unique
// names, valid defaults, declared group fields, known callback sections and kinds.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>

#include "host/features/feature_store.h"
#include "host/features/store_state.h"
#include "host/host.h"

namespace host {
namespace {

struct ControlKindName {
  const char* name;
  ControlKind kind;
};

// Maps a feature's type attribute to its ControlKind by exact, case-sensitive name.
// ParseControlKind fails for any other text, including the empty value of a missing attribute.
constexpr ControlKindName kControlKinds[] = {
    {"list", ControlKind::List},   {"int", ControlKind::Int},       {"text", ControlKind::Text},
    {"float", ControlKind::Float}, {"dialog", ControlKind::Dialog}, {"button", ControlKind::Button},
    {"tab", ControlKind::Tab},     {"label", ControlKind::Label},
};

bool ParseControlKind(const char* text, ControlKind& kind) {
  for (const auto& row : kControlKinds) {
    if (std::strcmp(row.name, text) == 0) {
      kind = row.kind;
      return true;
    }
  }
  return false;
}

// Accepts only "true"/"1" and "false"/"0". On any other text out is left unchanged and the caller
// reports the error.
bool ParseBool(const char* text, bool& out) {
  if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) {
    out = true;
    return true;
  }
  if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0) {
    out = false;
    return true;
  }
  return false;
}

// A finite number: "nan" and "inf" are no setting's value.
bool ParseFloat(const char* text, float& out) {
  // strtof on an empty text would return 0 with end at the terminator and pass the next check, so
  // an empty text is refused here. "1.5x" fails on its trailing characters, and "1e999" overflows
  // to infinity and fails isfinite.
  if (!*text) return false;
  char* end = nullptr;
  float value = std::strtof(text, &end);
  if (*end || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// Where an error is: the element and its name attribute, e.g. feature "Duplex".
std::string Where(const pugi::xml_node& node) {
  // A node without a name attribute gives the bare element name.
  std::string where = node.name();
  if (auto name = node.attribute("name")) where += std::string(" \"") + name.value() + "\"";
  return where;
}

// Fills one FeatureStore while walking the document. Each Load step stops at the first problem,
// sets error through Fail and returns false, and Load then returns at once.
class Loader {
 public:
  explicit Loader(FeatureStore& store) : store_(store) {}

  bool Load(const pugi::xml_document& doc, std::string& error) {
    pugi::xml_node root = doc.child("driver-description");
    if (!root) return Fail("the root element is not driver-description", error);
    // A missing model or version attribute reads as an empty string.
    store_.model = root.attribute("model").value();
    store_.version = root.attribute("version").value();
    // Children are handled in document order and the store grows as they go, so a group can only
    // name features that come before it. Comments and text nodes are skipped.
    for (pugi::xml_node node : root.children()) {
      if (node.type() != pugi::node_element) continue;
      std::string name = node.name();
      bool ok = name == "feature"                ? LoadFeature(node, error)
                : name == "group"                ? LoadGroup(node, error)
                : name == "ticket-callbacks"     ? LoadTicketCallbacks(node, error)
                : name == "postscript-callbacks" ? LoadPostScriptCallbacks(node, error)
                                                 : Fail("unknown element " + Where(node), error);
      if (!ok) return false;
    }
    return true;
  }

 private:
  // Returns false so that each check can end with return Fail(...).
  static bool Fail(const std::string& message, std::string& error) {
    error = message;
    return false;
  }

  bool LoadFeature(const pugi::xml_node& node, std::string& error) {
    std::string name = node.attribute("name").value();
    if (name.empty()) return Fail("a feature has no name", error);
    ControlKind kind;
    if (!ParseControlKind(node.attribute("type").value(), kind))
      return Fail(Where(node) + " has an unknown type \"" + node.attribute("type").value() + "\"",
                  error);
    // feature owns the new feature until AddFeature takes it, so any early Fail frees it; f is a
    // shorthand for the same object.
    auto feature = std::make_unique<StoredFeature>(name, kind);
    StoredFeature& f = *feature;

    for (pugi::xml_node option : node.children("option")) {
      auto opt = std::make_unique<StoredOption>();
      // visible and sensitive are parsed as booleans. Every other attribute is kept as a text pair
      // in document order, and the option's Name is then read back from these through
      // GetTextProperty.
      for (pugi::xml_attribute attr : option.attributes()) {
        std::string key = attr.name();
        if (key == "visible" || key == "sensitive") {
          bool value;
          if (!ParseBool(attr.value(), value))
            return Fail(Where(node) + " has an option with a bad " + key + " value", error);
          (key == "visible" ? opt->visible : opt->sensitive) = value;
        } else {
          opt->texts.emplace_back(key, attr.value());
        }
      }
      std::string optionName;
      if (!opt->GetTextProperty("Name", optionName) || optionName.empty())
        return Fail(Where(node) + " has an option without a Name", error);
      // Checked before push_back, so a name is compared only with the earlier options of the same
      // feature.
      if (f.OptionIndexByName(optionName) >= 0)
        return Fail(Where(node) + " has two options named \"" + optionName + "\"", error);
      f.options.push_back(std::move(opt));
    }
    // Only a list may have options, and a list must have at least one.
    if (kind != ControlKind::List && !f.options.empty())
      return Fail(Where(node) + " has options but is not a list", error);

    const char* defaultText = node.attribute("default").value();
    // The default attribute is an option index for a list, a whole number for int, a finite number
    // for float and raw text for text; other kinds must have none. An empty default skips parsing
    // and keeps the constructed value.
    switch (kind) {
      case ControlKind::List:
        if (f.options.empty()) return Fail(Where(node) + " is a list without options", error);
        if (*defaultText && !ParseWholeNumber(defaultText, f.defaultInt))
          return Fail(Where(node) + " has a default that is not an option index", error);
        // Runs even when no default was given. With three options the index must be 0, 1 or 2, so
        // "3" fails.
        if (f.defaultInt < 0 || f.defaultInt >= static_cast<int>(f.options.size()))
          return Fail(Where(node) + " has a default outside its options", error);
        break;
      case ControlKind::Int:
        if (*defaultText && !ParseWholeNumber(defaultText, f.defaultInt))
          return Fail(Where(node) + " has a default that is not an integer", error);
        break;
      case ControlKind::Float:
        if (*defaultText && !ParseFloat(defaultText, f.defaultFloat))
          return Fail(Where(node) + " has a default that is not a number", error);
        break;
      case ControlKind::Text: f.defaultText = defaultText; break;
      default:
        if (*defaultText) return Fail(Where(node) + " cannot have a default", error);
        break;
    }
    // Limits are checked against the parsed default before ResetToDefault is called, so a refused
    // default stops the load first.
    if (!LoadLimits(node, f, error)) return false;
    f.ResetToDefault();

    // Feature-level visible and sensitive become the Visibility and Sensitivity properties. An
    // absent attribute leaves the property untouched.
    for (const char* key : {"visible", "sensitive"}) {
      if (auto attr = node.attribute(key)) {
        bool value;
        if (!ParseBool(attr.value(), value))
          return Fail(Where(node) + " has a bad " + key + " value", error);
        f.SetBoolProperty(std::strcmp(key, "visible") == 0 ? "Visibility" : "Sensitivity", value);
      }
    }
    f.onChange = node.attribute("on-change").value();
    f.onPress = node.attribute("on-press").value();
    // on-press is accepted only on buttons, while on-change is accepted on any kind.
    if (!f.onPress.empty() && kind != ControlKind::Button)
      return Fail(Where(node) + " has on-press but is not a button", error);

    for (pugi::xml_node property : node.children("property")) {
      if (!LoadProperty(f, node, property, error)) return false;
    }
    // option and property children are handled above. Any other element child is an error, while
    // comments and text are ignored.
    for (pugi::xml_node child : node.children()) {
      std::string childName = child.name();
      if (child.type() == pugi::node_element && childName != "option" && childName != "property")
        return Fail(Where(node) + " has an unknown child " + childName, error);
    }
    // A false from AddFeature is reported as a duplicate name.
    if (!store_.AddFeature(std::move(feature)))
      return Fail("two features are named \"" + name + "\"", error);
    return true;
  }

  // min and max bound an int or float feature (both or neither, the default between them);
  // max-length and characters restrict a text feature.
  static bool LoadLimits(const pugi::xml_node& node, StoredFeature& f, std::string& error) {
    ValueLimits& limits = f.limits;
    const pugi::xml_attribute min = node.attribute("min");
    const pugi::xml_attribute max = node.attribute("max");
    const bool number = f.kind() == ControlKind::Int || f.kind() == ControlKind::Float;
    // If either min or max is present, the checks run: both must be present, parse for the
    // feature's kind and satisfy min <= max. For an int feature with min "1", max "10" and default
    // "0", the Admits check fails.
    if (min || max) {
      if (!number) return Fail(Where(node) + " has min or max but is not an int or float", error);
      if (!min || !max) return Fail(Where(node) + " needs both min and max", error);
      if (f.kind() == ControlKind::Int) {
        int low, high;
        if (!ParseWholeNumber(min.value(), low) || !ParseWholeNumber(max.value(), high))
          return Fail(Where(node) + " has a min or max that is not an integer", error);
        limits.minimum = low;
        limits.maximum = high;
      } else {
        float low, high;
        if (!ParseFloat(min.value(), low) || !ParseFloat(max.value(), high))
          return Fail(Where(node) + " has a min or max that is not a number", error);
        limits.minimum = low;
        limits.maximum = high;
      }
      if (limits.minimum > limits.maximum)
        return Fail(Where(node) + " has a min greater than its max", error);
      limits.bounded = true;
      const double defaultValue =
          f.kind() == ControlKind::Int ? f.defaultInt : static_cast<double>(f.defaultFloat);
      if (!limits.Admits(defaultValue))
        return Fail(Where(node) + " has a default outside min and max", error);
    }
    const pugi::xml_attribute maxLength = node.attribute("max-length");
    const pugi::xml_attribute characters = node.attribute("characters");
    if (maxLength || characters) {
      if (f.kind() != ControlKind::Text)
        return Fail(Where(node) + " has max-length or characters but is not a text", error);
      // With characters alone, length stays 0 and maxLength is set to 0. A max-length of "0" or
      // "-3" fails the positive check.
      int length = 0;
      if (maxLength && (!ParseWholeNumber(maxLength.value(), length) || length < 1))
        return Fail(Where(node) + " has a max-length that is not a positive integer", error);
      limits.maxLength = static_cast<std::size_t>(length);
      limits.characters = characters.value();
      // An absent characters attribute gives an empty list, which is accepted; a present but empty
      // one is not.
      if (characters && limits.characters.empty())
        return Fail(Where(node) + " has an empty characters list", error);
      // The text default is checked against the new length and character limits as well.
      if (!limits.Admits(f.defaultText))
        return Fail(Where(node) + " has a default that its max-length or characters refuse", error);
    }
    return true;
  }

  bool LoadProperty(StoredFeature& f, const pugi::xml_node& node, const pugi::xml_node& property,
                    std::string& error) {
    std::string name = property.attribute("name").value();
    // A property without a type is text. A type other than text, int, float or bool leaves ok
    // false, as does a value that fails to parse or a setter returning false; all of these give
    // the same bad-property error. A missing value reads as empty text.
    std::string type = property.attribute("type") ? property.attribute("type").value() : "text";
    const char* value = property.attribute("value").value();
    if (name.empty()) return Fail(Where(node) + " has a property without a name", error);
    bool ok = false;
    if (type == "text") {
      ok = f.SetTextProperty(name, value);
    } else if (type == "int") {
      int parsed;
      ok = ParseWholeNumber(value, parsed) && f.SetIntProperty(name, parsed);
    } else if (type == "float") {
      float parsed;
      ok = ParseFloat(value, parsed) && f.SetFloatProperty(name, parsed);
    } else if (type == "bool") {
      bool parsed;
      ok = ParseBool(value, parsed) && f.SetBoolProperty(name, parsed);
    }
    if (!ok) return Fail(Where(node) + " has a bad property \"" + name + "\"", error);
    return true;
  }

  bool LoadGroup(const pugi::xml_node& node, std::string& error) {
    std::string name = node.attribute("name").value();
    if (name.empty()) return Fail("a group has no name", error);
    auto group = std::make_unique<RecordGroup>(name);
    // Each field must name a feature already loaded whose Type is not kFeatureOther, and the group
    // needs at least one field.
    for (pugi::xml_node field : node.children("field")) {
      std::string fieldName = field.attribute("name").value();
      StoredFeature* feature = store_.FindValueFeature(fieldName);
      if (!feature)
        return Fail(Where(node) + " has field \"" + fieldName + "\" that is not a feature", error);
      if (feature->Type() == kFeatureOther)
        return Fail(Where(node) + " has field \"" + fieldName + "\" that holds no value", error);
      group->AddField(feature);
    }
    if (group->fields().empty()) return Fail(Where(node) + " has no fields", error);
    group->onChange = node.attribute("on-change").value();
    group->sort = node.attribute("sort").value();
    // A false from AddGroup gets the same duplicate-name message as features.
    if (!store_.AddGroup(std::move(group)))
      return Fail("two features are named \"" + name + "\"", error);
    return true;
  }

  bool LoadTicketCallbacks(const pugi::xml_node& node, std::string& error) {
    // Only callback children are read. Other children of the section are ignored without error,
    // unlike children of a feature.
    for (pugi::xml_node callback : node.children("callback")) {
      CallbackBinding binding;
      binding.name = callback.attribute("name").value();
      // section defaults to job, and operationSection is true only for "operation".
      std::string section =
          callback.attribute("section") ? callback.attribute("section").value() : "job";
      if (binding.name.empty()) return Fail("a ticket callback has no name", error);
      if (section != "job" && section != "operation")
        return Fail("ticket callback \"" + binding.name + "\" has an unknown section", error);
      binding.operationSection = section == "operation";
      store_.ticketCallbacks.push_back(binding);
    }
    return true;
  }

  bool LoadPostScriptCallbacks(const pugi::xml_node& node, std::string& error) {
    for (pugi::xml_node callback : node.children("callback")) {
      CallbackBinding binding;
      binding.name = callback.attribute("name").value();
      if (binding.name.empty()) return Fail("a PostScript callback has no name", error);
      // ParseWholeNumber must succeed, and the kind must equal kOutputPostScriptHeader or
      // kOutputPostScriptSetup.
      if (!ParseWholeNumber(callback.attribute("kind").value(), binding.kind) ||
          (binding.kind != kOutputPostScriptHeader && binding.kind != kOutputPostScriptSetup))
        return Fail("PostScript callback \"" + binding.name + "\" needs kind 0 or 1", error);
      store_.postScriptCallbacks.push_back(binding);
    }
    return true;
  }

  FeatureStore& store_;
};

bool LoadParsed(const pugi::xml_document& doc, std::string& error) {
  // The load goes into a fresh store, which replaces the shared one only on success. After a
  // failure the shared state is left as it was and the partial store is freed.
  auto store = std::make_unique<FeatureStore>();
  Loader loader(*store);
  if (!loader.Load(doc, error)) return false;
  SharedStoreState().store = std::move(store);
  return true;
}

}  // namespace

bool LoadDescription(const std::string& path, std::string& error) {
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_file(path.c_str());
  if (!result) {
    // pugixml's description and the byte offset of the parse error, prefixed by the path.
    error = path + ": " + result.description() + " at byte " + std::to_string(result.offset);
    return false;
  }
  if (!LoadParsed(doc, error)) {
    // Loader errors get the same path prefix, e.g. "<path>: a feature has no name".
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool LoadDescriptionText(const std::string& xml, std::string& error) {
  pugi::xml_document doc;
  // Parses from memory by size, so the text needs no terminator, and its errors carry no path.
  pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
  if (!result) {
    error = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    return false;
  }
  return LoadParsed(doc, error);
}

}  // namespace host
