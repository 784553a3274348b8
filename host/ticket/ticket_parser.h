// The host's job ticket parser on pugixml: a ticket file read whole, parsed without DTD or
// entity expansion, refused when too large, not well-formed or not a ticket, and indexed so
// that finding an attribute by name costs one lookup.
#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/api/ticket_parser.h"

namespace host {

// Tickets are a few kilobytes; anything beyond this is not a ticket of ours.
inline constexpr std::size_t kTicketSizeLimit = 16u << 20;

class HOST_API TicketParser : public XMLParser {
 public:
  // Parses `text`; false with a one-line `error` (naming `source`) when it is refused, and the
  // parser is then empty.
  bool Parse(std::string_view text, const std::string& source, std::string& error);
  // Reads the file at `path` (at most kTicketSizeLimit bytes) and parses it.
  bool ParseFile(const std::string& path, std::string& error);

  XMLNode* FindAttributeByName(const std::string& name) const override;
  bool NameOfNode(const XMLNode* node, std::string& out) const override;
  bool ValueOfNode(const XMLNode* node, std::string& out) const override;
  XMLNode* FirstChild(const XMLNode* node) const override;
  XMLNode* NextSibling(const XMLNode* node) const override;

 private:
  void Index(pugi::xml_node node);

  pugi::xml_document document_;
  // The attribute element each name finds.
  std::unordered_map<std::string, pugi::xml_node_struct*> firstByName_;
};

// Why the last ParseJobTicket or LoadJobTicket refused its file; empty after a success.
HOST_API const std::string& LastTicketError();

}  // namespace host
