// `tessaly phonebook`: the fax phonebook from the command line.
#include "cli/phonebook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>

#include "cli/fax_recipients.h"
#include "cli/paths.h"
#include "cli/phonebook_csv.h"
#include "host/api/features.h"
#include "host/phonebook/personal_phonebook_file.h"
#include "host/phonebook/sqlite_phonebook.h"

namespace cli {
namespace {

// Exit statuses: kUsageError for missing arguments and for an entry that add refuses, kFailure for
// every other failure.
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Characters a name may not hold: group member lists are keys separated by ";", and a group's
// key is its name between "[" and "]".
constexpr std::string_view kReservedNameCharacters = ";[]";

constexpr const char* kIndividual = "Individual";
constexpr const char* kGroup = "Group";

// The nine fields in their order: the CSV header's names and the listing's titles and widths.
struct Column {
  // csvName is what ReadHeader matches and CsvHeader writes; field is a member pointer, so this
  // one table drives reading, writing and listing through entry.*field.
  const char* csvName;
  std::string RecipientInfo::*field;
  const char* title;
  std::size_t width;  // 0: the last column, as wide as its text
};
// ReadHeader tests index 2 for the name column, so name must stay third in this table.
constexpr Column kColumns[] = {
    {"key", &RecipientInfo::key, "KEY", 26},
    {"type", &RecipientInfo::type, "TYPE", 11},
    {"name", &RecipientInfo::name, "NAME", 22},
    {"fax-number", &RecipientInfo::faxNumber, "FAX NUMBER", 18},
    {"organization", &RecipientInfo::organization, "ORGANIZATION", 18},
    {"phone", &RecipientInfo::phone, "PHONE", 16},
    {"email", &RecipientInfo::email, "EMAIL", 26},
    {"mailbox", &RecipientInfo::mailbox, "MAILBOX", 8},
    {"group-members", &RecipientInfo::groupMembers, "MEMBERS", 0},
};
constexpr std::size_t kColumnCount = std::size(kColumns);

// Output is gathered into blocks of this size before it is written.
constexpr std::size_t kOutputBlock = 1 << 16;

// Prints "tessaly: " and the message on standard error and hands back the status, so callers can
// end with return Fail(...).
int Fail(const std::string& message, int status = kFailure) {
  std::fprintf(stderr, "tessaly: %s\n", message.c_str());
  return status;
}

// Keeps, in order, each character not found in kFaxNumberCleanseCharacters; an empty number gives
// an empty string.
std::string CleanseFaxNumber(const std::string& number) {
  std::string cleansed;
  for (char c : number)
    if (std::string_view(kFaxNumberCleanseCharacters).find(c) == std::string_view::npos)
      cleansed += c;
  return cleansed;
}

bool CheckName(const std::string& name, std::string& error) {
  if (name.empty()) {
    error = "a name is needed";
    return false;
  }
  if (name.find_first_of(kReservedNameCharacters) != std::string::npos) {
    error = "the name \"" + name + "\" holds \";\", \"[\" or \"]\", which group member lists use";
    return false;
  }
  return true;
}

// "K1;K2" or "K1;K2;" as the stored member list "K1;K2;"; empty keys are dropped.
std::string MemberList(const std::string& members) {
  std::string list;
  std::size_t start = 0;
  // start <= size lets the piece after the last ";" be taken; "K1;;K2" gives "K1;", nothing for
  // the empty piece, then "K2;", so "K1;K2;", while "" or ";" gives an empty list.
  while (start <= members.size()) {
    std::size_t end = members.find(';', start);
    if (end == std::string::npos) end = members.size();
    if (end > start) list += members.substr(start, end - start) + ";";
    start = end + 1;
  }
  return list;
}

// Completes and checks an entry: the type defaults to Individual, a missing key is made the way
// the LAN fax window makes it (a person: name + cleansed number; a group: "[" + name + "]", which
// is also the group's name), member lists end with ";".
bool CompleteEntry(RecipientInfo& entry, std::string& error) {
  if (entry.type.empty()) entry.type = kIndividual;
  if (entry.type == kIndividual) {
    if (!CheckName(entry.name, error)) return false;
    if (entry.faxNumber.empty()) {
      error = "\"" + entry.name + "\" has no fax number";
      return false;
    }
    // A name Ann with a number that cleanses to 5551234 gets the key Ann5551234; a key already
    // given is kept as it is.
    if (entry.key.empty()) entry.key = entry.name + CleanseFaxNumber(entry.faxNumber);
  } else if (entry.type == kGroup) {
    std::string bare = entry.name;
    // One surrounding pair of brackets is stripped before the check, so Sales and [Sales] both
    // become name and key [Sales], while [[Sales]] leaves [Sales], which CheckName refuses.
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']')
      bare = bare.substr(1, bare.size() - 2);
    if (!CheckName(bare, error)) return false;
    entry.name = "[" + bare + "]";
    if (entry.key.empty()) entry.key = entry.name;
    // Normalised before the emptiness test, so a list of only ";" counts as having no members.
    entry.groupMembers = MemberList(entry.groupMembers);
    if (entry.groupMembers.empty()) {
      error = "the group \"" + bare + "\" has no members";
      return false;
    }
  } else {
    error = "the type is \"" + entry.type + "\", not Individual or Group";
    return false;
  }
  // Checked last because a given key, or one built from the unchecked fax number, can still hold
  // ";", which would split it inside a member list.
  if (entry.key.find(';') != std::string::npos) {
    error = "the key \"" + entry.key + "\" holds \";\", which group member lists use";
    return false;
  }
  return true;
}

// The personal phonebook, made as the plug-in makes it, or the --shared file: read-only for
// reading, and for writing only when it is the user's own regular file (or missing).
std::unique_ptr<host::SqlitePhonebook> OpenPhonebook(const PhonebookRequest& request, bool write,
                                                     std::string& error) {
  // Without --shared the path comes from the login name, e.g. ann gives
  // UserDataDirectory()/db/phonebook/user/ann.db, which PreparePersonalPhonebook handles before
  // the open.
  std::string path = request.shared;
  if (path.empty()) {
    std::string login;
    if (!GetCurrentUserName(login, false, true)) {
      error = "cannot find your login name for the personal phonebook";
      return nullptr;
    }
    path = PersonalPhonebookPath(login);
    if (!host::PreparePersonalPhonebook(path, error)) return nullptr;
  } else if (write && host::CheckOwnPhonebookFile(path, error) == host::PhonebookFile::kRefused) {
    return nullptr;
  }
  // Read-only is requested only when reading a --shared file; the personal phonebook is opened
  // writable even for list and export.
  return host::SqlitePhonebook::Open(path, !write && !request.shared.empty(), error);
}

// The nine values come out in kColumns order, the order CsvHeader names them, so every record
// lines up with the header.
std::vector<std::string> FieldsOf(const RecipientInfo& entry) {
  std::vector<std::string> fields;
  for (const Column& column : kColumns) fields.push_back(entry.*column.field);
  return fields;
}

std::vector<std::string> CsvHeader() {
  std::vector<std::string> names;
  for (const Column& column : kColumns) names.emplace_back(column.csvName);
  return names;
}

// One line of the readable listing; line breaks and tabs inside a field show as blanks.
void AppendListingRow(const std::vector<std::string>& fields, std::string& out) {
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    std::size_t start = out.size();
    // Each byte below 0x20 becomes a blank, so no field can break the layout of one line per
    // entry.
    for (char c : fields[i]) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    // The last column gets no padding; the blanks left by short fields before it are trimmed back
    // to the previous newline below.
    if (kColumns[i].width == 0) break;
    std::size_t written = out.size() - start;
    // Pads to the column width, or adds one blank when the text fills or overruns it, so
    // neighbouring fields never touch; a 10-byte key in the 26-wide column gets 16 blanks.
    out.append(written < kColumns[i].width ? kColumns[i].width - written : 1, ' ');
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

// The block is cleared whether or not the write succeeded; false means fwrite took fewer bytes
// than the block held.
bool WriteBlock(std::FILE* out, std::string& block) {
  bool written = std::fwrite(block.data(), 1, block.size(), out) == block.size();
  block.clear();
  return written;
}

// Streams the phonebook to `out` as CSV or as the readable listing.
bool WriteEntries(host::SqlitePhonebook& phonebook, bool csv, std::FILE* out, std::string& error) {
  std::string block;
  std::vector<std::string> titles;
  for (const Column& column : kColumns) titles.emplace_back(column.title);
  // The first row is the header: the CSV names with --csv, otherwise the column titles.
  if (csv)
    AppendCsvRecord(CsvHeader(), block);
  else
    AppendListingRow(titles, block);
  bool written = true;
  // The callback returns false once a block write has failed; whatever is still in block is
  // written after the walk, and errno from a failed write feeds the message below.
  bool read = phonebook.ForEachEntry([&](const RecipientInfo& entry) {
    if (csv)
      AppendCsvRecord(FieldsOf(entry), block);
    else
      AppendListingRow(FieldsOf(entry), block);
    if (block.size() >= kOutputBlock) written = WriteBlock(out, block);
    return written;
  });
  // A failed read is reported with the phonebook's own error before any write failure is
  // considered.
  if (!read) {
    error = phonebook.lastError();
    return false;
  }
  if (!written || !WriteBlock(out, block) || std::fflush(out) != 0) {
    error = std::string("cannot write the entries: ") + std::strerror(errno);
    return false;
  }
  return true;
}

int List(const PhonebookRequest& request) {
  std::string error;
  auto phonebook = OpenPhonebook(request, false, error);
  if (!phonebook) return Fail(error);
  // Writes to standard output, as CSV when --csv is given and as the column listing otherwise.
  return WriteEntries(*phonebook, request.csv, stdout, error) ? 0 : Fail(error);
}

// Writes the export to a temporary file beside `target` and renames it over the target, so a
// failed export never leaves half a file; a replaced file keeps its mode, a new one is owner-only.
int Export(const PhonebookRequest& request) {
  std::string error;
  auto phonebook = OpenPhonebook(request, false, error);
  if (!phonebook) return Fail(error);
  // "-" sends CSV straight to standard output with no temporary file.
  if (request.file == "-") return WriteEntries(*phonebook, true, stdout, error) ? 0 : Fail(error);

  const std::string& target = request.file;
  // mkstemp replaces the XXXXXX in place, e.g. book.csv becomes book.csv.a1B2c3 in the same
  // folder, so the final rename never has to move the file to another folder.
  std::string temporary = target + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return Fail("cannot write " + target + ": " + std::strerror(errno));
  struct stat existing {};
  // Only an existing regular file passes on its permission bits; otherwise the owner read and
  // write mode that mkstemp gives is kept.
  if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    fchmod(fd, existing.st_mode & 07777);
  std::FILE* out = fdopen(fd, "w");
  bool written = out && WriteEntries(*phonebook, true, out, error);
  // fsync comes before the rename so the new contents are on disk before they take the target's
  // name.
  if (written && fsync(fileno(out)) != 0) {
    error = "cannot write " + target + ": " + std::strerror(errno);
    written = false;
  }
  // When fdopen failed the descriptor is closed directly; a failing close also fails the export.
  if (out ? std::fclose(out) != 0 : close(fd) != 0) written = false;
  if (written && std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = "cannot replace " + target + ": " + std::strerror(errno);
    written = false;
  }
  if (!written) {
    unlink(temporary.c_str());
    // error is still empty when fdopen or fclose failed with no earlier message, hence the plain
    // fallback.
    return Fail(error.empty() ? "cannot write " + target : error);
  }
  return 0;
}

int Add(const PhonebookRequest& request) {
  RecipientInfo entry;
  // --group wins when given; for a group only its name and members are copied, and the option
  // rules keep the person fields away from it.
  if (!request.group.empty()) {
    entry.type = kGroup;
    entry.name = request.group;
    entry.groupMembers = request.members;
  } else {
    entry.type = kIndividual;
    entry.name = request.name;
    entry.faxNumber = request.number;
    entry.organization = request.organization;
    entry.phone = request.phone;
    entry.email = request.email;
    entry.mailbox = request.mailbox;
  }
  std::string error;
  // Group names are refused like other names before the brackets are added.
  if (!request.group.empty() && !CheckName(request.group, error)) return Fail(error, kUsageError);
  // Entries are checked before OpenPhonebook, so a refused entry fails with kUsageError without
  // the phonebook being opened.
  if (!CompleteEntry(entry, error)) return Fail(error, kUsageError);
  auto phonebook = OpenPhonebook(request, true, error);
  if (!phonebook) return Fail(error);
  if (!phonebook->AddEntry(entry)) return Fail(phonebook->lastError());
  std::printf("stored %s in %s\n", entry.key.c_str(), phonebook->path().c_str());
  return 0;
}

int Remove(const PhonebookRequest& request) {
  std::string error;
  auto phonebook = OpenPhonebook(request, true, error);
  if (!phonebook) return Fail(error);
  // kMissing is reported with the key and path; kFailed breaks out to the phonebook's lastError
  // below.
  switch (phonebook->RemoveEntry(request.key)) {
    case host::SqlitePhonebook::Removal::kRemoved:
      std::printf("removed %s from %s\n", request.key.c_str(), phonebook->path().c_str());
      return 0;
    case host::SqlitePhonebook::Removal::kMissing:
      return Fail("no entry with the key \"" + request.key + "\" in " + phonebook->path());
    case host::SqlitePhonebook::Removal::kFailed: break;
  }
  return Fail(phonebook->lastError());
}

bool IsEmptyLine(const std::vector<std::string>& fields) {
  // A record of one empty field is taken for a blank line, which Import skips instead of reporting
  // it as short of fields.
  return fields.size() == 1 && fields[0].empty();
}

// The header's columns as indexes into kColumns; any order, each name once, "name" required.
bool ReadHeader(const std::vector<std::string>& names, std::vector<std::size_t>& columns,
                std::string& error) {
  // Columns the header leaves out stay empty in every entry, and CompleteEntry fills type and key;
  // each index is compared with those already pushed, so a repeated name is refused.
  bool named = false;
  for (const std::string& name : names) {
    std::size_t index = 0;
    while (index < kColumnCount && name != kColumns[index].csvName) ++index;
    if (index == kColumnCount) {
      error = "unknown column \"" + name + "\" in the header";
      return false;
    }
    for (std::size_t seen : columns)
      if (seen == index) {
        error = "the column \"" + name + "\" appears twice in the header";
        return false;
      }
    named = named || index == 2;
    columns.push_back(index);
  }
  if (!named) error = "the header has no \"name\" column";
  return named;
}

int Import(const PhonebookRequest& request) {
  std::ifstream file;
  std::istream* in = &std::cin;
  const std::string source = request.file == "-" ? "<stdin>" : request.file;
  // The CSV source is opened before the phonebook, so an unreadable file fails first; "-" reads
  // standard input.
  if (request.file != "-") {
    file.open(request.file, std::ios::binary);
    if (!file) return Fail("cannot read " + request.file + ": " + std::strerror(errno));
    in = &file;
  }
  std::string error;
  auto phonebook = OpenPhonebook(request, true, error);
  if (!phonebook) return Fail(error);

  CsvReader reader(*in);
  std::vector<std::string> fields;
  std::vector<std::size_t> columns;
  std::size_t line = 0;
  std::size_t imported = 0;
  std::string fault;  // "LINE: reason" of the line that stopped the import
  // Handed to AddEntries: each call skips blank lines, takes the first other record as the header,
  // and for later records fills entry and returns kEntry, or returns kEnd or kAbort.
  auto next = [&](RecipientInfo& entry) {
    for (;;) {
      CsvReader::Result result = reader.Next(fields, line, error);
      // End of input before any header becomes an error, so an empty file is refused instead of
      // importing nothing.
      if (result == CsvReader::Result::kEnd && columns.empty()) {
        error = "no header line";
        result = CsvReader::Result::kError;
      }
      if (result == CsvReader::Result::kEnd) return host::SqlitePhonebook::Next::kEnd;
      if (result == CsvReader::Result::kRecord && IsEmptyLine(fields)) continue;
      if (result == CsvReader::Result::kRecord && columns.empty()) {
        // A header that ReadHeader refuses falls through to the fault below with its error.
        if (ReadHeader(fields, columns, error)) continue;
      } else if (result == CsvReader::Result::kRecord) {
        // Each line must have as many fields as the header names; three fields under a four-column
        // header stops the import.
        if (fields.size() != columns.size()) {
          error = "the line has " + std::to_string(fields.size()) + " fields, the header " +
                  std::to_string(columns.size());
        } else {
          entry = RecipientInfo{};
          for (std::size_t i = 0; i < fields.size(); ++i)
            entry.*kColumns[columns[i]].field = std::move(fields[i]);
          if (CompleteEntry(entry, error)) {
            ++imported;
            return host::SqlitePhonebook::Next::kEntry;
          }
        }
      }
      // Reader errors land here as well; fault pairs the reader's line with the reason, e.g. "7:
      // the line has 3 fields, the header 4", shown as FILE:7: and the reason.
      fault = std::to_string(line) + ": " + error;
      return host::SqlitePhonebook::Next::kAbort;
    }
  };
  // A failure is either this import's own fault or the phonebook's lastError; imported counts the
  // entries handed over and is printed only on success.
  if (!phonebook->AddEntries(next)) {
    if (!fault.empty()) return Fail(source + ":" + fault + "; nothing was imported");
    return Fail(phonebook->lastError() + "; nothing was imported");
  }
  std::printf("imported %zu entries into %s\n", imported, phonebook->path().c_str());
  return 0;
}

void AddSharedOption(CLI::App& action, PhonebookRequest& request, const char* help) {
  // Every action binds --shared to the same request.shared; only the help text differs between
  // reading and writing.
  action.add_option("--shared", request.shared, help);
}

}  // namespace

void AddPhonebookCommand(CLI::App& app, PhonebookRequest& request) {
  CLI::App* command = app.add_subcommand(
      "phonebook",
      "The fax phonebook: your personal one ($XDG_DATA_HOME/tessaly/db/phonebook/user/LOGIN.db, "
      "the one the LAN fax window keeps), or with --shared PATH another phonebook file.");
  // Exactly one action must follow phonebook.
  command->require_subcommand(1);
  request.command = command;

  const char* readShared = "Read this phonebook file (opened read-only) instead of yours";
  const char* writeShared =
      "Write this phonebook file instead of yours; it must be a regular file you own, and is "
      "created when missing (to build a shared phonebook that others then read)";

  // The App pointers kept in request are what RunPhonebookCommand tests to find the action that
  // ran.
  request.list = command->add_subcommand(
      "list",
      "List the entries, by name then key: key, type, name, fax number, organization, "
      "phone, email, mailbox and group members.");
  AddSharedOption(*request.list, request, readShared);
  request.list->add_flag("--csv", request.csv, "List as CSV, the format export writes");

  request.add = command->add_subcommand(
      "add",
      "Store a person (--name and --number; the key is the name followed by the number without "
      "blanks, \"-\", \"(\", \")\" and \".\") or a group (--group and --members; the key and name "
      "are [NAME]). An entry with the same key is replaced. Names may not hold \";\", \"[\" or "
      "\"]\".");
  AddSharedOption(*request.add, request, writeShared);
  CLI::Option* name = request.add->add_option("--name", request.name, "The person's name");
  CLI::Option* number = request.add->add_option("--number", request.number, "Fax number");
  CLI::Option* extras[] = {
      request.add->add_option("--organization", request.organization, "Organization"),
      request.add->add_option("--phone", request.phone, "Telephone number"),
      request.add->add_option("--email", request.email, "Email address"),
      request.add->add_option("--mailbox", request.mailbox, "Mailbox number"),
  };
  CLI::Option* group = request.add->add_option("--group", request.group, "The group's name");
  CLI::Option* members = request.add->add_option(
      "--members", request.members, "The members' keys, separated by \";\" (KEY;KEY;...)");
  // Each pair needs its partner; since --number needs --name, which --group excludes, a number
  // given with a group is refused too.
  name->needs(number);
  number->needs(name);
  group->needs(members);
  members->needs(group);
  group->excludes(name);
  for (CLI::Option* extra : extras) group->excludes(extra);

  request.remove = command->add_subcommand("remove", "Remove the entry with this key.");
  AddSharedOption(*request.remove, request, writeShared);
  request.remove->add_option("key", request.key, "The entry's key, as list shows it")->required();

  request.import = command->add_subcommand(
      "import",
      "Add the entries of a CSV file (RFC 4180 quoting, UTF-8, a byte-order mark and CR LF line "
      "ends allowed). The first line names the columns, in any order: key, type, name, "
      "fax-number, organization, phone, email, mailbox, group-members; only name is needed (a "
      "missing key is made as add makes it, a missing type is Individual). All or nothing: a bad "
      "line imports no entry and is reported with its line number.");
  AddSharedOption(*request.import, request, writeShared);
  // import and export share request.file; import requires it, export does not.
  request.import->add_option("file", request.file, "The CSV file, or - for standard input")
      ->required();

  request.exportTo = command->add_subcommand(
      "export",
      "Write every entry as CSV (the format import reads): a header line, then one entry a "
      "line. A file is replaced whole and keeps its mode; a new one is readable by you only.");
  AddSharedOption(*request.exportTo, request, readShared);
  request.exportTo->add_option("file", request.file,
                               "Where to write: a file, or - for standard output (default)");
}

// add is checked first because none of its options is required, so giving neither pair passes the
// option rules; kUsageError comes back when no action matched.
int RunPhonebookCommand(const PhonebookRequest& request) {
  if (*request.list) return List(request);
  if (*request.exportTo) return Export(request);
  if (*request.add) {
    if (request.name.empty() && request.group.empty())
      return Fail("add needs --name and --number, or --group and --members", kUsageError);
    return Add(request);
  }
  if (*request.remove) return Remove(request);
  if (*request.import) return Import(request);
  return kUsageError;
}

}  // namespace cli
