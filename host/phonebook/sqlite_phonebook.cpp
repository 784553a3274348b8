// Fax phonebooks kept in SQLite database files.
//
// File format (one database file per phonebook):
//
//   PRAGMA application_id = 0x54505842;  -- marks the file as a phonebook of ours
//   PRAGMA user_version = 1;             -- the format version below
//   CREATE TABLE recipients (
//     key           TEXT NOT NULL PRIMARY KEY,  -- a person: name + cleansed fax number;
//                                               -- a group: "[" + name + "]"
//     type          TEXT NOT NULL,              -- "Individual" or "Group"
//     name          TEXT NOT NULL,
//     fax_number    TEXT NOT NULL,              -- as typed, punctuation kept
//     organization  TEXT NOT NULL,
//     phone         TEXT NOT NULL,
//     email         TEXT NOT NULL,
//     mailbox       TEXT NOT NULL,
//     group_members TEXT NOT NULL               -- a group's member keys, each followed by ";"
//   );
//   CREATE INDEX recipients_by_name ON recipients (name COLLATE NOCASE, key);
//
// Entries are listed by name, ASCII letters compared without regard to case (SQLite's NOCASE),
// then by key; the index lets a listing stream in that order without sorting. Adding a key that
// is already there replaces its entry.
//
// The database keeps SQLite's default rollback journal rather than a write-ahead log: a reader
// of a write-ahead log needs its shared-memory file beside the database, which a read-only open
// of a shared phonebook in a folder the user cannot write could not create. Writers take the
// write lock up front (BEGIN IMMEDIATE) and wait for each other up to the busy time-out, so two
// processes adding at once both succeed.
#include "host/phonebook/sqlite_phonebook.h"

#include <new>
#include <utility>

namespace host {
namespace {

constexpr const char* kCategory = "FaxPhonebook";
constexpr int kLogLevel = 2;
constexpr int kApplicationId = 0x54505842;
constexpr int kFormatVersion = 1;
constexpr int kBusyTimeoutMilliseconds = 5000;

constexpr const char* kCreateSchema =
    "CREATE TABLE recipients ("
    " key TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, name TEXT NOT NULL,"
    " fax_number TEXT NOT NULL, organization TEXT NOT NULL, phone TEXT NOT NULL,"
    " email TEXT NOT NULL, mailbox TEXT NOT NULL, group_members TEXT NOT NULL);"
    "CREATE INDEX recipients_by_name ON recipients (name COLLATE NOCASE, key);"
    "PRAGMA application_id = 1414551618;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1414551618 && kFormatVersion == 1,
              "kCreateSchema spells both numbers out");

constexpr const char* kSelectAll =
    "SELECT key, type, name, fax_number, organization, phone, email, mailbox, group_members"
    " FROM recipients ORDER BY name COLLATE NOCASE, key";
constexpr const char* kInsert =
    "INSERT OR REPLACE INTO recipients VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kDelete = "DELETE FROM recipients WHERE key = ?";

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return Statement(statement);
}

// The single integer a query answers; false when it fails.
bool QueryInteger(sqlite3* db, const char* sql, int& value) {
  Statement statement = Prepare(db, sql);
  if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return false;
  value = sqlite3_column_int(statement.get(), 0);
  return true;
}

std::string Column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

bool Bind(sqlite3_stmt* statement, int index, const std::string& text) {
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC) == SQLITE_OK;
}

// The reason an open fails: logged, handed back, and the connection closed.
std::unique_ptr<SqlitePhonebook> Refuse(sqlite3* db, const std::string& text, std::string& error) {
  error = text;
  LogMessage(kLogLevel, kCategory, text);
  sqlite3_close(db);
  return nullptr;
}

}  // namespace

SqlitePhonebook::SqlitePhonebook(sqlite3* db, std::string path, bool readOnly)
    : db_(db), path_(std::move(path)), readOnly_(readOnly) {}

SqlitePhonebook::~SqlitePhonebook() { sqlite3_close(db_); }

std::unique_ptr<SqlitePhonebook> SqlitePhonebook::Open(const std::string& path, bool readOnly,
                                                       std::string& error) {
  if (path.empty()) return Refuse(nullptr, "Cannot open phonebook: no file named", error);
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK)
    return Refuse(db, "Cannot open phonebook " + path + ": " + sqlite3_errmsg(db), error);
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);

  // SQLite reads the file only now: a file that is no database fails here.
  int objects = 0;
  if (!QueryInteger(db, "SELECT count(*) FROM sqlite_schema", objects))
    return Refuse(db, "Cannot open phonebook " + path + ": " + sqlite3_errmsg(db), error);

  // An empty database becomes a phonebook, checked again under the write lock since another
  // process may be creating the same one.
  if (objects == 0 && !readOnly) {
    bool created =
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
        QueryInteger(db, "SELECT count(*) FROM sqlite_schema", objects) &&
        (objects != 0 || sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr) == SQLITE_OK) &&
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!created) {
      std::string reason = sqlite3_errmsg(db);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return Refuse(db, "Cannot create phonebook " + path + ": " + reason, error);
    }
  }

  int application = 0, version = 0;
  if (!QueryInteger(db, "PRAGMA application_id", application) ||
      !QueryInteger(db, "PRAGMA user_version", version))
    return Refuse(db, "Cannot open phonebook " + path + ": " + sqlite3_errmsg(db), error);
  if (objects == 0 && application == 0)
    return Refuse(db, "Cannot open phonebook " + path + ": the file is empty", error);
  if (application != kApplicationId)
    return Refuse(db, "Cannot open phonebook " + path + ": it is a database but not a phonebook",
                  error);
  if (version != kFormatVersion)
    return Refuse(db,
                  "Cannot open phonebook " + path + ": its format " + std::to_string(version) +
                      " is not the format " + std::to_string(kFormatVersion) + " this host reads",
                  error);
  if (!Prepare(db, kSelectAll) || !Prepare(db, kInsert))
    return Refuse(db, "Cannot open phonebook " + path + ": " + sqlite3_errmsg(db), error);
  return std::unique_ptr<SqlitePhonebook>(new SqlitePhonebook(db, path, readOnly));
}

