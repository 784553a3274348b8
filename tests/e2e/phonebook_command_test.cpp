// `tessaly phonebook` end to end: the personal phonebook's folders and file, adding and
// removing, CSV import and export, and imports that must add nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

// The login the command finds for the user running the tests.
std::string Login() {
  std::string login;
  // A failed lookup is recorded as a test failure, but the function still returns, so callers then
  // build paths from whatever `login` holds.
  EXPECT_TRUE(GetCurrentUserName(login, false, true));
  return login;
}

// Runs `tessaly phonebook ARGS` with its data folder in `dir`; stdout and stderr apart.
int Phonebook(const TempDir& dir, const std::string& args, std::string* out,
              std::string* err = nullptr, const std::string& umask = "022") {
  // Standard error is redirected into this file inside the subshell, so `out` gets only standard
  // output; each call overwrites the file, so `err` always reflects the latest run.
  const std::string errFile = dir.File("stderr");
  // The subshell sets the umask and working folder for this run only, so relative paths such as
  // in.csv or shared.db resolve inside `dir`, and XDG_DATA_HOME places the personal phonebook
  // under dir/data.
  int status = RunCommand("(umask " + umask + " && cd " + dir.path() +
                              " && XDG_DATA_HOME=" + dir.File("data") + " " + BuildPath("tessaly") +
                              " phonebook " + args + " 2>" + errFile + ")",
                          out);
  // `err` is optional; when it is null the captured standard error is left unread.
  if (err) *err = ReadFile(errFile);
  return status;
}

// The personal phonebook's expected path: <data>/tessaly/db/phonebook/user/<login>.db, so login
// joe gives dir/data/tessaly/db/phonebook/user/joe.db.
std::string PersonalFile(const TempDir& dir) {
  return dir.File("data") + "/tessaly/db/phonebook/user/" + Login() + ".db";
}

// lstat rather than stat, so a symbolic link reports its own mode; the 07777 mask keeps the
// permission bits plus setuid, setgid and sticky, turning a folder's 041777 into 01777.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(0, lstat(path.c_str(), &info)) << path;
  return info.st_mode & 07777;
}

// The header that list --csv and export write first; an empty phonebook lists just this line.
constexpr const char* kHeader =
    "key,type,name,fax-number,organization,phone,email,mailbox,group-members\n";

TEST(PhonebookCommandTest, ThePersonalPhonebookIsMadeAsThePluginMakesItWhateverTheUmask) {
  // The modes checked below must not depend on the umask: 077 would otherwise strip the other
  // users' bits from 01777, and 000 would leave the file open to others.
  for (const char* umask : {"022", "077", "000"}) {
    SCOPED_TRACE(umask);
    TempDir dir;
    std::string out, err;
    ASSERT_EQ(0, Phonebook(dir, "add --name Ann --number 1", &out, &err, umask)) << err;
    const std::string base = dir.File("data") + "/tessaly/db/phonebook";
    // The shared folders are sticky and writable by all (01777), while the user's own file is
    // 0600.
    EXPECT_EQ(01777u, ModeOf(base));
    EXPECT_EQ(01777u, ModeOf(base + "/user"));
    EXPECT_EQ(0600u, ModeOf(PersonalFile(dir)));
    // The key is the name followed by the number, so Ann with number 1 is stored as Ann1.
    EXPECT_EQ("stored Ann1 in " + PersonalFile(dir) + "\n", out);
  }
}

