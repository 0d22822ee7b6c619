// Translation of interface texts into the device's language, from one comma-separated
// table (see translation_table.h). When its object is created it rewrites every rich-text
// label of the scene, inactive ones included, and from then on each label created later
// (every label of a level, which comes after it) as it is created: labels tagged "Money"
// only have their "$" replaced, labels tagged "IgnoreTranslate" are left alone, the rest
// are looked up whole. Each label is rewritten once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/translation_table.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/system_language.h"

namespace hl {

class Localization : public Behaviour {
 public:
  std::string translation = "translations.csv";  // below the asset root
  int offset = 1;
  std::vector<SystemLanguage> languages;
  bool test = false;
  SystemLanguage testLanguage = SystemLanguage::English;

  static void Reflect(Fields<Localization>& f);

  // The translation of `key` (case ignored), or the key itself with a warning.
  static std::string Translate(std::string_view key);
  // Rewrites every label of the scene as described above.
  void TranslateLabels();

  // For tests and tools: the table as text instead of the asset file.
  std::string tableText;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Build();
  void Created(Behaviour* b);
  template <class L>
  void Rewrite(L* label);
  TranslationWords words_;
  bool built_ = false;
  bool noTable_ = false;  // the table could not be read; that was said once, in one line
  std::unordered_set<uint64_t> rewritten_;  // instance ids of the labels already rewritten
  static inline Ref<Localization> instance_;
};

// The same lookup under a short name.
struct L10n {
  static std::string T(std::string_view key) { return Localization::Translate(key); }
};

}  // namespace hl
