// Host ticket parser interface: the parsed job ticket that the plug-in's loader walks, and the
// entry that reads a ticket file and hands it to the loader.
#pragma once

#include <string>

#include "host/api/features.h"

// One attribute element of the parsed ticket. Opaque to the plug-in; valid until the next
// ticket is parsed.
struct XMLNode;

class HOST_API XMLParser {
 public:
  virtual ~XMLParser() = default;
  // The attribute named `name`: the first at the top of the ticket, else the first member of a
  // collection of that name, in document order; null when the ticket has none.
  virtual XMLNode* FindAttributeByName(const std::string& name) const = 0;
  // The attribute's name and its value text (empty for a collection).
  virtual bool NameOfNode(const XMLNode* node, std::string& out) const = 0;
  virtual bool ValueOfNode(const XMLNode* node, std::string& out) const = 0;
  // The first member of a collection, and the attribute after a member; null at the end.
  virtual XMLNode* FirstChild(const XMLNode* node) const = 0;
  virtual XMLNode* NextSibling(const XMLNode* node) const = 0;
};

// The ticket parsed last, or null before the first ticket was parsed.
HOST_API XMLParser* FetchXMLParserInstance();

// The plug-in's loader as the host calls it: 0 after a complete load.
using JobTicketLoaderFunction = int (*)(void* context, bool includeInstallable);

// Reads and parses the ticket file at `path`, then runs the loader that `tagHandler` names.
// A file that cannot be read, is too large, is not well-formed or is not a job ticket is
// refused with one log line, and nothing is loaded. True when the loader ran and returned 0.
HOST_API bool LoadJobTicket(const std::string& path, const std::string& tagHandler);

// The two halves of LoadJobTicket, for a caller that changes the settings in between: the parse
// (the previous ticket stays when it fails), and the loader run on the ticket parsed last.
HOST_API bool ParseJobTicket(const std::string& path);
HOST_API bool ApplyJobTicket(const std::string& tagHandler);