TEST(PhonebookCommandTest, APersonalPhonebookThatIsNotTheUsersOwnRegularFileIsRefused) {
  struct Case {
    const char* name;
    // `make` builds the replacement at `path`; `dir` is the temporary folder, where the link
    // targets are placed outside the phonebook tree.
    std::function<void(const std::string& path, const std::string& dir)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"link to a file",
       [](const std::string& path, const std::string& dir) {
         WriteFile(dir + "/elsewhere.db", "");
         ASSERT_EQ(0, symlink((dir + "/elsewhere.db").c_str(), path.c_str()));
       },
       "it is a symbolic link, not a regular file"},
      {"dangling link",
       [](const std::string& path, const std::string& dir) {
         ASSERT_EQ(0, symlink((dir + "/nowhere.db").c_str(), path.c_str()));
       },
       "it is a symbolic link, not a regular file"},
      {"folder", [](const std::string& path, const std::string&) { mkdir(path.c_str(), 0700); },
       "it is not a regular file"},
      // Made by the superuser for another user (nobody); the command runs as the superuser.
      {"another user's file",
       [](const std::string& path, const std::string&) {
         WriteFile(path, "");
         // Giving the file another owner needs the superuser, so without it this assertion fails
         // the case rather than testing a file the user owns.
         ASSERT_EQ(0, chown(path.c_str(), 65534, 65534)) << "needs the superuser";
       },
       "it belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = PersonalFile(dir);
    std::string out, err;
    // The folders come first (an empty listing), then the file is replaced.
    ASSERT_EQ(0, Phonebook(dir, "list", &out, &err)) << err;
    // The unlink must succeed, which proves the list call made the file at the expected path.
    ASSERT_EQ(0, unlink(path.c_str()));
    c.make(path, dir.path());
    // Reading, adding and exporting must all refuse the same file with the same reason and exit
    // status 1, writing only to standard error.
    for (const char* action : {"list", "add --name Ann --number 1", "export -"}) {
      EXPECT_EQ(1, Phonebook(dir, action, &out, &err)) << action;
      EXPECT_EQ("tessaly: refusing phonebook " + path + ": " + c.reason + "\n", err) << action;
      EXPECT_EQ("", out) << action;
    }
    // For the link cases the refusal must not have followed the link: the target stays empty, and
    // the dangling link's target is never created.
    EXPECT_EQ("", ReadFile(dir.File("elsewhere.db")));
    struct stat info {};
    EXPECT_NE(0, stat(dir.File("nowhere.db").c_str(), &info));
  }
}

TEST(PhonebookCommandTest, AddListAndRemoveWorkByKey) {
  TempDir dir;
  std::string out, err;
  // The key is the name and the number without " -().", the number kept as typed; adding the
  // same key again replaces the entry.
  ASSERT_EQ(0, Phonebook(dir, "add --name 'Ann' --number '555-12 34'", &out, &err)) << err;
  // '555-12 34' and '(555) 12.34' both reduce to 5551234, so both adds use the key Ann5551234 and
  // this second one wins, organization included.
  ASSERT_EQ(0, Phonebook(dir, "add --name 'Ann' --number '(555) 12.34' --organization 'A, Inc.'",
                         &out, &err))
      << err;
  ASSERT_EQ(
      0, Phonebook(dir, "add --name bob --number 7 --phone 8 --email b@c --mailbox 9", &out, &err))
      << err;
  // A group's key is its name in brackets, [Team]; its members are given by their keys, separated
  // by semicolons.
  ASSERT_EQ(0, Phonebook(dir, "add --group Team --members 'Ann5551234;bob7'", &out, &err)) << err;
  EXPECT_EQ("stored [Team] in " + PersonalFile(dir) + "\n", out);

  // Only the second Ann survives, its organization quoted because it holds a comma; the group's
  // member list gains a trailing semicolon.
  ASSERT_EQ(0, Phonebook(dir, "list --csv", &out, &err)) << err;
  EXPECT_EQ(std::string(kHeader) +
                "[Team],Group,[Team],,,,,,Ann5551234;bob7;\n"
                "Ann5551234,Individual,Ann,(555) 12.34,\"A, Inc.\",,,,\n"
                "bob7,Individual,bob,7,,8,b@c,9,\n",
            out);
  // The plain listing is a table that opens with a KEY heading; only a few space-padded cells are
  // checked.
  ASSERT_EQ(0, Phonebook(dir, "list", &out, &err)) << err;
  EXPECT_EQ(0u, out.find("KEY ")) << out;
  EXPECT_NE(std::string::npos, out.find("\nAnn5551234 ")) << out;
  EXPECT_NE(std::string::npos, out.find(" (555) 12.34 ")) << out;
  EXPECT_NE(std::string::npos, out.find(" Ann5551234;bob7;\n")) << out;

  ASSERT_EQ(0, Phonebook(dir, "remove bob7", &out, &err)) << err;
  // Removing a key that is already gone fails with status 1 and names the key and the file on
  // standard error.
  EXPECT_EQ(1, Phonebook(dir, "remove bob7", &out, &err));
  EXPECT_EQ("tessaly: no entry with the key \"bob7\" in " + PersonalFile(dir) + "\n", err);
  ASSERT_EQ(0, Phonebook(dir, "list --csv", &out, &err)) << err;
  EXPECT_EQ(std::string::npos, out.find("bob7,")) << out;
}

