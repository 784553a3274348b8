// LAN fax recipients given on the command line (--fax-to NUMBER[,NAME]), added to the job's
// recipient list as the fax window's recipient dialog would add them.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The characters left out of a fax number when recipients are compared: the spacing and
// punctuation people type into numbers. The session hands them to the plug-in as
// "FaxNumberCleanseString", and the phonebook command makes its keys with them, so the fax
// window and the command find the same entry. The number itself is sent as typed.
inline constexpr const char* kFaxNumberCleanseCharacters = " -().";

struct FaxRecipient {
  std::string number;  // as typed
  std::string name;
};

// Reads "NUMBER[,NAME]": the number up to the first comma, the name after it (it may hold
// commas); without a name the number names the recipient. False with one line in `error` when
// the number is blank or the name holds ";", "[" or "]" (they separate the members of a group).
bool ParseFaxRecipient(const std::string& text, FaxRecipient& recipient, std::string& error);

// The recipient's key, as the plug-in makes it: the name followed by the number without the
// characters of `cleanse`.
std::string FaxRecipientKey(const FaxRecipient& recipient, const std::string& cleanse);

// Makes the job a LAN fax when recipients are given and the job type was not set, and adds the
// recipients to the job's list. False with one line in `error` for a malformed or repeated
// recipient, for recipients given to a job that is no fax, and for a fax with no recipient.
bool AddFaxRecipients(const std::vector<std::string>& given, bool jobTypeGiven,
                      const std::string& cleanse, std::string& error);

}  // namespace cli
