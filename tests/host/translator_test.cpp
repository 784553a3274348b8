// Tests of the host translator: catalogs compiled with msgfmt, locale choice, fallbacks and
// damaged catalog files.
#include "host/i18n/translator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/api/features.h"

namespace {

namespace fs = std::filesystem;

constexpr char kEnglishPo[] = R"po(msgid "Error"
msgstr "Error"

msgid "Warning"
msgstr "Warning"

msgid "LicenseContent"
msgstr "Licensed for use with Tessaly printers only."
)po";

constexpr char kGermanPo[] = R"po(msgid "Error"
msgstr "Fehler"

msgid "Color Correction:"
msgstr "Farbkorrektur:"

msgid "file"
msgid_plural "files"
msgstr[0] "Datei"
msgstr[1] "Dateien"
)po";

constexpr char kSwissGermanPo[] = R"po(msgid "Error"
msgstr "Fehler (CH)"
)po";

// A catalog source: the header msgfmt --check asks for, then `entries`.
std::string PoSource(const std::string& entries, const std::string& charset = "UTF-8") {
  return "msgid \"\"\n"
         "msgstr \"\"\n"
         "\"Project-Id-Version: translator test\\n\"\n"
         "\"PO-Revision-Date: 2024-12-12 12:00+0000\\n\"\n"
         "\"Last-Translator: test\\n\"\n"
         "\"Language-Team: test\\n\"\n"
         "\"Language: de\\n\"\n"
         "\"MIME-Version: 1.0\\n\"\n"
         "\"Content-Type: text/plain; charset=" +
         charset +
         "\\n\"\n"
         "\"Content-Transfer-Encoding: 8bit\\n\"\n"
         "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n" +
         entries;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  ASSERT_TRUE(file.good()) << path;
}

