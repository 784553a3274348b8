// The host's job ticket builder: attribute tree in memory, written as line-based OTIF XML.
#include "host/ticket/ticket_writer.h"

#include <array>
#include <string_view>

namespace host {

struct TicketWriter::Node : TicketCommand {
  const TicketWriter* owner = nullptr;
  std::string name;
  std::string syntax;
  std::string value;
  bool container = false;
  bool mustHonor = false;
  std::vector<Node*> members;
};

namespace {

constexpr std::string_view kDefaultVersion = kTicketVersion;
constexpr std::string_view kDefaultDocumentType = kTicketDocumentType;

// Every syntax the ticket knows, and how it may be used: with a value (add attribute, add
// member) or as a container of members (add collection, add member collection). A range of
// integers is sent as a container of its two bounds.
struct SyntaxRow {
  std::string_view name;
  bool valued;
  bool container;
};

constexpr std::array<SyntaxRow, 12> kSyntaxes{{
    {"keyword", true, false},
    {"name", true, false},
    {"text", true, false},
    {"integer", true, false},
    {"enum", true, false},
    {"rangeOfInteger", true, true},
    {"dateTime", true, false},
    {"octetString", true, false},
    {"mimeMediaType", true, false},
    {"uri", true, false},
    {"collection", false, true},
    {"1setOf", false, true},
}};

const SyntaxRow* FindSyntax(const std::string& syntax) {
  for (const SyntaxRow& row : kSyntaxes) {
    if (row.name == syntax) return &row;
  }
  return nullptr;
}

bool ValuedSyntax(const std::string& syntax) {
  const SyntaxRow* row = FindSyntax(syntax);
  return row != nullptr && row->valued;
}

bool ContainerSyntax(const std::string& syntax) {
  const SyntaxRow* row = FindSyntax(syntax);
  return row != nullptr && row->container;
}

enum class TextContext {
  Markup,         // element text or a quoted attribute value
  SystemLiteral,  // the DTD name inside the DOCTYPE's double quotes: no entities there
};

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Appends text so that it is well-formed XML 1.0 in UTF-8 that stays on one line. Each maximal
// ill-formed UTF-8 subsequence becomes one U+FFFD; the two code points XML forbids among valid
// ones (U+FFFE, U+FFFF) are replaced likewise.
void AppendClean(std::string& out, std::string_view text, TextContext context) {
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);

    // ASCII: markup characters and the three allowed control characters are escaped; the other
    // control characters cannot appear in XML 1.0 at all.
    if (lead < 0x80) {
      ++i;
      if (context == TextContext::SystemLiteral) {
        if (lead >= 0x20 && lead != '"') out += static_cast<char>(lead);
        continue;
      }
      switch (lead) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default:
          if (lead >= 0x20) out += static_cast<char>(lead);
          break;
      }
      continue;
    }

    // A multi-byte sequence: its length and the range of its second byte follow from the lead
    // byte, which rules out overlong forms, surrogates and code points above U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead == 0xE0) {
      length = 3;
      low = 0xA0;
    } else if (lead == 0xED) {
      length = 3;
      high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      length = 3;
    } else if (lead == 0xF0) {
      length = 4;
      low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      length = 4;
    } else if (lead == 0xF4) {
      length = 4;
      high = 0x8F;
    } else {
      out += kReplacementCharacter;
      ++i;
      continue;
    }

    size_t end = i + 1;
    bool complete = true;
    for (size_t k = 1; k < length; ++k, ++end) {
      if (end >= size) {
        complete = false;
        break;
      }
      const auto byte = static_cast<unsigned char>(text[end]);
      const unsigned char min = k == 1 ? low : 0x80;
      const unsigned char max = k == 1 ? high : 0xBF;
      if (byte < min || byte > max) {
        complete = false;
        break;
      }
    }
    // An incomplete sequence is replaced up to the byte that broke it; that byte starts afresh.
    if (!complete) {
      out += kReplacementCharacter;
      i = end;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    if (sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF") {
      out += kReplacementCharacter;
    } else {
      out += sequence;
    }
    i = end;
  }
}

}  // namespace