TEST(PhonebookCommandTest, NamesThatWouldBreakGroupListsAndIncompleteAddsAreUsageErrors) {
  TempDir dir;
  struct Case {
    std::string args;
    std::string message;  // empty: CLI11's own usage message
  };
  const Case cases[] = {
      {"add --name 'a;b' --number 1",
       "tessaly: the name \"a;b\" holds \";\", \"[\" or \"]\", which group member lists use\n"},
      {"add --name '[a' --number 1",
       "tessaly: the name \"[a\" holds \";\", \"[\" or \"]\", which group member lists use\n"},
      {"add --group 'T]' --members a1",
       "tessaly: the name \"T]\" holds \";\", \"[\" or \"]\", which group member lists use\n"},
      {"add --group T --members ';;'", "tessaly: the group \"T\" has no members\n"},
      {"add", "tessaly: add needs --name and --number, or --group and --members\n"},
      {"add --name a", ""},
      {"add --group T --name a --number 1 --members a1", ""},
      {"remove", ""},
  };
  for (const Case& c : cases) {
    std::string out, err;
    // Every case is a usage error with status 2, whether the command or CLI11 wrote the message.
    EXPECT_EQ(2, Phonebook(dir, c.args, &out, &err)) << c.args;
    if (!c.message.empty()) {
      EXPECT_EQ(c.message, err) << c.args;
    }
  }
  // None of the rejected adds may have stored anything, so the phonebook lists only the header.
  std::string out, err;
  ASSERT_EQ(0, Phonebook(dir, "list --csv", &out, &err)) << err;
  EXPECT_EQ(kHeader, out);
}

// Awkward fields survive an import, an export and a second import unchanged.
TEST(PhonebookCommandTest, CsvRoundTripKeepsCommasQuotesLineBreaksAndUtf8) {
  TempDir dir;
  // A spreadsheet's file: byte-order mark, CR LF, columns in another order, no key or type,
  // an empty line, a quoted line break.
  WriteFile(dir.File("in.csv"),
            "\xEF\xBB\xBF"
            "email,name,fax-number,organization\r\n"
            "z@x,\"Zoë \"\"Z\"\" Müller\",+49 (30) 1.2,\"Line one\r\nline two, with comma\"\r\n"
            "\r\n"
            ",日本,03-1234,\r\n");
  std::string out, err;
  // The blank line is skipped and two records import; neither the byte-order mark nor the CR LF
  // endings may leak into the first column's name or into the values.
  ASSERT_EQ(0, Phonebook(dir, "import in.csv", &out, &err)) << err;
  EXPECT_EQ("imported 2 entries into " + PersonalFile(dir) + "\n", out);
  ASSERT_EQ(0, Phonebook(dir, "export out.csv", &out, &err)) << err;
  // The keys come from the name plus the number without " -().": +49 (30) 1.2 gives +493012 and
  // 03-1234 gives 031234. The first key holds quotes, so it is quoted with its quotes doubled; the
  // quoted line break keeps its CR LF while the rows end in LF.
  const std::string expected =
      std::string(kHeader) +
      "\"Zoë \"\"Z\"\" Müller+493012\",Individual,\"Zoë \"\"Z\"\" Müller\","
      "+49 (30) 1.2,\"Line one\r\nline two, with comma\",,z@x,,\n"
      "日本031234,Individual,日本,03-1234,,,,,\n";
  EXPECT_EQ(expected, ReadFile(dir.File("out.csv")));

  // Into another phonebook file and out again: the same bytes.
  ASSERT_EQ(0, Phonebook(dir, "import --shared copy.db out.csv", &out, &err)) << err;
  ASSERT_EQ(0, Phonebook(dir, "export --shared copy.db -", &out, &err)) << err;
  EXPECT_EQ(expected, out);
}

