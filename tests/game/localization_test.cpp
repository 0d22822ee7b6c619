// Translation of interface texts and the rewrite of labels at start-up.
#include "core/localization.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "support/game_world.h"
#include "support/temp_dir.h"
#include "support/world.h"

namespace hl {
namespace {

using test::GameWorld;
using test::World;

// "Hola" has a row of its own, so a label rewritten twice would read "Otra".
constexpr const char* kTable =
    "note,key,es\n"
    ",Hello,Hola\n"
    ",$,€\n"
    ",Empty,\n"
    ",Hola,Otra\n";

// Labels that should be rewritten at start-up must exist before this call. The batch closes when
// the function returns, after the fields are filled, and callers check labels straight away
// without running a frame. Languages pair with the table's columns after "note" in order: here
// English reads the "key" column and Spanish reads "es".
Localization* MakeLocalization(World& w, SystemLanguage device, bool awake = true,
                               const char* table = kTable,
                               std::vector<SystemLanguage> languages = {SystemLanguage::English,
                                                                        SystemLanguage::Spanish}) {
  GameObject* g = w.Make("Localization");
  CreationBatch batch(w.engine.scene);
  auto* l = g->AddComponent<Localization>();
  l->tableText = table;
  l->languages = std::move(languages);
  // Makes testLanguage count, so a case does not depend on the locale of the machine that runs it.
  l->test = true;
  l->testLanguage = device;
  if (!awake) l->SetEnabled(false);
  return l;
}

TEST(Localization, TranslatesForTheDeviceLanguageIgnoringCase) {
  // A match returns the table's spelling, not the caller's: "hello" in English comes back as
  // "Hello", the text of the key cell.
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
    // Each case gets its own world, so the Localization of the case before cannot answer for this
    // one.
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
      // The old value is copied into a string before setenv runs, because the pointer from getenv
      // may not survive a change to the variable. A variable that was not set is kept as nullopt,
      // which differs from one set to an empty text.
      const char* v = std::getenv(var);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      setenv(var, locale, 1);
    }
  }
  ~DeviceLocale() {
    // Entry i of saved_ belongs to kVars[i], as the constructor pushes one entry per variable in
    // that order. Variables that were unset are removed again, not left behind as empty.
    for (size_t i = 0; i < std::size(kVars); ++i)
      if (saved_[i])
        setenv(kVars[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVars[i]);
  }

 private:
  // LC_ALL outranks LC_MESSAGES, which outranks LANG. All three are set so that a value from the
  // machine's own environment cannot win over the case's.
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
    // Declared before the world, so the locale is in place when the language is chosen and is put
    // back only after the world is gone.
    DeviceLocale device(c.locale);
    World w;
    // Built by hand because MakeLocalization switches testing on. In the Spanish case testLanguage
    // would give "Hello", so getting "Hola" proves that the locale decided.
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
  // Drops whatever start-up logged, so that the count below covers just the two lookups.
  w.engine.log.lines.clear();
  // "Empty" has a row with a blank Spanish cell, while "Nope" has no row at all; both give the
  // same warning and return the key.
  EXPECT_EQ(Localization::Translate("Empty"), "Empty");
  EXPECT_EQ(Localization::Translate("Nope"), "Nope");
  ASSERT_EQ(w.engine.log.lines.size(), 2u);
  EXPECT_EQ(w.engine.log.lines[0], "No translation: Empty");
  EXPECT_EQ(w.engine.log.lines[1], "No translation: Nope");
}

TEST(Localization, RewritesEveryLabelAtCreationByTag) {
  // The labels are all made before the Localization, so its start-up pass is what rewrites them.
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

// A money label keeps its words and numbers: every sign in it, and only the signs, become
// the language's own, also a sign that holds a "$" itself.
TEST(Localization, AMoneyLabelHasEverySignReplaced) {
  // "R$" contains the sign being replaced, so the search has to go on behind each replacement:
  // starting again at the same place would find the new "$" and never finish. "$10 for $5"
  // therefore becomes "R$10 for R$5", with one "R" for each sign.
  struct Case {
    SystemLanguage device;
    const char* text;
    const char* expected;
  } cases[] = {
      {SystemLanguage::Spanish, "$10 for $5", "€10 for €5"},
      {SystemLanguage::Spanish, "$$", "€€"},
      {SystemLanguage::Portuguese, "$10 for $5", "R$10 for R$5"},
      {SystemLanguage::Spanish, "Free", "Free"},  // not looked up whole: it stays as written
  };
  for (const Case& c : cases) {
    World w;
    auto* label = w.Make<Label>("price");
    label->text = c.text;
    label->gameObject()->tag = "Money";
    MakeLocalization(
        w, c.device, true, "note,key,es,pt\n,$,€,R$\n,Free,Gratis,Grátis\n",
        {SystemLanguage::English, SystemLanguage::Spanish, SystemLanguage::Portuguese});
    EXPECT_EQ(label->text, c.expected);
  }
}

TEST(Localization, LabelsCreatedLaterAreRewrittenOnceAsTheyAreCreated) {
  GameWorld w;
  // Made inactive before the label is added, so the label has not woken when the start-up pass
  // reaches it.
  GameObject* hidden = w.Make("early");
  hidden->SetActive(false);
  auto* early = hidden->AddComponent<TextLabel>();  // created (awoken) when first active
  early->text = "Hello";
  MakeLocalization(w, SystemLanguage::Spanish);
  EXPECT_EQ(early->text, "Hola");
  // A level instantiated after start-up, with a sign, a money label and a hidden panel.
  GameObject* level = w.Build(R"({"name": "City", "children": [
      {"name": "Sign", "components": {"TextLabel": {"text": "Hello"}}},
      {"name": "Till", "tag": "Money", "components": {"TextLabel": {"text": "$5"}}},
      {"name": "Keep", "tag": "IgnoreTranslate", "components": {"TextLabel": {"text": "Hello"}}},
      {"name": "Panel", "active": false, "children": [
        {"name": "Title", "components": {"Label": {"text": "Hello"}}}]}]})");
  ASSERT_NE(level, nullptr);
  Transform* city = level->transform();
  EXPECT_EQ(city->Find("Sign")->GetComponent<TextLabel>()->text, "Hola");
  EXPECT_EQ(city->Find("Till")->GetComponent<TextLabel>()->text, "€5");
  EXPECT_EQ(city->Find("Keep")->GetComponent<TextLabel>()->text, "Hello");
  GameObject* panel = city->Find("Panel")->gameObject();
  // The title is inside a panel that was inactive when the level was built, and its text is
  // checked once the panel is shown.
  panel->SetActive(true);
  EXPECT_EQ(panel->transform()->Find("Title")->GetComponent<Label>()->text, "Hola");
  hidden->SetActive(true);
  EXPECT_EQ(early->text, "Hola") << "rewritten at start-up, not again when it wakes";
  // A label made in code gets its text after it is created, and that text is its own.
  w.engine.log.lines.clear();
  auto* coded = w.Make<TextLabel>("coded");
  coded->text = "Hello";
  w.Frame();
  EXPECT_EQ(coded->text, "Hello");
  EXPECT_TRUE(w.engine.log.lines.empty()) << "nothing to look up at its creation";
}

