// Generates the output texts from the current settings: the OTIF ticket (the generic rule for
// features that name their own attribute, then the ticket callbacks in description order) and
// the PostScript texts of kinds 0 and 1 from the PostScript callbacks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/features/callback_guard.h"
#include "host/features/feature_store.h"
#include "host/ticket/ticket_writer.h"

namespace host {
namespace {

// Attribute-name properties and the ticket forms they belong in.
struct AttributeNameRule {
  const char* property;
  bool operationSection;
  bool settingsOnly;  // written only into the queue-settings form (flag 1)
};

constexpr AttributeNameRule kAttributeNameRules[] = {
    {"OTIFJTAttributeName", false, false},
    {"OTIFOAAttributeName", true, false},
    {"NonPTKTAttributeName", false, true},
    {"InstOptAttributeName", false, true},
};

// One attribute for a feature that names its own: an option's keyword, a number or a text.
void WriteGenericAttribute(TicketWriter& writer, StoredFeature& feature, const std::string& name) {
  std::string value;
  const char* syntax = nullptr;
  int number;
  float real;
  switch (feature.kind()) {
    case ControlKind::List:
      if (FeatureOption* option = feature.CurrentOption())
        option->GetTextProperty("OTIFCommand", value);
      syntax = "keyword";
      break;
    case ControlKind::Int:
      if (feature.GetIntProperty("CurrentIntValue", number)) value = std::to_string(number);
      syntax = "integer";
      break;
    case ControlKind::Float:
      if (feature.GetFloatProperty("CurrentFloatValue", real)) value = FloatText(real);
      syntax = "text";
      break;
    case ControlKind::Text:
      feature.GetTextProperty("CurrentTextValue", value);
      syntax = "text";
      break;
    default: return;
  }
  writer.AddAttribute(name, syntax, value, 0);
}

}  // namespace

bool FeatureStore::GenerateOutput(std::string& out, int kind, int flag,
                                  const std::string& ticketVersion,
                                  const std::string& documentType) {
  if (kind == kOutputTicket) {
    TicketWriter writer;
    for (Feature* feature : order_) {
      if (feature->AsGroup()) continue;
      auto* f = static_cast<StoredFeature*>(feature);
      for (const auto& rule : kAttributeNameRules) {
        std::string name;
        if (!f->GetTextProperty(rule.property, name) || name.empty()) continue;
        if (!rule.settingsOnly || flag == 1) {
          writer.SetSection(rule.operationSection ? TicketSection::Operation : TicketSection::Job);
          WriteGenericAttribute(writer, *f, name);
        }
        break;
      }
    }
    for (const CallbackBinding& binding : ticketCallbacks) {
      if (!binding.function) continue;
      writer.SetSection(binding.operationSection ? TicketSection::Operation : TicketSection::Job);
      // What a throwing callback added before it threw stays; the next callback runs.
      GuardedCallback(binding.name, [&] {
        reinterpret_cast<TicketCallback>(binding.function)(nullptr, &writer, nullptr);
      });
    }
    out = writer.Text(ticketVersion, documentType);
    return true;
  }
  if (kind == kOutputPostScriptHeader || kind == kOutputPostScriptSetup) {
    out.clear();
    for (const CallbackBinding& binding : postScriptCallbacks) {
      if (binding.kind != kind || !binding.function) continue;
      std::string text;
      // A callback that throws may have left half a text: none of it goes out.
      if (!GuardedCallback(binding.name, [&] {
            reinterpret_cast<PostScriptCallback>(binding.function)(this, text);
          }))
        continue;
      if (text.empty()) continue;
      out += text;
      if (out.back() != '\n') out += '\n';
    }
    return true;
  }
  return false;
}

}  // namespace host
