// Helpers for the plug-in tests: a builder that refuses one attribute, the ticket text reduced to
// one section or to a one-line outline, and the real description with a few elements edited.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/ticket/ticket_writer.h"
#include "tests/support/plugin_fixture.h"

namespace ticket_testing {

// Adds through a real ticket writer, except that the `occurrence`-th attempt (from 1) to add an
// attribute named `refused` fails and adds nothing, as a host that cannot take it would.
class FailingBuilder : public JobTicketBuilder {
 public:
  explicit FailingBuilder(std::string refused, int occurrence = 1)
      : refused_(std::move(refused)), occurrence_(occurrence) {}

  TicketCommand* AddAttribute(const std::string& name, const std::string& syntax,
                              const std::string& value, int flag) override {
    return Refuse(name) ? nullptr : writer_.AddAttribute(name, syntax, value, flag);
  }
  TicketCommand* AddCollection(const std::string& name, const std::string& syntax,
                               int flag) override {
    return Refuse(name) ? nullptr : writer_.AddCollection(name, syntax, flag);
  }
  TicketCommand* AddMember(TicketCommand* parent, const std::string& name,
                           const std::string& syntax, const std::string& value) override {
    return Refuse(name) ? nullptr : writer_.AddMember(parent, name, syntax, value);
  }
  TicketCommand* AddMemberCollection(TicketCommand* parent, const std::string& name,
                                     const std::string& syntax) override {
    return Refuse(name) ? nullptr : writer_.AddMemberCollection(parent, name, syntax);
  }

  host::TicketWriter& writer() { return writer_; }
  // Whether the refusal happened, so a test knows its case reached the attribute.
  bool refused() const { return seen_ >= occurrence_; }

 private:
  bool Refuse(const std::string& name) { return name == refused_ && ++seen_ == occurrence_; }

  host::TicketWriter writer_;
  std::string refused_;
  int occurrence_;
  int seen_ = 0;
};

// The lines of one section of a ticket text ("job-attributes" or "operation-attributes"),
// without the section's own tags.
inline std::string Section(const std::string& ticket,
                           const std::string& section = "job-attributes") {
  const std::string open = "<" + section + ">\n";
  const std::string close = "</" + section + ">\n";
  const std::size_t begin = ticket.find(open);
  const std::size_t end = ticket.find(close);
  if (begin == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << "no " << section << " in:\n" << ticket;
    return {};
  }
  return ticket.substr(begin + open.size(), end - begin - open.size());
}

// One section as a line of tokens: "name=value" for a valued attribute ("name=" when empty),
// "name{" ... "}" around a container's members, and "!" after the name of a must-honor
// attribute, e.g. "proof-print{ proof-print-copies=1 }". Syntaxes are left out.
inline std::string Outline(const std::string& ticket,
                           const std::string& section = "job-attributes") {
  const std::string lines = Section(ticket, section);
  std::string outline;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    start = end + 1;
    std::string token;
    if (line == "</attribute>") {
      token = "}";
    } else {
      const std::size_t nameBegin = line.find("name=\"") + 6;
      token = line.substr(nameBegin, line.find('"', nameBegin) - nameBegin);
      const std::size_t tagEnd = line.find('>');
      if (line.find("must-honor=\"true\"") < tagEnd) token += "!";
      if (line.ends_with("/>")) {
        token += "=";
      } else if (tagEnd + 1 == line.size()) {
        token += "{";
      } else {
        const std::size_t valueEnd = line.rfind("</attribute>");
        token += "=" + line.substr(tagEnd + 1, valueEnd - tagEnd - 1);
      }
    }
    outline += outline.empty() ? token : " " + token;
  }
  return outline;
}

// Setting a value the test relies on; a feature or value the description refuses fails the test.
inline void SetInt(const std::string& feature, int value) {
  ASSERT_TRUE(SetFeatureIntValue(feature, "CurrentIntValue", value)) << feature << " = " << value;
}
inline void SetText(const std::string& feature, const std::string& value) {
  ASSERT_TRUE(SetFeatureTextValue(feature, "CurrentTextValue", value)) << feature;
}

// One edit of the description: the feature or group `name` is replaced by `xml` ("" drops it).
struct Edit {
  std::string name;
  std::string xml;
};

// The real description with the edits made.
inline std::string EditedDescription(const std::vector<Edit>& edits) {
  std::string text = testing_support::ReadFile(testing_support::DataPath("TessalyR4410.xml"));
  for (const Edit& edit : edits) {
    std::size_t begin = text.find("<feature name=\"" + edit.name + "\"");
    std::string closing = "</feature>";
    if (begin == std::string::npos) {
      begin = text.find("<group name=\"" + edit.name + "\"");
      closing = "</group>";
    }
    if (begin == std::string::npos) {
      ADD_FAILURE() << "the description has no element named " << edit.name;
      continue;
    }
    const std::size_t tagEnd = text.find('>', begin);
    const std::size_t end =
        text[tagEnd - 1] == '/' ? tagEnd + 1 : text.find(closing, tagEnd) + closing.size();
    text.replace(begin, end - begin, edit.xml);
  }
  return text;
}

// Loads the edited description in place of the real one.
inline void LoadEditedDescription(const std::vector<Edit>& edits) {
  std::string error;
  ASSERT_TRUE(host::LoadDescriptionText(EditedDescription(edits), error)) << error;
}

}  // namespace ticket_testing
