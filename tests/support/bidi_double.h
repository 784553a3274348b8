// Test double of the host's device session and data buffer, for plug-in tests that need no
// device: groups and members are set directly, queries are answered from a table by URL, and
// failures are scripted. Linked into a test program, its CreateBiDiSession and
// CreateBiDiDataBuffer take the place of the host's, so the plug-in creates these objects.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/api/bidi.h"

namespace testing_support {

// One member of a group: attribute to value.
using BiDiMember = std::map<std::string, std::string>;
// Group name to its members, in order.
using BiDiGroups = std::map<std::string, std::vector<BiDiMember>>;

class FakeBiDiDataBuffer : public BiDiDataBuffer {
 public:
  bool Get(UnicodeString& out, const std::string& group,
           const std::string& attribute) const override;
  bool GetIndexed(UnicodeString& out, const std::string& group, int index,
                  const std::string& attribute) const override;
  // Sets each named feature that has an "InstOptAttributeName" from member 0 of the group, as
  // the host does: the option whose "OTIFCommand" is the value becomes the current one.
  bool ApplyGroup(const std::string& group, const std::vector<std::string>& features,
                  int flag) override;

  BiDiGroups groups;
};

class FakeBiDiSession : public BiDiSession {
 public:
  // Answers from BiDiDouble().answers; an unlisted URL fails and leaves the buffer empty.
  bool Query(const std::string& url, BiDiDataBuffer& buffer) override;
};

// What the double answers and what it saw. Reset by each test (a process of its own).
struct BiDiDoubleState {
  std::map<std::string, BiDiGroups> answers;  // by the query's full URL
  std::vector<std::string> queries;           // every URL asked, in order
  int sessionsCreated = 0;
  int buffersCreated = 0;
  // Maintenance assistant and browser.
  std::vector<std::string> fetchedLinks;
  MaintenanceAssistantCallbackFunction fetchCallback = nullptr;
  int fetchCancels = 0;
  bool browserStarts = true;
  std::vector<std::string> browserUrls;
  std::vector<std::pair<std::string, bool>> pulses;  // feature, on
};
BiDiDoubleState& BiDiDouble();

}  // namespace testing_support
