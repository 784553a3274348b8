// Host translator: reads compiled message catalogs and serves them through FetchTranslator().
#include "host/i18n/translator.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace host {
namespace {

// Layout of a compiled catalog: seven 32-bit words, then two tables of (length, offset) pairs
// for the originals and the translations; the strings themselves are NUL-terminated.
constexpr std::uint32_t kCatalogMagic = 0x950412deU;
constexpr std::size_t kHeaderSize = 7 * 4;
constexpr std::size_t kRevisionAt = 4;
constexpr std::size_t kCountAt = 8;
constexpr std::size_t kOriginalsAt = 12;
constexpr std::size_t kTranslationsAt = 16;
constexpr std::size_t kTableEntrySize = 8;
constexpr std::uint32_t kHighestMajorRevision = 1;
// Far above any real catalog; refuses to read an arbitrary large file into memory.
constexpr std::streamoff kLargestCatalog = 64 * 1024 * 1024;

// Character sets whose bytes are UTF-8 as they stand.
constexpr const char* kUtf8Charsets[] = {"UTF-8", "UTF8", "ASCII", "US-ASCII", "ANSI_X3.4-1968"};

class CatalogReader {
 public:
  explicit CatalogReader(std::string_view bytes) : bytes_(bytes) {}

  // Decides the byte order from the magic number; false when it is neither order.
  bool DetectByteOrder() {
    std::uint32_t little = Word(0);
    if (little == kCatalogMagic) return true;
    swapped_ = true;
    return Word(0) == kCatalogMagic;
  }

  std::uint32_t Word(std::size_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at);
    if (swapped_) {
      return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
             std::uint32_t{p[3]};
    }
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 |
           std::uint32_t{p[0]};
  }

  // Whether `count` table entries starting at `at` lie inside the file.
  bool TableFits(std::uint32_t at, std::uint32_t count) const {
    return std::uint64_t{at} + std::uint64_t{count} * kTableEntrySize <= bytes_.size();
  }

  // String `index` of the table at `tableAt`, up to its first NUL (the first plural form).
  // False when the string or its terminating NUL lies outside the file.
  bool String(std::uint32_t tableAt, std::uint32_t index, std::string_view& out) const {
    std::size_t entry = tableAt + std::size_t{index} * kTableEntrySize;
    std::uint64_t length = Word(entry);
    std::uint64_t offset = Word(entry + 4);
    if (offset + length >= bytes_.size() || bytes_[offset + length] != '\0') return false;
    std::string_view text = bytes_.substr(offset, length);
    out = text.substr(0, text.find('\0'));
    return true;
  }

 private:
  std::string_view bytes_;
  bool swapped_ = false;
};

// The charset named in a catalog header's Content-Type line, "" when there is none.
std::string_view HeaderCharset(std::string_view header) {
  constexpr std::string_view kCharset = "charset=";
  std::size_t at = header.find(kCharset);
  if (at == std::string_view::npos) return {};
  std::string_view rest = header.substr(at + kCharset.size());
  return rest.substr(0, rest.find_first_of(" \t\r\n;"));
}

bool IsUtf8Charset(std::string_view charset) {
  for (const char* known : kUtf8Charsets) {
    if (charset.size() == std::strlen(known) &&
        strncasecmp(charset.data(), known, charset.size()) == 0) {
      return true;
    }
  }
  return false;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string CatalogPath(const std::string& localeDir, const std::string& language) {
  return localeDir + "/" + language + "/LC_MESSAGES/" + kCatalogDomain + ".mo";
}

// The locale without encoding and modifier; "" for C/POSIX and for names that could leave the
// locale folder or are otherwise not locale names.
std::string NormalisedLocale(const std::string& locale) {
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  // A stray "C" catalog folder must not turn the portable locale into a language.
  if (name == "C" || name == "POSIX") return {};
  for (char c : name) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-';
    if (!allowed) return {};
  }
  return name;
}

// The translator lives as long as the process so that the pointer handed out stays valid.
struct TranslatorState {
  CatalogTranslator translator;
  bool loaded = false;  // FetchTranslator hands out the translator only once catalogs loaded
};

