// Host translator: message catalogs compiled by msgfmt, read directly so that translation does
// not depend on which system locales are installed.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/api/features.h"

namespace host {

// Catalog file of a language: <locale dir>/<lang>/LC_MESSAGES/<kCatalogDomain>.mo.
inline constexpr char kCatalogDomain[] = "tessaly";
// The language whose catalog must exist; it also answers keys the user's catalog lacks.
inline constexpr char kBaseLanguage[] = "en";

// Original text to translated text.
using MessageCatalog = std::unordered_map<std::string, std::string>;

// Reads a compiled catalog held in `bytes` (either byte order) into `out`. Every offset and length
// is checked against the size, and every string must end with its NUL, so a damaged or truncated
// catalog is refused with a description in `error` and `out` left unchanged. The header entry,
// empty translations and the plural forms after the first are left out; a context-qualified
// entry keeps its "context\x04text" key. The catalog must be UTF-8 (or plain ASCII).
HOST_API bool ParseMessageCatalog(std::string_view bytes, MessageCatalog& out, std::string& error);
// Reads the compiled catalog file at `path` with ParseMessageCatalog.
HOST_API bool ReadMessageCatalog(const std::string& path, MessageCatalog& out, std::string& error);

// The user's locale from the environment: LANGUAGE's first entry, else LC_ALL, LC_MESSAGES, LANG
// (empty values count as unset), else "en". Returned as set, e.g. "de_DE.UTF-8".
HOST_API std::string LocaleFromEnvironment();

// Translations of one user language over the base catalog.
class HOST_API CatalogTranslator : public Translator {
 public:
  CatalogTranslator() = default;
  CatalogTranslator(std::string localeName, MessageCatalog base, MessageCatalog user)
      : localeName_(std::move(localeName)), base_(std::move(base)), user_(std::move(user)) {}

  // The user catalog's text for `key`, else the base catalog's, else `key` itself.
  UnicodeString Translate(const std::string& key) const override;
  // The user's locale without its encoding and modifier ("de_DE" for "de_DE.UTF-8@euro") when
  // a catalog of that name or of its language ("de"; the base catalog for "en_US") serves it,
  // otherwise "en".
  std::string LocaleName() const override { return localeName_; }

 private:
  std::string localeName_ = kBaseLanguage;
  MessageCatalog base_;
  MessageCatalog user_;
};

// Loads the catalogs for `locale` (the environment's locale when empty) from `localeDir`: the
// base catalog always, then the first of <full locale name>, <language> that has a catalog.
// "C" and "POSIX", names with characters other than letters, digits, '_' and '-', and locales
// without a catalog are served by the base catalog alone. Fails, keeping what was loaded before,
// when the base catalog is missing or any catalog it reads is damaged. After a success
// FetchTranslator() returns the translator; the object stays the same across reloads, so a
// pointer kept by the plug-in remains valid.
HOST_API bool LoadTranslations(const std::string& localeDir, const std::string& locale,
                               std::string& error);
// Drops the catalogs; FetchTranslator() returns null until the next LoadTranslations.
HOST_API void UnloadTranslations();

}  // namespace host
