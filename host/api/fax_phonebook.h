// Host fax phonebooks: a file of recipients (individuals and groups) that the LAN fax window
// shows and adds to. The plug-in reads every entry and adds one; the file's format and the order
// of the entries are the host's.
#pragma once

#include <string>
#include <vector>

#include "host/api/features.h"

// One phonebook entry: the nine fields of a recipient record, in this order.
struct RecipientInfo {
  std::string key;   // a person: name + cleansed number; a group: "[" + name + "]"
  std::string type;  // "Individual" or "Group"
  std::string name;
  std::string faxNumber;  // as typed
  std::string organization;
  std::string phone;
  std::string email;
  std::string mailbox;
  std::string groupMembers;  // a group's member keys, each followed by ";"
};

class HOST_API FaxPhonebook {
 public:
  virtual ~FaxPhonebook() = default;
  // Every entry, in the phonebook's order (by name, then key); false when it cannot be read.
  virtual bool GetAllEntries(std::vector<RecipientInfo>& entries) = 0;
  // Adds `entry`; an entry with the same key is replaced. False when it cannot be stored (a
  // read-only phonebook, a full disk), with the reason in the log.
  virtual bool AddEntry(const RecipientInfo& entry) = 0;
};

// Opens the phonebook at `path`, creating an empty one when the file is missing or empty
// (unless `readOnly`). Null when it cannot be opened or is no phonebook; the reason is logged.
// The caller owns the result.
HOST_API FaxPhonebook* CreateFaxPhonebook(const std::string& path, bool readOnly = false);
