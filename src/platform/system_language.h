// The device's language: from the locale environment (LC_ALL, LC_MESSAGES, LANG, in that
// order) unless a backend whose device keeps it elsewhere installs its own reader (the
// browser's, src/backend/web). Simplified and traditional Chinese both read as Chinese.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/enum_names.h"

namespace hl {

enum class SystemLanguage {
  Unknown = 0,
  English,
  Spanish,
  German,
  French,
  Portuguese,
  Russian,
  Italian,
  Chinese,
  Japanese,
  Korean,
  Turkish,
  Polish,
  Dutch,
};
inline constexpr std::array<std::string_view, 14> kSystemLanguageNames = {
    "Unknown", "English", "Spanish",  "German", "French",  "Portuguese", "Russian",
    "Italian", "Chinese", "Japanese", "Korean", "Turkish", "Polish",     "Dutch"};
constexpr EnumTable EnumNames(SystemLanguage) { return {"SystemLanguage", kSystemLanguageNames}; }

// "es_ES.UTF-8", "pt-BR", "zh_TW" -> the language; Unknown for anything else.
SystemLanguage LanguageFromLocale(std::string_view locale);
SystemLanguage DeviceLanguage();

// The device's locale as its own reader gives it ("pt-BR"). Null goes back to the
// environment. Process-wide, like the environment it stands in for.
using LocaleReader = std::string (*)();
void SetLocaleReader(LocaleReader reader);

}  // namespace hl
