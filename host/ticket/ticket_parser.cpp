// Reading a job ticket back: the file read whole under a size limit, parsed by pugixml and
// indexed by attribute name, and the loader entry the plug-in names by its tag handler.
#include "host/ticket/ticket_parser.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/host.h"

namespace host {
namespace {

constexpr const char* kLogCategory = "DriverFeature";
constexpr int kFailureLevel = 1;
constexpr const char* kAttributeElement = "attribute";
constexpr const char* kRootElement = "otif";

// Tag handlers and the plug-in entries that load a ticket for them.
struct TagHandlerRow {
  const char* tagHandler;
  const char* loader;
};
constexpr TagHandlerRow kTagHandlers[] = {
    {"JobTicketPTKTTagHandler", "PTKTJobTicketLoader"},
};

std::unique_ptr<TicketParser>& CurrentParser() {
  static std::unique_ptr<TicketParser> parser;
  return parser;
}

std::string& LastError() {
  static std::string error;
  return error;
}

pugi::xml_node NodeOf(const XMLNode* node) {
  // XMLNode is the plug-in's name for pugixml's node record.
  return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(const_cast<XMLNode*>(node)));
}

XMLNode* HandleOf(pugi::xml_node node) {
  return node ? reinterpret_cast<XMLNode*>(node.internal_object()) : nullptr;
}

pugi::xml_node NextAttributeElement(pugi::xml_node node) {
  while (node &&
         !(node.type() == pugi::node_element && std::strcmp(node.name(), kAttributeElement) == 0))
    node = node.next_sibling();
  return node;
}

bool Refuse(const std::string& error) {
  LastError() = error;
  LogMessage(kFailureLevel, kLogCategory, error);
  return false;
}

}  // namespace

bool TicketParser::Parse(std::string_view text, const std::string& source, std::string& error) {
  document_.reset();
  firstByName_.clear();
  if (text.size() > kTicketSizeLimit) {
    error = source + " is not a job ticket: it is larger than 16 MB";
    return false;
  }
  // No DTD is read and no entity other than XML's own is expanded: a DOCTYPE is checked for
  // form and skipped, and an unknown entity reference stays as it is written.
  constexpr unsigned int kOptions = pugi::parse_default & ~pugi::parse_doctype;
  const pugi::xml_parse_result result =
      document_.load_buffer(text.data(), text.size(), kOptions, pugi::encoding_utf8);
  if (!result) {
    error = source + " is not a job ticket: not well-formed XML (" + result.description() +
            " at byte " + std::to_string(result.offset) + ")";
    document_.reset();
    return false;
  }
  const pugi::xml_node root = document_.document_element();
  if (std::strcmp(root.name(), kRootElement) != 0) {
    error = source + " is not a job ticket: its root element is <" + std::string(root.name()) +
            ">, not <otif>";
    document_.reset();
    return false;
  }
  // Top-level attributes first: a name used both at the top and inside a collection (the job's
  // image shift and an exception page's) finds the job's own.
  for (pugi::xml_node section : root.children()) {
    for (pugi::xml_node child = NextAttributeElement(section.first_child()); child;
         child = NextAttributeElement(child.next_sibling()))
      firstByName_.try_emplace(child.attribute("name").value(), child.internal_object());
  }
  for (pugi::xml_node section : root.children()) Index(section);
  return true;
}

// Records the first attribute element of each name not yet recorded, in document order.
void TicketParser::Index(pugi::xml_node node) {
  for (pugi::xml_node child = NextAttributeElement(node.first_child()); child;
       child = NextAttributeElement(child.next_sibling())) {
    firstByName_.try_emplace(child.attribute("name").value(), child.internal_object());
    Index(child);
  }
}

bool TicketParser::ParseFile(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read the ticket " + path + ": " + std::strerror(errno);
    return false;
  }
  // One byte beyond the limit tells a file at the limit from a larger one, whatever stat says
  // (a FIFO or a file still growing).
  std::string text;
  char buffer[1 << 16];
  bool failed = false;
  while (text.size() <= kTicketSizeLimit) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, got);
    if (got < sizeof buffer) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    error = "cannot read the ticket " + path + ": " + std::strerror(readError);
    return false;
  }
  return Parse(text, path, error);
}

XMLNode* TicketParser::FindAttributeByName(const std::string& name) const {
  const auto found = firstByName_.find(name);
  return found == firstByName_.end() ? nullptr : reinterpret_cast<XMLNode*>(found->second);
}

bool TicketParser::NameOfNode(const XMLNode* node, std::string& out) const {
  if (!node) return false;
  out = NodeOf(node).attribute("name").value();
  return true;
}

bool TicketParser::ValueOfNode(const XMLNode* node, std::string& out) const {
  if (!node) return false;
  out = NodeOf(node).child_value();
  return true;
}

XMLNode* TicketParser::FirstChild(const XMLNode* node) const {
  if (!node) return nullptr;
  return HandleOf(NextAttributeElement(NodeOf(node).first_child()));
}

XMLNode* TicketParser::NextSibling(const XMLNode* node) const {
  if (!node) return nullptr;
  return HandleOf(NextAttributeElement(NodeOf(node).next_sibling()));
}

const std::string& LastTicketError() { return LastError(); }

}  // namespace host

XMLParser* FetchXMLParserInstance() { return host::CurrentParser().get(); }

bool ParseJobTicket(const std::string& path) {
  auto parser = std::make_unique<host::TicketParser>();
  std::string error;
  if (!parser->ParseFile(path, error)) return host::Refuse(error);
  host::CurrentParser() = std::move(parser);
  host::LastError().clear();
  return true;
}

bool ApplyJobTicket(const std::string& tagHandler) {
  if (!host::CurrentParser()) return host::Refuse("no job ticket has been read");
  for (const host::TagHandlerRow& row : host::kTagHandlers) {
    if (tagHandler != row.tagHandler) continue;
    auto loader = reinterpret_cast<JobTicketLoaderFunction>(host::ResolvePluginSymbol(row.loader));
    if (!loader) return host::Refuse(std::string("the plug-in has no ") + row.loader);
    if (loader(nullptr, true) != 0)
      return host::Refuse(std::string(row.loader) + " did not load the ticket");
    return true;
  }
  return host::Refuse("no ticket loader for the tag handler " + tagHandler);
}

bool LoadJobTicket(const std::string& path, const std::string& tagHandler) {
  return ParseJobTicket(path) && ApplyJobTicket(tagHandler);
}
