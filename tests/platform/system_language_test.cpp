// The device's language: from a backend's locale reader when one is installed, from the
// locale environment otherwise.
#include "platform/system_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace hl {
namespace {

std::string readerLocale;
std::string ReadTestLocale() { return readerLocale; }

TEST(SystemLanguage, ComesFromTheInstalledReaderThenFromTheEnvironmentAgain) {
  struct Case {
    const char* locale;
    SystemLanguage expected;
  } cases[] = {
      {"pt-BR", SystemLanguage::Portuguese}, {"zh-TW", SystemLanguage::Chinese},
      {"DE", SystemLanguage::German},        {"es_ES.UTF-8", SystemLanguage::Spanish},
      {"xx-YY", SystemLanguage::Unknown},    {"", SystemLanguage::Unknown},
  };
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "fr_FR.UTF-8", 1);
  SetLocaleReader(ReadTestLocale);
  for (const Case& c : cases) {
    readerLocale = c.locale;
    EXPECT_EQ(DeviceLanguage(), c.expected) << c.locale;
  }
  SetLocaleReader(nullptr);
  EXPECT_EQ(DeviceLanguage(), SystemLanguage::French);
  setenv("LANG", "C", 1);  // no choice made: the language the keys are written in
  EXPECT_EQ(DeviceLanguage(), SystemLanguage::English);
}

}  // namespace
}  // namespace hl