TEST(PhonebookCommandTest, AFileWithABadLineImportsNothingAndNamesTheLine) {
  struct Case {
    std::string csv;
    std::string message;
  };
  const Case cases[] = {
      {"name,fax-number\nA,1\nB\n", "bad.csv:3: the line has 1 fields, the header 2"},
      {"name,fax-number\nA,1\n\"B\nC,2\n", "bad.csv:3: a quoted field is not closed"},
      {"name,fax-number\nA,\"1\"x\n",
       "bad.csv:2: a closing quote is followed by text instead of a comma or the line's end"},
      {"name,fax-number\nA,1\"\n",
       "bad.csv:2: a quote inside a field that does not start with one"},
      {"name,fax,number\nA,1,2\n", "bad.csv:1: unknown column \"fax\" in the header"},
      {"name,name\nA,B\n", "bad.csv:1: the column \"name\" appears twice in the header"},
      {"fax-number\n1\n", "bad.csv:1: the header has no \"name\" column"},
      {"", "bad.csv:1: no header line"},
      {"name,type,fax-number\nA,Individual,1\nB,Person,2\n",
       "bad.csv:3: the type is \"Person\", not Individual or Group"},
      {"name,fax-number\nA,1\n\nB,\n", "bad.csv:4: \"B\" has no fax number"},
      {"name,fax-number\nA;B,1\n",
       "bad.csv:2: the name \"A;B\" holds \";\", \"[\" or \"]\", which group member lists use"},
      {"name,type,group-members\n[T],Group,\n", "bad.csv:2: the group \"T\" has no members"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    TempDir dir;
    std::string out, err;
    // An existing entry shows that a failed import leaves the phonebook as it was, not merely
    // empty.
    ASSERT_EQ(0, Phonebook(dir, "add --name Old --number 0", &out, &err)) << err;
    WriteFile(dir.File("bad.csv"), c.csv);
    // A bad file gives status 1, unlike the status 2 of usage errors.
    EXPECT_EQ(1, Phonebook(dir, "import bad.csv", &out, &err));
    EXPECT_EQ("tessaly: " + c.message + "; nothing was imported\n", err);
    ASSERT_EQ(0, Phonebook(dir, "list --csv", &out, &err)) << err;
    EXPECT_EQ(std::string(kHeader) + "Old0,Individual,Old,0,,,,,\n", out);
  }
}

// Two imports into the same phonebook at the same time: both succeed, no entry is lost.
TEST(PhonebookCommandTest, TwoImportsAtOnceBothLand) {
  TempDir dir;
  for (const char* part : {"a", "b"}) {
    std::string csv = "name,fax-number\n";
    // 200 rows per file, a0 to a199 and b0 to b199, each with fax number 1, so no key appears in
    // both files.
    for (int i = 0; i < 200; ++i) csv += std::string(part) + std::to_string(i) + ",1\n";
    WriteFile(dir.File(std::string(part) + ".csv"), csv);
  }
  std::string out;
  const std::string run = "XDG_DATA_HOME=" + dir.File("data") + " " + BuildPath("tessaly") +
                          " phonebook import " + dir.path();
  // Both imports run in the background of one shell; waiting on each job in turn makes the shell's
  // status fail if either import fails.
  ASSERT_EQ(0, RunCommand("(" + run + "/a.csv & " + run + "/b.csv & wait %1 && wait %2)", &out))
      << out;
  EXPECT_NE(std::string::npos, out.find("imported 200 entries")) << out;
  std::string err;
  ASSERT_EQ(0, Phonebook(dir, "list --csv", &out, &err)) << err;
  // 401 lines: the header plus 200 entries from each import, so neither write lost the other's
  // rows.
  EXPECT_EQ(401, std::count(out.begin(), out.end(), '\n')) << out.substr(0, 500);
}

TEST(PhonebookCommandTest, ASharedPhonebookIsOnlyReadByListAndExport) {
  TempDir dir;
  std::string out, err;
  ASSERT_EQ(0, Phonebook(dir, "add --shared shared.db --name Ann --number 1", &out, &err)) << err;
  // The file is made read-only and its bytes are kept, so the listing below can be checked not to
  // alter it.
  ASSERT_EQ(0, chmod(dir.File("shared.db").c_str(), 0444));
  const std::string before = ReadFile(dir.File("shared.db"));
  ASSERT_EQ(0, Phonebook(dir, "list --csv --shared shared.db", &out, &err)) << err;
  EXPECT_EQ(std::string(kHeader) + "Ann1,Individual,Ann,1,,,,,\n", out);
  EXPECT_EQ(before, ReadFile(dir.File("shared.db")));
  // A missing shared phonebook is not created by reading it.
  EXPECT_EQ(1, Phonebook(dir, "list --shared missing.db", &out, &err));
  // The reason after the colon is the database library's own message for a file it cannot open.
  EXPECT_EQ("tessaly: Cannot open phonebook missing.db: unable to open database file\n", err);
  struct stat info {};
  EXPECT_NE(0, stat(dir.File("missing.db").c_str(), &info));
}

}  // namespace