// Each case spoils translations.csv in another way and expects the same outcome: texts unchanged
// and one log line with the reason. The pipe needs its type checked before it is opened, since
// opening a pipe to read normally waits for a writer.
TEST(Localization, AnUnreadableTableIsNamedInOneLine) {
  struct Case {
    const char* what;
    // Puts something (or nothing) at `path`; false when this machine cannot show the case.
    bool (*make)(const std::filesystem::path& path);
    // Goes word for word into the middle of the expected log line.
    const char* why;
  } cases[] = {
      {"missing", [](const std::filesystem::path&) { return true; }, "no such file"},
      {"a directory",
       [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); },
       "it is a directory"},
      {"a pipe", [](const std::filesystem::path& p) { return mkfifo(p.c_str(), 0600) == 0; },
       "not a regular file"},
      {"unreadable",
       [](const std::filesystem::path& p) {
         std::ofstream(p) << "note,key,es\n,Hello,Hola\n";
         std::filesystem::permissions(p, std::filesystem::perms::none);
         return !std::ifstream(p).is_open();  // a superuser reads it anyway
       },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    // A case that cannot be set up here is skipped, not failed.
    if (!c.make(dir.path / "translations.csv")) continue;
    // The world is built over the temporary directory, which is declared first and so outlives it.
    GameWorld w(dir.path.string());
    auto* label = w.Make<TextLabel>("sign");
    label->text = "Hello";
    MakeLocalization(w, SystemLanguage::Spanish, true, "");
    EXPECT_EQ(label->text, "Hello") << c.what;
    EXPECT_EQ(Localization::Translate("Other"), "Other") << c.what;
    // Two texts have been asked for by now, the label's and "Other", yet one line is expected: a
    // table that could not be read is reported once, without a "No translation" warning for each
    // text.
    ASSERT_EQ(w.engine.log.lines.size(), 1u) << c.what;
    EXPECT_EQ(w.engine.log.lines[0], std::string("translations.csv: cannot read the translation "
                                                 "table: ") +
                                         c.why + "; texts stay as written")
        << c.what;
  }
}

TEST(Localization, ABrokenCellIsRefusedAndNamed) {
  World w;
  auto* label = w.Make<TextLabel>("sign");
  label->text = "Hello";
  // The byte E1 opens a three-byte sequence in UTF-8, but a line break follows it, so the cell
  // cannot be decoded.
  MakeLocalization(w, SystemLanguage::Spanish, true,
                   "note,key,es\n"
                   ",Hello,Hol\xE1\n"  // Latin-1, not UTF-8
                   ",$,€\n");
  EXPECT_EQ(label->text, "Hello") << "the key stands for itself";
  EXPECT_EQ(Localization::Translate("$"), "€") << "the other rows are read";
  ASSERT_FALSE(w.engine.log.lines.empty());
  EXPECT_EQ(w.engine.log.lines[0],
            "translations.csv:2: column 2 is not valid UTF-8; text left out");
}

}  // namespace
}  // namespace hl
