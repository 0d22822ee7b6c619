// Translation of interface texts and the rewrite of labels at start-up.
#include "core/localization.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

constexpr const char* kTable =
    "note,key,es\n"
    ",Hello,Hola\n"
    ",$,€\n"
    ",Empty,\n";

Localization* MakeLocalization(World& w, SystemLanguage device, bool awake = true) {
  GameObject* g = w.Make("Localization");
  CreationBatch batch(w.engine.scene);
  auto* l = g->AddComponent<Localization>();
  l->tableText = kTable;
  l->languages = {SystemLanguage::English, SystemLanguage::Spanish};
  l->test = true;
  l->testLanguage = device;
  if (!awake) l->SetEnabled(false);
  return l;
}

TEST(Localization, TranslatesForTheDeviceLanguageIgnoringCase) {
  struct Case {
    SystemLanguage device;
    const char* key;
    const char* expected;
  } cases[] = {
      {SystemLanguage::Spanish, "HELLO", "Hola"},
      {SystemLanguage::German, "Hello", "Hello"},  // not in the table: the key column
      {SystemLanguage::English, "hello", "Hello"},
  };
  for (const Case& c : cases) {
    World w;
    MakeLocalization(w, c.device);
    EXPECT_EQ(Localization::Translate(c.key), c.expected);
    EXPECT_EQ(L10n::T(c.key), c.expected);
  }
}

// Sets the locale variables a desktop reads its language from, and puts them back.
class DeviceLocale {
 public:
  explicit DeviceLocale(const char* locale) {
    for (const char* var : kVars) {
      const char* v = std::getenv(var);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      setenv(var, locale, 1);
    }
  }
  ~DeviceLocale() {
    for (size_t i = 0; i < std::size(kVars); ++i)
      if (saved_[i])
        setenv(kVars[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVars[i]);
  }

 private:
  static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST(Localization, OutsideTestingTheDeviceLanguageChooses) {
  struct Case {
    const char* locale;
    const char* expected;
  } cases[] = {{"es_ES.UTF-8", "Hola"}, {"de_DE.UTF-8", "Hello"}, {"en_GB.UTF-8", "Hello"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    DeviceLocale device(c.locale);
    World w;
    GameObject* g = w.Make("Localization");
    auto* l = g->AddComponent<Localization>();
    l->tableText = kTable;
    l->languages = {SystemLanguage::English, SystemLanguage::Spanish};
    l->testLanguage = SystemLanguage::English;  // only read while testing
    EXPECT_EQ(Localization::Translate("hello"), c.expected);
  }
}

TEST(Localization, MissingOrEmptyTranslationWarnsAndKeepsTheKey) {
  World w;
  MakeLocalization(w, SystemLanguage::Spanish);
  w.engine.log.lines.clear();
  EXPECT_EQ(Localization::Translate("Empty"), "Empty");
  EXPECT_EQ(Localization::Translate("Nope"), "Nope");
  ASSERT_EQ(w.engine.log.lines.size(), 2u);
  EXPECT_EQ(w.engine.log.lines[0], "No translation: Empty");
  EXPECT_EQ(w.engine.log.lines[1], "No translation: Nope");
}

TEST(Localization, RewritesEveryLabelAtCreationByTag) {
  World w;
  auto* plain = w.Make<Label>("plain");
  plain->text = "Hello";
  auto* money = w.Make<Label>("money");
  money->text = "$100";
  money->gameObject()->tag = "Money";
  auto* left = w.Make<Label>("left");
  left->text = "Hello";
  left->gameObject()->tag = "IgnoreTranslate";
  auto* world = w.Make<TextLabel>("world");
  world->text = "Hello";
  world->gameObject()->SetActive(false);  // inactive labels are rewritten too
  MakeLocalization(w, SystemLanguage::Spanish);
  EXPECT_EQ(plain->text, "Hola");
  EXPECT_EQ(money->text, "€100");
  EXPECT_EQ(left->text, "Hello");
  EXPECT_EQ(world->text, "Hola");
}

}  // namespace
}  // namespace hl
