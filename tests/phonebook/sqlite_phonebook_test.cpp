// The SQLite phonebook: keys, order, read-only opens, foreign files, concurrent writers and
// all-or-nothing imports.
#include "host/phonebook/sqlite_phonebook.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>

#include "tests/support/plugin_fixture.h"

namespace {

using host::SqlitePhonebook;
using testing_support::TempDir;
using testing_support::WriteFile;

// Builds an Individual entry whose other fields are fixed, so each test varies only key, name and
// number; the nine values follow the order the field checks below read back: key, type, name, fax
// number, organization, phone, email, mailbox, group members.
RecipientInfo Person(const std::string& key, const std::string& name, const std::string& number) {
  return {key, "Individual", name, number, "Org", "555", "a@b.c", "12", ""};
}

// Keys come back in the order GetAllEntries returns them; a failed listing counts as a test
// failure but does not stop the test, and the keys gathered so far are still returned.
std::vector<std::string> Keys(FaxPhonebook& phonebook) {
  std::vector<RecipientInfo> entries;
  EXPECT_TRUE(phonebook.GetAllEntries(entries));
  std::vector<std::string> keys;
  for (const RecipientInfo& entry : entries) keys.push_back(entry.key);
  return keys;
}

// Each log line becomes "level|category|text", so a test can compare a whole log as plain strings;
// tests call TakeLogLines beforehand to drop lines from earlier steps.
std::vector<std::string> LoggedTexts() {
  std::vector<std::string> texts;
  for (const host::LogLine& line : host::TakeLogLines())
    texts.push_back(std::to_string(line.level) + "|" + line.category + "|" + line.text);
  return texts;
}

// Runs SQL on a database file of the test's own making.
void ExecuteOn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT_EQ in a void helper returns only from the helper, so a failed open ends this call and
  // the test itself goes on.
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr))
      << sqlite3_errmsg(db);
  // The connection is closed even when the statement failed, so the file is not left open under
  // the phonebook about to read it.
  sqlite3_close(db);
}

// The expected order shows names compared without regard to case, with "[Team]" before any letter;
// equal names fall back to the key compared with case, so "Ann2" comes before "ann1" and "Bob3"
// before "bob1".
TEST(SqlitePhonebookTest, AddingAKeyAgainReplacesItsEntryAndEntriesComeByNameThenKey) {
  TempDir dir;
  const std::string path = dir.File("book.db");
  {
    // The writer lives only in this block, so it is destroyed before the read-only connection
    // below opens the same file.
    std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path));
    ASSERT_TRUE(phonebook);
    // "bob1" is added twice; the later entry must replace the first, not sit beside it.
    for (const RecipientInfo& entry :
         {Person("zed1", "Zed", "1"), Person("bob1", "bob", "1"), Person("ann1", "ann", "1"),
          Person("Ann2", "Ann", "2"), Person("Bob3", "Bob", "3"),
          RecipientInfo{"[Team]", "Group", "[Team]", "", "", "", "", "", "ann1;bob1;"},
          Person("bob1", "bob", "1-1 (new)")})
      ASSERT_TRUE(phonebook->AddEntry(entry));
  }
  // Read back from the file by a fresh connection: the replacement is the only bob1.
  std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path, true));
  ASSERT_TRUE(phonebook);
  EXPECT_EQ(Keys(*phonebook),
            (std::vector<std::string>{"[Team]", "Ann2", "ann1", "Bob3", "bob1", "zed1"}));
  std::vector<RecipientInfo> entries;
  ASSERT_TRUE(phonebook->GetAllEntries(entries));
  // Index 4 is "bob1" in the key order checked just above.
  const RecipientInfo& bob = entries[4];
  EXPECT_EQ(bob.faxNumber, "1-1 (new)");
  // Every field comes back in its place.
  const RecipientInfo& team = entries[0];
  EXPECT_EQ(
      std::vector<std::string>({team.key, team.type, team.name, team.faxNumber, team.organization,
                                team.phone, team.email, team.mailbox, team.groupMembers}),
      std::vector<std::string>({"[Team]", "Group", "[Team]", "", "", "", "", "", "ann1;bob1;"}));
  EXPECT_EQ(std::vector<std::string>({bob.type, bob.name, bob.organization, bob.phone, bob.email,
                                      bob.mailbox, bob.groupMembers}),
            std::vector<std::string>({"Individual", "bob", "Org", "555", "a@b.c", "12", ""}));
}

