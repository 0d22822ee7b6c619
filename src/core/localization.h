// Translation of interface texts into the device's language, from one comma-separated
// table (see translation_table.h). When its object is created it rewrites every rich-text
// label of the scene, inactive ones included: labels tagged "Money" only have their "$"
// replaced, labels tagged "IgnoreTranslate" are left alone, the rest are looked up whole.
#pragma once

#include <string>
#include <string_view>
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

 private:
  void Build();
  TranslationWords words_;
  bool built_ = false;
  static inline Ref<Localization> instance_;
};

// The same lookup under a short name.
struct L10n {
  static std::string T(std::string_view key) { return Localization::Translate(key); }
};

}  // namespace hl
