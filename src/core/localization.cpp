#include "core/localization.h"

#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"
#include "platform/ui/ui.h"

namespace hl {
namespace {

std::string ReadAsset(const std::string& name) {
  if (!HasTemplates()) return {};
  std::ifstream in(CurrentTemplates().root() + "/" + name, std::ios::binary);
  if (!in) {
    CurrentLog().Warning("Localization: cannot read " + name);
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class L>
void Rewrite(L* label) {
  GameObject* g = label->gameObject();
  if (g->CompareTag("IgnoreTranslate")) return;
  if (g->CompareTag("Money")) {
    std::string sign = Localization::Translate("$");
    std::string& t = label->text;
    for (size_t at = t.find('$'); at != std::string::npos; at = t.find('$', at + sign.size()))
      t.replace(at, 1, sign);
    return;
  }
  label->text = Localization::Translate(label->text);
}

}  // namespace

void Localization::Reflect(Fields<Localization>& f) {
  f("translation", &Localization::translation)(
      "offset", &Localization::offset, Range::NonNegative())("languages", &Localization::languages)(
      "test", &Localization::test)("testLanguage", &Localization::testLanguage);
}

void Localization::Build() {
  built_ = true;
  if (tableText.empty()) tableText = ReadAsset(translation);
  SystemLanguage language = test ? testLanguage : DeviceLanguage();
  int index = -1;
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i] == language) {
      index = static_cast<int>(i);
      break;
    }
  int column = std::max(offset + index, offset);
  words_ = ParseTranslationTable(tableText, offset, column);
}

std::string Localization::Translate(std::string_view key) {
  Localization* loc = instance_.get();
  if (!loc) {
    loc = CurrentScene().FindObjectOfType<Localization>(true);
    instance_ = loc;
    if (loc) loc->Build();
  }
  if (loc) {
    if (!loc->built_) loc->Build();
    auto it = loc->words_.find(LowerKey(key));
    if (it != loc->words_.end() && !it->second.empty()) return it->second;
  }
  CurrentLog().Warning("No translation: " + std::string(key));
  return std::string(key);
}

void Localization::Awake() { TranslateLabels(); }

void Localization::TranslateLabels() {
  std::vector<Label*> labels;
  CurrentScene().FindObjectsOfType(labels, true);
  for (Label* l : labels) Rewrite(l);
  std::vector<TextLabel*> world;
  CurrentScene().FindObjectsOfType(world, true);
  for (TextLabel* l : world) Rewrite(l);
}

}  // namespace hl
