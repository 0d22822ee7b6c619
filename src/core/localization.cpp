#include "core/localization.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"
#include "platform/ui/ui.h"

namespace hl {
namespace {

// The table's text, or nothing after one line that names the file and says what is wrong
// with it. Only a regular file is read: a directory or a device in its place is refused.
std::optional<std::string> ReadAsset(const std::string& name) {
  if (!HasTemplates()) return std::nullopt;
  namespace fs = std::filesystem;
  fs::path path = fs::path(CurrentTemplates().root()) / name;
  auto refuse = [&name](std::string_view why) {
    CurrentLog().Warning(name + ": cannot read the translation table: " + std::string(why) +
                         "; texts stay as written");
    return std::nullopt;
  };
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return refuse("no such file");
  if (fs::is_directory(status)) return refuse("it is a directory");
  if (ec) return refuse(ec.message());
  if (!fs::is_regular_file(status)) return refuse("not a regular file");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse(errno ? std::strerror(errno) : "cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return refuse("read error");
  return text.str();
}

}  // namespace

template <class L>
void Localization::Rewrite(L* label) {
  if (!rewritten_.insert(label->instanceId()).second) return;
  // A label made in code gets its text after it is created; there is nothing to look up.
  if (label->text.empty()) return;
  GameObject* g = label->gameObject();
  if (g->CompareTag("IgnoreTranslate")) return;
  if (g->CompareTag("Money")) {
    std::string sign = Translate("$");
    std::string& t = label->text;
    for (size_t at = t.find('$'); at != std::string::npos; at = t.find('$', at + sign.size()))
      t.replace(at, 1, sign);
    return;
  }
  label->text = Translate(label->text);
}

void Localization::Reflect(Fields<Localization>& f) {
  f("translation", &Localization::translation)(
      "offset", &Localization::offset, Range::NonNegative())("languages", &Localization::languages)(
      "test", &Localization::test)("testLanguage", &Localization::testLanguage);
}

void Localization::Build() {
  built_ = true;
  if (tableText.empty()) {
    std::optional<std::string> text = ReadAsset(translation);
    noTable_ = !text && HasTemplates();
    if (text) tableText = std::move(*text);
  }
  SystemLanguage language = test ? testLanguage : DeviceLanguage();
  int index = -1;
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i] == language) {
      index = static_cast<int>(i);
      break;
    }
  int column = std::max(offset + index, offset);
  std::vector<std::string> faults;
  words_ = ParseTranslationTable(tableText, offset, column, &faults);
  for (const std::string& f : faults) CurrentLog().Warning(translation + ":" + f);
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
    if (loc->noTable_) return std::string(key);  // said once already, for the whole table
  }
  CurrentLog().Warning("No translation: " + std::string(key));
  return std::string(key);
}

void Localization::Awake() {
  // Labels that exist now are rewritten here, labels of levels loaded later as they are
  // created; inactive labels are created when first active, by then already rewritten.
  CurrentScene().onAwake.Add(this, &Localization::Created);
  TranslateLabels();
}

void Localization::OnDestroy() { CurrentScene().onAwake.Remove(this, &Localization::Created); }

void Localization::Created(Behaviour* b) {
  if (auto* l = dynamic_cast<Label*>(b))
    Rewrite(l);
  else if (auto* t = dynamic_cast<TextLabel*>(b))
    Rewrite(t);
}

void Localization::TranslateLabels() {
  std::vector<Label*> labels;
  CurrentScene().FindObjectsOfType(labels, true);
  for (Label* l : labels) Rewrite(l);
  std::vector<TextLabel*> world;
  CurrentScene().FindObjectsOfType(world, true);
  for (TextLabel* l : world) Rewrite(l);
}

}  // namespace hl
