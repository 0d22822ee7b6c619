// The device's language: from the locale environment on the desktop (LC_ALL, LC_MESSAGES,
// LANG, in that order), from the browser on the web. Simplified and traditional Chinese
// both read as Chinese.
#pragma once

#include <array>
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
    "Unknown", "English", "Spanish", "German",   "French",  "Portuguese", "Russian",
    "Italian", "Chinese", "Japanese", "Korean", "Turkish", "Polish",     "Dutch"};
constexpr EnumTable EnumNames(SystemLanguage) { return {"SystemLanguage", kSystemLanguageNames}; }

// "es_ES.UTF-8", "pt-BR", "zh_TW" -> the language; Unknown for anything else.
SystemLanguage LanguageFromLocale(std::string_view locale);
SystemLanguage DeviceLanguage();

}  // namespace hl