TEST(SqlitePhonebookTest, AReadOnlyPhonebookRefusesEveryChangeWithALoggedReason) {
  TempDir dir;
  const std::string path = dir.File("shared.db");
  // The temporary writer creates the file and is destroyed at the end of this statement, before
  // the read-only open.
  ASSERT_TRUE(std::unique_ptr<FaxPhonebook>(CreateFaxPhonebook(path)));
  std::string error;
  auto phonebook = SqlitePhonebook::Open(path, true, error);
  ASSERT_TRUE(phonebook) << error;
  // Drops any lines logged while the file was created, so only the refusals below are compared.
  host::TakeLogLines();

  EXPECT_FALSE(phonebook->AddEntry(Person("a1", "a", "1")));
  EXPECT_EQ(SqlitePhonebook::Removal::kFailed, phonebook->RemoveEntry("a1"));
  // Even an import that ends at once is refused and logged.
  EXPECT_FALSE(phonebook->AddEntries([](RecipientInfo&) { return SqlitePhonebook::Next::kEnd; }));
  // AddEntry and AddEntries log the same refusal, so it is expected twice, around the removal's
  // own text.
  const std::string refusal =
      "2|FaxPhonebook|Cannot add to phonebook " + path + ": it is open read-only";
  EXPECT_EQ(
      LoggedTexts(),
      (std::vector<std::string>{
          refusal, "2|FaxPhonebook|Cannot remove from phonebook " + path + ": it is open read-only",
          refusal}));
  // Reading still works on a read-only phonebook; the file was created empty.
  EXPECT_TRUE(Keys(*phonebook).empty());

  // A missing file is not created by a read-only open.
  EXPECT_EQ(nullptr, CreateFaxPhonebook(dir.File("missing.db"), true));
  EXPECT_EQ(LoggedTexts(),
            std::vector<std::string>{"2|FaxPhonebook|Cannot open phonebook " +
                                     dir.File("missing.db") + ": unable to open database file"});
  struct stat info;
  // A non-zero stat result means no file appeared at that path.
  EXPECT_NE(0, stat(dir.File("missing.db").c_str(), &info));
}

// The shared phonebook sits in a folder its readers cannot write: no journal or lock file may be
// needed beside it to read it.
TEST(SqlitePhonebookTest, AReadOnlyOpenReadsAPhonebookInAFolderTheUserCannotWrite) {
  TempDir dir;
  const std::string folder = dir.File("shared");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  const std::string path = folder + "/book.db";
  {
    std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path));
    ASSERT_TRUE(phonebook);
    ASSERT_TRUE(phonebook->AddEntry(Person("a1", "a", "1")));
    ASSERT_TRUE(phonebook->AddEntry(Person("b2", "b", "2")));
  }
  // File and folder lose write permission; the parent is left searchable so another user can still
  // reach the folder.
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  ASSERT_EQ(0, chmod(folder.c_str(), 0555));
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));

  // The superuser may write anywhere: the reader then runs as nobody.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Each exit code from 10 to 15 names the step that failed; the parent sees it through
    // WEXITSTATUS.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    // If the folder is still writable, for example because dropping to another user failed
    // silently, the test would prove nothing, so the child stops.
    if (access(folder.c_str(), W_OK) == 0) _exit(11);
    std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path, true));
    if (!phonebook) _exit(12);
    std::vector<RecipientInfo> entries;
    if (!phonebook->GetAllEntries(entries)) _exit(13);
    // Names "a" and "b" set the expected order.
    if (entries.size() != 2 || entries[0].key != "a1" || entries[1].key != "b2") _exit(14);
    if (phonebook->AddEntry(Person("c3", "c", "3"))) _exit(15);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  // Only the folder is made writable again.
  chmod(folder.c_str(), 0755);
}

TEST(SqlitePhonebookTest, FilesThatAreNoPhonebookOfOursAreRefusedAndLeftAlone) {
  TempDir dir;
  // make builds the file; reason is the text expected after "Cannot open phonebook PATH: ".
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool readOnly;
    std::string reason;
  };
  const Case cases[] = {
      {"text file", [](const std::string& p) { WriteFile(p, "name,fax-number\nAnn,1\n"); }, false,
       "file is not a database"},
      {"other database",
       [](const std::string& p) { ExecuteOn(p, "CREATE TABLE songs (title TEXT);"); }, false,
       "it is a database but not a phonebook"},
      {"other database with our table's name",
       [](const std::string& p) { ExecuteOn(p, "CREATE TABLE recipients (key TEXT);"); }, false,
       "it is a database but not a phonebook"},
      {"newer format",
       [](const std::string& p) {
         // The refusal here names the stored user_version, 2, against format 1.
         ExecuteOn(p,
                   "PRAGMA application_id = 1414551618; PRAGMA user_version = 2;"
                   "CREATE TABLE recipients (key TEXT);");
       },
       false, "its format 2 is not the format 1 this host reads"},
      {"empty file opened read-only", [](const std::string& p) { WriteFile(p, ""); }, true,
       "the file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".db");
    c.make(path);
    // The file's bytes before the open are kept so every refusal can be shown to leave them
    // untouched.
    const std::string before = testing_support::ReadFile(path);
    host::TakeLogLines();
    std::string error;
    // Open reports the reason both in error and as one level-2 log line; CreateFaxPhonebook is
    // then checked to refuse the same file.
    EXPECT_EQ(nullptr, SqlitePhonebook::Open(path, c.readOnly, error));
    const std::string text = "Cannot open phonebook " + path + ": " + c.reason;
    EXPECT_EQ(error, text);
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"2|FaxPhonebook|" + text});
    EXPECT_EQ(nullptr, CreateFaxPhonebook(path, c.readOnly));
    EXPECT_EQ(before, testing_support::ReadFile(path));
  }
  // An empty file opened for writing becomes a phonebook.
  WriteFile(dir.File("empty.db"), "");
  std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(dir.File("empty.db")));
  ASSERT_TRUE(phonebook);
  EXPECT_TRUE(phonebook->AddEntry(Person("a1", "a", "1")));
}