TicketWriter::TicketWriter() = default;
TicketWriter::~TicketWriter() = default;

void TicketWriter::SetSection(TicketSection section) { section_ = section; }

TicketWriter::Node* TicketWriter::NewNode(Node* parent, const std::string& name,
                                          const std::string& syntax, const std::string& value,
                                          bool container, bool mustHonor) {
  auto node = std::make_unique<Node>();
  node->owner = this;
  node->name = name;
  node->syntax = syntax;
  node->value = value;
  node->container = container;
  node->mustHonor = mustHonor;
  Node* handle = node.get();
  nodes_.push_back(std::move(node));

  if (parent != nullptr) {
    parent->members.push_back(handle);
  } else if (section_ == TicketSection::Operation) {
    operationAttributes_.push_back(handle);
  } else {
    jobAttributes_.push_back(handle);
  }
  return handle;
}

// The node behind a handle, when it is a container that this writer made; null otherwise.
TicketWriter::Node* TicketWriter::ContainerOf(TicketCommand* handle) const {
  auto* node = dynamic_cast<Node*>(handle);
  if (node == nullptr || node->owner != this || !node->container) return nullptr;
  return node;
}

TicketCommand* TicketWriter::AddAttribute(const std::string& name, const std::string& syntax,
                                          const std::string& value, int flag) {
  if (name.empty() || !ValuedSyntax(syntax)) return nullptr;
  return NewNode(nullptr, name, syntax, value, false, flag != 0);
}

TicketCommand* TicketWriter::AddCollection(const std::string& name, const std::string& syntax,
                                           int /*flag*/) {
  if (name.empty() || !ContainerSyntax(syntax)) return nullptr;
  return NewNode(nullptr, name, syntax, std::string(), true, false);
}

TicketCommand* TicketWriter::AddMember(TicketCommand* parent, const std::string& name,
                                       const std::string& syntax, const std::string& value) {
  Node* container = ContainerOf(parent);
  if (container == nullptr || name.empty() || !ValuedSyntax(syntax)) return nullptr;
  return NewNode(container, name, syntax, value, false, false);
}

TicketCommand* TicketWriter::AddMemberCollection(TicketCommand* parent, const std::string& name,
                                                 const std::string& syntax) {
  Node* container = ContainerOf(parent);
  if (container == nullptr || name.empty() || !ContainerSyntax(syntax)) return nullptr;
  return NewNode(container, name, syntax, std::string(), true, false);
}

// Writes one attribute element and, for a container, its members, one element per line. The
// value is cleaned before the element is closed so that a value with nothing printable left
// still gives a self-closing element: "><" on a line would be split by the PJL wrapper.
void TicketWriter::AppendAttribute(std::string& out, const Node& node) {
  out += "<attribute name=\"";
  AppendClean(out, node.name, TextContext::Markup);
  out += "\" syntax=\"";
  out += node.syntax;
  out += '"';
  if (node.mustHonor) out += " must-honor=\"true\"";

  if (node.container) {
    out += ">\n";
    for (const Node* member : node.members) AppendAttribute(out, *member);
    out += "</attribute>\n";
    return;
  }

  std::string value;
  AppendClean(value, node.value, TextContext::Markup);
  if (value.empty()) {
    out += "/>\n";
    return;
  }
  out += '>';
  out += value;
  out += "</attribute>\n";
}

std::string TicketWriter::Text(const std::string& version, const std::string& documentType) const {
  std::string out;
  out.reserve(256 + nodes_.size() * 80);

  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE otif SYSTEM \"";
  AppendClean(out, documentType.empty() ? kDefaultDocumentType : documentType,
              TextContext::SystemLiteral);
  out += "\">\n<otif version=\"";
  AppendClean(out, version.empty() ? kDefaultVersion : version, TextContext::Markup);
  out += "\">\n";

  out += "<operation-attributes>\n";
  for (const Node* node : operationAttributes_) AppendAttribute(out, *node);
  out += "</operation-attributes>\n";

  out += "<job-attributes>\n";
  for (const Node* node : jobAttributes_) AppendAttribute(out, *node);
  out += "</job-attributes>\n";

  out += "</otif>\n";
  return out;
}

}  // namespace host
