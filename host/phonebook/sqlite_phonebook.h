// The host's fax phonebook: one SQLite database file per phonebook, with the extras the command
// line needs beyond the plug-in's interface (removal, bulk import, streaming).
#pragma once

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>

#include "host/api/fax_phonebook.h"

namespace host {

class SqlitePhonebook : public FaxPhonebook {
 public:
  // Opens the phonebook at `path`; null, with the reason logged and in `error`, when the file
  // cannot be opened or holds no phonebook of ours. Read-write opens create the file when it is
  // missing and the schema when the file is empty.
  static std::unique_ptr<SqlitePhonebook> Open(const std::string& path, bool readOnly,
                                               std::string& error);
  ~SqlitePhonebook() override;
  SqlitePhonebook(const SqlitePhonebook&) = delete;
  SqlitePhonebook& operator=(const SqlitePhonebook&) = delete;

  bool GetAllEntries(std::vector<RecipientInfo>& entries) override;
  bool AddEntry(const RecipientInfo& entry) override;

  // Hands every entry to `visit` in the phonebook's order (name without regard to ASCII case,
  // then key) without holding them all; `visit` returns false to stop early.
  bool ForEachEntry(const std::function<bool(const RecipientInfo&)>& visit);

  // What `source` gives when asked for the next entry to add.
  enum class Next { kEntry, kEnd, kAbort };
  // Adds the entries `source` fills in, one at a time, in a single transaction: all of them or,
  // when `source` answers kAbort or a write fails, none.
  bool AddEntries(const std::function<Next(RecipientInfo&)>& source);

  enum class Removal { kRemoved, kMissing, kFailed };
  Removal RemoveEntry(const std::string& key);

  const std::string& path() const { return path_; }
  bool readOnly() const { return readOnly_; }
  // Why the last operation failed (also logged).
  const std::string& lastError() const { return lastError_; }

 private:
  SqlitePhonebook(sqlite3* db, std::string path, bool readOnly);
  bool Fail(const std::string& text);
  bool FailWithDatabase(const std::string& doing);
  bool Execute(const char* sql, const std::string& doing);
  bool CheckWritable(const std::string& doing);
  bool Insert(sqlite3_stmt* statement, const RecipientInfo& entry);

  sqlite3* db_;
  std::string path_;
  bool readOnly_;
  std::string lastError_;
};

}  // namespace host