bool SqlitePhonebook::Fail(const std::string& text) {
  lastError_ = text;
  LogMessage(kLogLevel, kCategory, text);
  return false;
}

bool SqlitePhonebook::FailWithDatabase(const std::string& doing) {
  return Fail("Cannot " + doing + " phonebook " + path_ + ": " + sqlite3_errmsg(db_));
}

bool SqlitePhonebook::Execute(const char* sql, const std::string& doing) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || FailWithDatabase(doing);
}

bool SqlitePhonebook::CheckWritable(const std::string& doing) {
  return !readOnly_ || Fail("Cannot " + doing + " phonebook " + path_ + ": it is open read-only");
}

bool SqlitePhonebook::ForEachEntry(const std::function<bool(const RecipientInfo&)>& visit) {
  Statement statement = Prepare(db_, kSelectAll);
  if (!statement) return FailWithDatabase("read");
  RecipientInfo entry;
  int status;
  while ((status = sqlite3_step(statement.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = statement.get();
    entry.key = Column(row, 0);
    entry.type = Column(row, 1);
    entry.name = Column(row, 2);
    entry.faxNumber = Column(row, 3);
    entry.organization = Column(row, 4);
    entry.phone = Column(row, 5);
    entry.email = Column(row, 6);
    entry.mailbox = Column(row, 7);
    entry.groupMembers = Column(row, 8);
    if (!visit(entry)) return true;
  }
  return status == SQLITE_DONE || FailWithDatabase("read");
}

bool SqlitePhonebook::GetAllEntries(std::vector<RecipientInfo>& entries) {
  entries.clear();
  return ForEachEntry([&entries](const RecipientInfo& entry) {
    entries.push_back(entry);
    return true;
  });
}

bool SqlitePhonebook::Insert(sqlite3_stmt* statement, const RecipientInfo& entry) {
  sqlite3_reset(statement);
  const std::string* fields[] = {&entry.key,       &entry.type,         &entry.name,
                                 &entry.faxNumber, &entry.organization, &entry.phone,
                                 &entry.email,     &entry.mailbox,      &entry.groupMembers};
  int index = 1;
  for (const std::string* field : fields)
    if (!Bind(statement, index++, *field)) return false;
  return sqlite3_step(statement) == SQLITE_DONE;
}

bool SqlitePhonebook::AddEntry(const RecipientInfo& entry) {
  if (!CheckWritable("add to")) return false;
  Statement statement = Prepare(db_, kInsert);
  if (!statement || !Insert(statement.get(), entry)) return FailWithDatabase("add to");
  return true;
}

bool SqlitePhonebook::AddEntries(const std::function<Next(RecipientInfo&)>& source) {
  if (!CheckWritable("add to") || !Execute("BEGIN IMMEDIATE", "add to")) return false;
  Statement statement = Prepare(db_, kInsert);
  bool added = statement != nullptr;
  if (!added) FailWithDatabase("add to");
  RecipientInfo entry;
  while (added) {
    Next next = source(entry);
    if (next == Next::kEnd) break;
    if (next == Next::kAbort) {
      added = false;
      lastError_ = "Nothing was added to phonebook " + path_;
    } else if (!Insert(statement.get(), entry)) {
      added = FailWithDatabase("add to");
    }
  }
  statement.reset();
  if (added && Execute("COMMIT", "add to")) return true;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

SqlitePhonebook::Removal SqlitePhonebook::RemoveEntry(const std::string& key) {
  if (!CheckWritable("remove from")) return Removal::kFailed;
  Statement statement = Prepare(db_, kDelete);
  if (!statement || !Bind(statement.get(), 1, key) ||
      sqlite3_step(statement.get()) != SQLITE_DONE) {
    FailWithDatabase("remove from");
    return Removal::kFailed;
  }
  return sqlite3_changes(db_) > 0 ? Removal::kRemoved : Removal::kMissing;
}

}  // namespace host

FaxPhonebook* CreateFaxPhonebook(const std::string& path, bool readOnly) {
  // Nothing may leave through the plug-in's interface, not even a failed allocation.
  try {
    std::string error;
    return host::SqlitePhonebook::Open(path, readOnly, error).release();
  } catch (const std::bad_alloc&) {
    LogMessage(host::kLogLevel, host::kCategory,
               "Cannot open phonebook " + path + ": out of memory");
  }
  return nullptr;
}
