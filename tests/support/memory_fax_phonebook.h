// TEST DOUBLE of the host's fax phonebook (host/api/fax_phonebook.h): entries live in memory,
// keyed by the phonebook's path, for the plug-in's fax tests until the host's own phonebook is
// linked in its place.
#pragma once

#include <string>
#include <vector>

#include "host/api/fax_phonebook.h"

namespace testing_support {

// The entries of the phonebook at `path`, in the order they were added; tests fill and read it.
std::vector<RecipientInfo>& PhonebookEntries(const std::string& path);
// How many times CreateFaxPhonebook opened `path`, and whether the last opening was read-only.
int PhonebookOpenings(const std::string& path);
bool PhonebookOpenedReadOnly(const std::string& path);

}  // namespace testing_support
