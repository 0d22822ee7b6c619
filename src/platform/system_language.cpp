/*
 * Turns a locale name into a SystemLanguage, taking the name from an installed reader function if
 * there is one, otherwise from the process environment.
 */
#include "platform/system_language.h"

#include <cstdlib>

namespace hl {

namespace {
LocaleReader localeReader = nullptr;
}  // namespace

void SetLocaleReader(LocaleReader reader) { localeReader = reader; }

SystemLanguage LanguageFromLocale(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    // Only the part before the first separator counts, lowercased: "pt_BR.UTF-8" stops at '_' and
    // leaves "pt", which gives Portuguese.
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    code.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  }
  struct Pair {
    const char* code;
    SystemLanguage language;
  };
  static constexpr Pair kCodes[] = {
      {"en", SystemLanguage::English},    {"es", SystemLanguage::Spanish},
      {"de", SystemLanguage::German},     {"fr", SystemLanguage::French},
      {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},
      {"it", SystemLanguage::Italian},    {"zh", SystemLanguage::Chinese},
      {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
      {"tr", SystemLanguage::Turkish},    {"pl", SystemLanguage::Polish},
      {"nl", SystemLanguage::Dutch},
  };
  for (const Pair& p : kCodes)
    if (code == p.code) return p.language;
  // An empty locale or a code not in the table ends here.
  return SystemLanguage::Unknown;
}

SystemLanguage DeviceLanguage() {
  // An installed reader has the last word: even when its locale maps to Unknown, the environment
  // is not consulted.
  if (localeReader) return LanguageFromLocale(localeReader());
  // "C" and "POSIX" mean no choice was made; English is what the keys are written in.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset, so the next one is tried.
    if (v && *v && std::string_view(v) != "C" && std::string_view(v) != "POSIX")
      return LanguageFromLocale(v);
  }
  return SystemLanguage::English;
}

}  // namespace hl