// Two processes open the same missing phonebook and add 200 entries each, one at a time.
TEST(SqlitePhonebookTest, TwoProcessesAddingAtOnceBothSucceedAndLoseNothing) {
  TempDir dir;
  const std::string path = dir.File("book.db");
  constexpr int kEach = 200;
  // The pipe is a start gate: each child reads until end of file, which comes only once every
  // write end is closed, so each child closes its inherited copy and the parent closes both after
  // forking the two writers.
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Start together: wait until the parent closes the pipe.
      close(ready[1]);
      char byte;
      while (read(ready[0], &byte, 1) > 0) {
      }
      // Both children may reach here together and race to create the missing file.
      std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path));
      if (!phonebook) _exit(100);
      int failures = 0;
      for (int i = 0; i < kEach; ++i) {
        std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
        // For writer 1, i 7 the name is "w1-7" and the key "w1-71"; the writer prefix keeps keys
        // unique across the two processes.
        if (!phonebook->AddEntry(Person(name + "1", name, "1"))) ++failures;
      }
      // Failures are capped at 99 so the count stays apart from 100, the code for a failed open.
      _exit(failures > 99 ? 99 : failures);
    }
    children.push_back(child);
  }
  close(ready[0]);
  close(ready[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "failed adds (100: could not open)";
  }
  std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path, true));
  ASSERT_TRUE(phonebook);
  std::vector<std::string> keys = Keys(*phonebook);
  // Counting distinct keys: 400 means every add from both processes is present.
  EXPECT_EQ(2u * kEach, std::set<std::string>(keys.begin(), keys.end()).size());
}

TEST(SqlitePhonebookTest, AnAbortedOrFailedBulkAddAddsNothing) {
  TempDir dir;
  std::string error;
  auto phonebook = SqlitePhonebook::Open(dir.File("book.db"), false, error);
  ASSERT_TRUE(phonebook) << error;
  ASSERT_TRUE(phonebook->AddEntry(Person("old1", "old", "1")));

  // The source gives three entries, then reports a fault of its own.
  int given = 0;
  EXPECT_FALSE(phonebook->AddEntries([&](RecipientInfo& entry) {
    // After three entries the source aborts: AddEntries returns false and none of "new0" to "new2"
    // may remain.
    if (given == 3) return SqlitePhonebook::Next::kAbort;
    entry = Person("new" + std::to_string(given), "new", std::to_string(given));
    ++given;
    return SqlitePhonebook::Next::kEntry;
  }));
  EXPECT_EQ(Keys(*phonebook), std::vector<std::string>{"old1"});

  // Nor does the transaction stay open: a later bulk add commits all it is given.
  given = 0;
  // 1000 entries, "k1000" to "k1999", end normally; with "old1" that is 1001.
  EXPECT_TRUE(phonebook->AddEntries([&](RecipientInfo& entry) {
    if (given == 1000) return SqlitePhonebook::Next::kEnd;
    entry = Person("k" + std::to_string(1000 + given), "bulk", "1");
    ++given;
    return SqlitePhonebook::Next::kEntry;
  }));
  EXPECT_EQ(1001u, Keys(*phonebook).size());
}

TEST(SqlitePhonebookTest, RemovingTellsAMissingKeyFromARemovedOneAndListingCanStopEarly) {
  TempDir dir;
  std::string error;
  auto phonebook = SqlitePhonebook::Open(dir.File("book.db"), false, error);
  ASSERT_TRUE(phonebook) << error;
  for (const char* key : {"a1", "b1", "c1"})
    ASSERT_TRUE(phonebook->AddEntry(Person(key, key, "1")));
  EXPECT_EQ(SqlitePhonebook::Removal::kRemoved, phonebook->RemoveEntry("b1"));
  EXPECT_EQ(SqlitePhonebook::Removal::kMissing, phonebook->RemoveEntry("b1"));
  // "B1" is missing too: keys are matched with case.
  EXPECT_EQ(SqlitePhonebook::Removal::kMissing, phonebook->RemoveEntry("B1"));
  std::vector<std::string> seen;
  EXPECT_TRUE(phonebook->ForEachEntry([&](const RecipientInfo& entry) {
    seen.push_back(entry.key);
    // Returning false stops the listing after the first entry, and ForEachEntry still reports
    // success: stopping early is not an error.
    return false;
  }));
  EXPECT_EQ(seen, std::vector<std::string>{"a1"});
  EXPECT_EQ(Keys(*phonebook), (std::vector<std::string>{"a1", "c1"}));
}

}  // namespace