// Stores the 32-bit little-endian `value` at byte `at`.
void PutWord(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}
std::uint32_t GetWord(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A locale folder in a fresh temporary directory, with catalogs compiled by the real msgfmt.
class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "translator-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* name : kLocaleVariables) {
      const char* value = std::getenv(name);
      savedEnvironment_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }

  void TearDown() override {
    host::UnloadTranslations();
    for (std::size_t i = 0; i < std::size(kLocaleVariables); ++i) {
      if (savedEnvironment_[i]) {
        setenv(kLocaleVariables[i], savedEnvironment_[i]->c_str(), 1);
      } else {
        unsetenv(kLocaleVariables[i]);
      }
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path CatalogPath(const std::string& language) const {
    return dir_ / language / "LC_MESSAGES" / "tessaly.mo";
  }

  // Compiles `po` into the catalog of `language` with msgfmt --check and `options`.
  void Compile(const std::string& language, const std::string& po,
               const std::string& options = "") {
    fs::path source = dir_ / (language + ".po");
    WriteFile(source, po);
    fs::create_directories(CatalogPath(language).parent_path());
    std::string command = "msgfmt --check " + options + " -o '" + CatalogPath(language).string() +
                          "' '" + source.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  void CompileStandardCatalogs() {
    Compile("en", PoSource(kEnglishPo));
    Compile("de", PoSource(kGermanPo));
    Compile("de_CH", PoSource(kSwissGermanPo));
  }

  static constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  fs::path dir_;
  std::vector<std::optional<std::string>> savedEnvironment_;
};

// The "C" folder holds the Swiss catalog, yet "C" still gives "Error" with locale name "en", so
// the portable locale never reads a folder of its own name.
TEST_F(TranslatorTest, LocaleChoosesTheCatalog) {
  CompileStandardCatalogs();
  // The portable locale is English even where a folder of its name holds a catalog.
  Compile("C", PoSource(kSwissGermanPo));
  struct Case {
    const char* locale;
    const char* localeName;
    const char* error;
  };
  // The codeset and @modifier are dropped from the name ("de_AT.UTF-8@euro" gives de_AT), and
  // de_AT has no folder of its own, so it gets the de text. A language with no catalog, such as
  // fr_FR, reports "en". Names that look like paths ("../de", "de/../de") are never used as folder
  // names and give English.
  constexpr Case kCases[] = {
      {"de_DE", "de_DE", "Fehler"}, {"de_AT.UTF-8@euro", "de_AT", "Fehler"},
      {"de", "de", "Fehler"},       {"de_CH.UTF-8", "de_CH", "Fehler (CH)"},
      {"en_GB", "en_GB", "Error"},  {"fr_FR.UTF-8", "en", "Error"},
      {"C", "en", "Error"},         {"C.UTF-8", "en", "Error"},
      {"POSIX", "en", "Error"},     {"../de", "en", "Error"},
      {"de/../de", "en", "Error"},
  };
  // Each case loads again over the previous one without unloading, so reloading has to replace
  // both the locale name and the texts.
  for (const Case& c : kCases) {
    std::string error;
    ASSERT_TRUE(host::LoadTranslations(dir_.string(), c.locale, error))
        << c.locale << ": " << error;
    Translator* translator = FetchTranslator();
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(translator->LocaleName(), c.localeName) << c.locale;
    EXPECT_EQ(translator->Translate("Error").str(), c.error) << c.locale;
  }
}

// Lookups go from German to English to the key itself: LicenseContent is missing from de but
// present in en, and the third key is in neither catalog.
TEST_F(TranslatorTest, KeysFallBackToEnglishThenToThemselves) {
  CompileStandardCatalogs();
  std::string error;
  ASSERT_TRUE(host::LoadTranslations(dir_.string(), "de_DE", error)) << error;
  const Translator& translator = *FetchTranslator();
  EXPECT_EQ(translator.Translate("Color Correction:").str(), "Farbkorrektur:");
  EXPECT_EQ(translator.Translate("LicenseContent").str(),
            "Licensed for use with Tessaly printers only.");
  EXPECT_EQ(translator.Translate("No catalog has this").str(), "No catalog has this");
  // "file" is a plural entry, and Translate gives its first form, msgstr[0].
  EXPECT_EQ(translator.Translate("file").str(), "Datei");
  // The empty key names the catalog header, which is not a translation.
  EXPECT_EQ(translator.Translate("").str(), "");
}

// The translator is one object: loading reuses it at the same address, and unloading only hides it
// from FetchTranslator.
TEST_F(TranslatorTest, TranslatorExistsOnlyWhileLoadedAndKeepsItsAddress) {
  CompileStandardCatalogs();
  EXPECT_EQ(FetchTranslator(), nullptr);
  std::string error;
  ASSERT_TRUE(host::LoadTranslations(dir_.string(), "de", error)) << error;
  Translator* first = FetchTranslator();
  ASSERT_NE(first, nullptr);
  // No fr catalog exists, so the same object now answers in English.
  ASSERT_TRUE(host::LoadTranslations(dir_.string(), "fr", error)) << error;
  EXPECT_EQ(FetchTranslator(), first);
  EXPECT_EQ(first->Translate("Error").str(), "Error");
  ASSERT_TRUE(host::LoadTranslations(dir_.string(), "de", error)) << error;
  host::UnloadTranslations();
  EXPECT_EQ(FetchTranslator(), nullptr);
  // A pointer kept from before answers with the keys themselves.
  EXPECT_EQ(first->Translate("Error").str(), "Error");
  EXPECT_EQ(first->LocaleName(), "en");
}

TEST_F(TranslatorTest, MissingEnglishCatalogIsAnError) {
  Compile("de", PoSource(kGermanPo));
  std::string error;
  EXPECT_FALSE(host::LoadTranslations(dir_.string(), "de", error));
  // The English catalog is required: its absence fails the load with the system error text for the
  // path, and nothing is left loaded.
  EXPECT_EQ(error, "Cannot open message catalog " + CatalogPath("en").string() +
                       ": No such file or directory");
  EXPECT_EQ(FetchTranslator(), nullptr);
}

TEST_F(TranslatorTest, DamagedCatalogFailsAndKeepsThePreviousTranslations) {
  CompileStandardCatalogs();
  std::string error;
  ASSERT_TRUE(host::LoadTranslations(dir_.string(), "de", error)) << error;
  Translator* loaded = FetchTranslator();

  // Cutting the German catalog in half damages it while the loaded translations stay in memory.
  std::string bytes = ReadFile(CatalogPath("de"));
  WriteFile(CatalogPath("de"), bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(host::LoadTranslations(dir_.string(), "de", error));
  // rfind(prefix, 0) == 0 checks that the error begins with the prefix; the cause after it is not
  // fixed.
  EXPECT_EQ(error.rfind("Damaged message catalog " + CatalogPath("de").string() + ": ", 0), 0u)
      << error;
  // A failed reload keeps the earlier translator and its German texts.
  EXPECT_EQ(FetchTranslator(), loaded);
  EXPECT_EQ(loaded->Translate("Error").str(), "Fehler");
}

TEST_F(TranslatorTest, EveryTruncationIsRefused) {
  Compile("de", PoSource(kGermanPo), "--endianness=little");
  std::string bytes = ReadFile(CatalogPath("de"));
  // `whole` starts with an entry so the check can show that parsing replaces the contents. The
  // header entry and the plural form "files" do not appear in the result.
  host::MessageCatalog whole{{"replaced", "by the catalog"}};
  std::string error;
  ASSERT_TRUE(host::ParseMessageCatalog(bytes, whole, error)) << error;
  EXPECT_EQ(whole,
            (host::MessageCatalog{
                {"Error", "Fehler"}, {"Color Correction:", "Farbkorrektur:"}, {"file", "Datei"}}));

  // Every prefix shorter than the file, down to zero bytes, must fail. `out` keeps its single
  // prior entry, so a failed parse leaves its output alone.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    host::MessageCatalog out{{"kept", "as it was"}};
    EXPECT_FALSE(host::ParseMessageCatalog(std::string_view(bytes).substr(0, size), out, error))
        << "truncated to " << size << " of " << bytes.size() << " bytes";
    EXPECT_EQ(out.size(), 1u);
  }
}

TEST_F(TranslatorTest, DamagedFieldsAreRefused) {
  Compile("de", PoSource(kGermanPo), "--endianness=little");
  const std::string valid = ReadFile(CatalogPath("de"));
  // In the little-endian file, the word at 8 is the string count, and the words at 12 and 16 are
  // the offsets of the original and translation tables. Each table entry is 8 bytes, length then
  // offset, as the cases below use entry+4 for the offset.
  const std::uint32_t originals = GetWord(valid, 12);
  const std::uint32_t translations = GetWord(valid, 16);
  // Index of the last string. The last two cases damage its translation so the check has to reach
  // the end of the table.
  const std::uint32_t lastString = GetWord(valid, 8) - 1;
  const std::string lastDamaged = "string " + std::to_string(lastString) + " is damaged";
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    std::string error;
  };
  // Each case sets one 32-bit word. The magic number is at 0. The revision is at 4, with its major
  // part in the high 16 bits, so 2<<16 reads as revision 2. Huge counts or table offsets push a
  // table past the end of the file. The last case sets length = file size - offset, so the string
  // ends at the last byte and leaves no room for its terminating NUL.
  const Case kCases[] = {
      {"magic number", 0, 0x12345678U, "bad magic number"},
      {"major revision", 4, 2U << 16, "unsupported revision 2"},
      {"string count", 8, 0xFFFFFFFFU, "string table lies outside the file"},
      {"originals table offset", 12, static_cast<std::uint32_t>(valid.size()),
       "string table lies outside the file"},
      {"translations table offset", 16, 0xFFFFFFF0U, "string table lies outside the file"},
      {"original length", originals, 0xFFFFFFFFU, "string 0 is damaged"},
      {"original offset", originals + 4, 0xFFFFFFF8U, "string 0 is damaged"},
      {"translation offset", translations + 8 * lastString + 4,
       static_cast<std::uint32_t>(valid.size()), lastDamaged},
      {"translation length reaching the last byte", translations + 8 * lastString,
       static_cast<std::uint32_t>(valid.size()) - GetWord(valid, translations + 8 * lastString + 4),
       lastDamaged},
  };
  // Each case patches a fresh copy of the valid bytes, so only one field is damaged at a time, and
  // a refused parse must leave `out` empty.
  for (const Case& c : kCases) {
    std::string bytes = valid;
    PutWord(bytes, c.at, c.value);
    host::MessageCatalog out;
    std::string error;
    EXPECT_FALSE(host::ParseMessageCatalog(bytes, out, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }

  // A string whose terminating NUL was overwritten runs into the next one.
  std::string bytes = valid;
  // Offset plus length of string 0 is the position of its NUL, so writing 'x' there makes the
  // string run on past its stated length.
  std::uint32_t end = GetWord(valid, originals + 4) + GetWord(valid, originals);
  bytes[end] = 'x';
  host::MessageCatalog out;
  std::string error;
  EXPECT_FALSE(host::ParseMessageCatalog(bytes, out, error));
  EXPECT_EQ(error, "string 0 is damaged");
}

// Tools other than msgfmt may store an empty translation; it means "not translated".
TEST_F(TranslatorTest, EmptyTranslationIsLeftOut) {
  Compile("de", PoSource(kGermanPo), "--endianness=little");
  std::string bytes = ReadFile(CatalogPath("de"));
  // Offset of the translation table, read before the loop changes any entries.
  const std::uint32_t translations = GetWord(bytes, 16);
  host::MessageCatalog catalog;
  std::string error;
  ASSERT_TRUE(host::ParseMessageCatalog(bytes, catalog, error)) << error;
  ASSERT_EQ(catalog.size(), 3u);
  // Make every translation after the header empty, pointing at its own terminating NUL.
  for (std::uint32_t i = 1; i < GetWord(bytes, 8); ++i) {
    std::size_t entry = translations + 8 * i;
    PutWord(bytes, entry + 4, GetWord(bytes, entry + 4) + GetWord(bytes, entry));
    PutWord(bytes, entry, 0);
  }
  // Parsing into the 3-entry catalog again replaces it. Every translation is now empty, so every
  // entry is dropped.
  ASSERT_TRUE(host::ParseMessageCatalog(bytes, catalog, error)) << error;
  EXPECT_TRUE(catalog.empty());
}

TEST_F(TranslatorTest, BothByteOrdersReadTheSame) {
  Compile("little", PoSource(kGermanPo), "--endianness=little");
  Compile("big", PoSource(kGermanPo), "--endianness=big");
  host::MessageCatalog little;
  host::MessageCatalog big;
  std::string error;
  ASSERT_TRUE(host::ReadMessageCatalog(CatalogPath("little").string(), little, error)) << error;
  ASSERT_TRUE(host::ReadMessageCatalog(CatalogPath("big").string(), big, error)) << error;
  // The two files differ byte for byte, yet they read into equal catalogs.
  EXPECT_NE(ReadFile(CatalogPath("little")), ReadFile(CatalogPath("big")));
  EXPECT_EQ(big, little);
  EXPECT_EQ(big["Error"], "Fehler");
}

TEST_F(TranslatorTest, CatalogInAnotherCharacterSetIsRefused) {
  // The catalog declares ISO-8859-1. ReadMessageCatalog refuses it with its "Damaged message
  // catalog <path>: " prefix and names the character set.
  Compile("de", PoSource("msgid \"Error\"\nmsgstr \"Fehler \xE4\"\n", "ISO-8859-1"));
  host::MessageCatalog out;
  std::string error;
  EXPECT_FALSE(host::ReadMessageCatalog(CatalogPath("de").string(), out, error));
  EXPECT_EQ(error, "Damaged message catalog " + CatalogPath("de").string() +
                       ": unsupported character set ISO-8859-1");
}

TEST_F(TranslatorTest, LocaleComesFromTheEnvironment) {
  CompileStandardCatalogs();
  struct Case {
    const char* language;
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  };
  // Priority runs LANGUAGE, LC_ALL, LC_MESSAGES, LANG. Only the first part of a colon list in
  // LANGUAGE is used ("de:fr" gives de). Empty values are skipped like unset ones, and with
  // nothing set the result is "en". The value comes back whole, codeset included, unlike
  // LocaleName.
  constexpr Case kCases[] = {
      {"de:fr", "fr_FR", "fr_FR", "fr_FR", "de"},
      {"", "de_DE.UTF-8", "fr_FR", "fr_FR", "de_DE.UTF-8"},
      {nullptr, nullptr, "de_AT", "fr_FR", "de_AT"},
      {nullptr, "", "", "de_CH.UTF-8", "de_CH.UTF-8"},
      {nullptr, nullptr, nullptr, nullptr, "en"},
  };
  for (const Case& c : kCases) {
    const char* values[] = {c.language, c.all, c.messages, c.lang};
    for (std::size_t i = 0; i < std::size(kLocaleVariables); ++i) {
      if (values[i]) {
        setenv(kLocaleVariables[i], values[i], 1);
      } else {
        unsetenv(kLocaleVariables[i]);
      }
    }
    EXPECT_EQ(host::LocaleFromEnvironment(), c.expected);
  }

  // An empty locale argument means the environment's.
  unsetenv("LANGUAGE");
  setenv("LC_ALL", "de_CH.UTF-8", 1);
  std::string error;
  ASSERT_TRUE(host::LoadTranslations(dir_.string(), "", error)) << error;
  EXPECT_EQ(FetchTranslator()->LocaleName(), "de_CH");
  EXPECT_EQ(FetchTranslator()->Translate("Error").str(), "Fehler (CH)");
}

// The catalogs the product ships: every English key has its German text, and the keys the
// plug-in shows hold the texts it relies on.
TEST_F(TranslatorTest, ShippedCatalogsAreComplete) {
  // The .po sources come from the source tree and go through the same msgfmt --check as the test
  // catalogs.
  const fs::path poDir = fs::path(TESSALY_SOURCE_DIR) / "data" / "po";
  Compile("en", ReadFile(poDir / "en.po"));
  Compile("de", ReadFile(poDir / "de.po"));
  host::MessageCatalog english;
  host::MessageCatalog german;
  std::string error;
  ASSERT_TRUE(host::ReadMessageCatalog(CatalogPath("en").string(), english, error)) << error;
  ASSERT_TRUE(host::ReadMessageCatalog(CatalogPath("de").string(), german, error)) << error;

  struct Message {
    const char* key;
    const char* english;  // null: a text of its own, not the key
  };
  constexpr Message kMessages[] = {
      {"LicenseContent", nullptr},
      {"Accounting_Job_Canceled_Notification",
       "The job was cancelled: accounting information was not confirmed."},
      {"Error", "Error"},
      {"Warning", "Warning"},
      {"Invalid Passcode", "Invalid Passcode"},
      {"For Secure Prints, a 1-12 digit password is required.",
       "For Secure Prints, a 1-12 digit password is required."},
      {"You must enter a 1-12 digit Passcode and re-enter it for confirmation in order to use "
       "the Secure Print feature.",
       "You must enter a 1-12 digit Passcode and re-enter it for confirmation in order to use "
       "the Secure Print feature."},
      {"Color Correction:", "Color Correction:"},
      {"The passcode must be at least 4 characters long or left blank if it is not required.",
       "The passcode must be at least 4 characters long or left blank if it is not required."},
      {"Access denied error while writing the configuration file",
       "Access denied error while writing the configuration file"},
  };
  for (const Message& m : kMessages) {
    // count is checked first, so the operator[] lookups below never insert a missing key.
    ASSERT_TRUE(english.count(m.key)) << m.key;
    if (m.english) {
      EXPECT_EQ(english[m.key], m.english);
    } else {
      // A null english entry means the key is a label whose English text must differ from it and
      // must contain the product name.
      EXPECT_NE(english[m.key], m.key);
      EXPECT_NE(english[m.key].find("Tessaly"), std::string::npos) << english[m.key];
    }
  }
  // Every English key needs a German entry that differs from the English text; "mm" is the one
  // exception.
  for (const auto& [key, text] : english) {
    if (!german.count(key)) {
      ADD_FAILURE() << "no German text for " << key;
      continue;
    }
    // Unit symbols read the same in both languages.
    if (key == "mm") continue;
    EXPECT_NE(german[key], text) << "German text is the English one for " << key;
  }
}

}  // namespace
