// Validating template files as a whole (what `hayloft --check` runs): every fault of every
// file, each once even when several files share the prefab it is in.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <unordered_set>

#include "platform/log.h"
#include "platform/templates/templates.h"
#include "platform/templates/text.h"

namespace hl {

namespace {

namespace fs = std::filesystem;

// `path` relative to `root` when it lies inside it.
bool Inside(const fs::path& root, const fs::path& path, std::string& relative) {
  auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  if (r != root.end() || p == path.end()) return false;
  relative = path.lexically_relative(root).generic_string();
  return true;
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

int CheckTemplateFiles(TemplateLibrary& library, const std::vector<std::string>& files,
                       std::ostream& out, std::ostream& err) {
  // The lines are written below, once each; the log would repeat them on stderr.
  Log& log = CurrentLog();
  bool echo = log.echo;
  log.echo = false;

  std::error_code ec;
  fs::path root = fs::weakly_canonical(library.root(), ec);
  std::vector<std::string> faults;
  size_t checked = 0, refused = 0;
  auto count = [&](const Template* t) {
    ++checked;
    if (!t) ++refused;
  };

  if (files.empty()) {
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".json")
        found.push_back(it->path().lexically_relative(root).generic_string());
    }
    std::sort(found.begin(), found.end());
    for (const std::string& rel : found) count(library.Load(rel, &faults));
  } else {
    for (const std::string& file : files) {
      std::string rel;
      fs::path full = fs::weakly_canonical(file, ec);
      if (!ec && Inside(root, full, rel)) {
        count(library.Load(rel, &faults));
        continue;
      }
      // Outside the asset root: the file's own text, its prefabs from the root.
      std::string text;
      if (std::string fault = detail::ReadTemplateFile(file, text); !fault.empty()) {
        faults.push_back(file + ": /: " + fault);
        count(nullptr);
        continue;
      }
      count(library.LoadText(file, text, &faults));
    }
  }
  log.echo = echo;

  std::unordered_set<std::string> seen;
  size_t shown = 0;
  for (const std::string& line : faults)
    if (seen.insert(line).second) {
      err << line << '\n';
      ++shown;
    }
  if (refused > 0) {
    err << Plural(shown, "fault") << " in " << refused << " of " << Plural(checked, "template file")
        << '\n';
    return 1;
  }
  out << "checked " << Plural(checked, "template file");
  if (files.empty()) out << " under " << library.DisplayName("");
  out << ": no faults\n";
  return 0;
}

}  // namespace hl
