// Translation of interface texts and the rewrite of labels at start-up.
#include <gtest/gtest.h>

#include "core/localization.h"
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
