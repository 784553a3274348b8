// The host's job ticket builder: keeps the attributes the ticket callbacks add as a tree and
// writes it as line-based OTIF XML.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/api/job_output.h"

namespace host {

// Where a top-level attribute goes in the ticket.
enum class TicketSection { Operation, Job };

// Collects ticket attributes and serialises them, one element per line:
//
//   <otif version="2.07">
//   <operation-attributes> ... </operation-attributes>
//   <job-attributes> ... </job-attributes>
//   </otif>
//
// Every attribute element names its syntax. A simple attribute holds its value as text (written
// self-closing when the value is empty, so that no line ever holds "><", which the PJL wrapper
// would split); a container holds its members as nested attribute elements.
//
// Syntaxes: keyword, name, text, integer, enum, rangeOfInteger, dateTime, octetString,
// mimeMediaType, uri, collection, 1setOf. Containers are made with AddCollection and
// AddMemberCollection and take "collection", "1setOf" or "rangeOfInteger" (a range written as its
// lower-bound and upper-bound members); valued attributes are made with AddAttribute and AddMember
// and take any syntax except "collection" and "1setOf". Every operation returns null, adding
// nothing, for an empty name, an unknown or misplaced syntax, or a parent that is not a container
// handle of this writer.
//
// Handles stay valid for the writer's whole life, whatever is added after them.
class HOST_API TicketWriter : public JobTicketBuilder {
 public:
  TicketWriter();
  ~TicketWriter() override;
  TicketWriter(const TicketWriter&) = delete;
  TicketWriter& operator=(const TicketWriter&) = delete;

  // Chooses the section that the next top-level AddAttribute and AddCollection go to. Members
  // always go under their parent. The default is TicketSection::Job.
  void SetSection(TicketSection section);
  TicketSection Section() const { return section_; }

  // A top-level valued attribute. A non-zero flag marks an attribute the device must honour
  // rather than treat as a hint: it is written with must-honor="true". 0 writes nothing extra.
  TicketCommand* AddAttribute(const std::string& name, const std::string& syntax,
                              const std::string& value, int flag) override;
  // A top-level container. The flag is accepted for the interface's sake and has no effect.
  TicketCommand* AddCollection(const std::string& name, const std::string& syntax,
                               int flag) override;
  TicketCommand* AddMember(TicketCommand* parent, const std::string& name,
                           const std::string& syntax, const std::string& value) override;
  TicketCommand* AddMemberCollection(TicketCommand* parent, const std::string& name,
                                     const std::string& syntax) override;

  // The ticket text, LF line ends. An empty version means "2.07", an empty document type
  // "otif-v02076.dtd". Names and values are escaped so the text is always well-formed XML 1.0
  // in UTF-8: markup characters become entities, LF, CR and TAB character references, other
  // control characters are dropped and bytes that are not UTF-8 become U+FFFD.
  std::string Text(const std::string& version, const std::string& documentType) const;

 private:
  struct Node;

  Node* NewNode(Node* parent, const std::string& name, const std::string& syntax,
                const std::string& value, bool container, bool mustHonor);
  Node* ContainerOf(TicketCommand* handle) const;
  static void AppendAttribute(std::string& out, const Node& node);

  TicketSection section_ = TicketSection::Job;
  // Every node lives here until the writer goes; the tree links are plain pointers into it.
  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<Node*> operationAttributes_;
  std::vector<Node*> jobAttributes_;
};

}  // namespace host
