// `tessaly phonebook`: list, add, remove, import and export the entries of the personal fax
// phonebook (the one the LAN fax window keeps for this user) or of another phonebook file.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace cli {

struct PhonebookRequest {
  CLI::App* command = nullptr;
  CLI::App* list = nullptr;
  CLI::App* add = nullptr;
  CLI::App* remove = nullptr;
  CLI::App* import = nullptr;
  CLI::App* exportTo = nullptr;

  std::string shared;  // --shared PATH: this phonebook file instead of the personal one
  bool csv = false;    // list --csv
  std::string name, number, organization, phone, email, mailbox;  // add an individual
  std::string group, members;                                     // add a group
  std::string key;                                                // remove
  std::string file = "-";                                         // import / export
};

// Adds the `phonebook` command and its actions to `app`, filling `request` when parsed.
void AddPhonebookCommand(CLI::App& app, PhonebookRequest& request);
// Runs the parsed action: 0, 1 for a failure (one line on standard error), 2 for a usage error.
int RunPhonebookCommand(const PhonebookRequest& request);

}  // namespace cli