TranslatorState& State() {
  static TranslatorState state;
  return state;
}

}  // namespace

bool ParseMessageCatalog(std::string_view bytes, MessageCatalog& out, std::string& error) {
  if (bytes.size() < kHeaderSize) {
    error = "file is shorter than a catalog header";
    return false;
  }
  CatalogReader reader(bytes);
  if (!reader.DetectByteOrder()) {
    error = "bad magic number";
    return false;
  }
  std::uint32_t revision = reader.Word(kRevisionAt);
  if (revision >> 16 > kHighestMajorRevision) {
    error = "unsupported revision " + std::to_string(revision >> 16);
    return false;
  }
  std::uint32_t count = reader.Word(kCountAt);
  std::uint32_t originalsAt = reader.Word(kOriginalsAt);
  std::uint32_t translationsAt = reader.Word(kTranslationsAt);
  if (!reader.TableFits(originalsAt, count) || !reader.TableFits(translationsAt, count)) {
    error = "string table lies outside the file";
    return false;
  }

  // Read every entry before touching `out`, so a damaged catalog leaves it as it was.
  MessageCatalog messages;
  messages.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view original;
    std::string_view translation;
    if (!reader.String(originalsAt, i, original) ||
        !reader.String(translationsAt, i, translation)) {
      error = "string " + std::to_string(i) + " is damaged";
      return false;
    }
    if (original.empty()) {
      std::string_view charset = HeaderCharset(translation);
      if (!charset.empty() && !IsUtf8Charset(charset)) {
        error = "unsupported character set " + std::string(charset);
        return false;
      }
      continue;
    }
    if (!translation.empty()) messages.emplace(original, translation);
  }
  out = std::move(messages);
  return true;
}

bool ReadMessageCatalog(const std::string& path, MessageCatalog& out, std::string& error) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = "Cannot open message catalog " + path + ": " + std::strerror(errno);
    return false;
  }
  std::streamoff size = file.tellg();
  if (size < 0 || size > kLargestCatalog) {
    error = "Message catalog " + path + " is too large";
    return false;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), size)) {
    error = "Cannot read message catalog " + path;
    return false;
  }
  std::string problem;
  if (!ParseMessageCatalog(bytes, out, problem)) {
    error = "Damaged message catalog " + path + ": " + problem;
    return false;
  }
  return true;
}

std::string LocaleFromEnvironment() {
  if (const char* language = std::getenv("LANGUAGE"); language != nullptr) {
    std::string_view list = language;
    std::string first(list.substr(0, list.find(':')));
    if (!first.empty()) return first;
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return kBaseLanguage;
}

UnicodeString CatalogTranslator::Translate(const std::string& key) const {
  if (auto it = user_.find(key); it != user_.end()) return UnicodeString(it->second);
  if (auto it = base_.find(key); it != base_.end()) return UnicodeString(it->second);
  return UnicodeString(key);
}

bool LoadTranslations(const std::string& localeDir, const std::string& locale, std::string& error) {
  MessageCatalog base;
  if (!ReadMessageCatalog(CatalogPath(localeDir, kBaseLanguage), base, error)) return false;

  // The user's catalog: the full locale name first, then its language; the base language
  // needs no second catalog.
  std::string name = NormalisedLocale(locale.empty() ? LocaleFromEnvironment() : locale);
  std::string localeName = kBaseLanguage;
  MessageCatalog user;
  if (!name.empty()) {
    std::string language = name.substr(0, name.find('_'));
    for (const std::string& candidate : {name, language}) {
      if (candidate == kBaseLanguage) {
        localeName = name;
        break;
      }
      std::string path = CatalogPath(localeDir, candidate);
      if (!FileExists(path)) continue;
      if (!ReadMessageCatalog(path, user, error)) return false;
      localeName = name;
      break;
    }
  }

  State().translator = CatalogTranslator(std::move(localeName), std::move(base), std::move(user));
  State().loaded = true;
  return true;
}

void UnloadTranslations() {
  State().translator = CatalogTranslator();
  State().loaded = false;
}

}  // namespace host

Translator* FetchTranslator() { return host::State().loaded ? &host::State().translator : nullptr; }
