// Templates: object trees authored as JSON (levels, prefabs), validated whole before
// anything is built, cached once parsed, and built into the scene inside one creation
// batch; and clones of live trees with their references remapped.
//
// A template file holds one object:
//   { "name": "EggShop", "active": true, "tag": "Shop", "layer": "Default",
//     "position": [4, 0, -6], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": { "Store": { "costs": [20], "money": "$Till" } },
//     "children": [ { "prefab": "till", "name": "Till",
//                     "override": { "Coins": { "components": { "Stack": { "size": [2, 4, 2] } } } }
//                     } ] }
// - "prefab": "till" builds assets/prefabs/till.json here; the object's own keys apply on
//   top (components merge field by field, children are appended), then each "override"
//   entry applies to the object its path names inside the prefab. Prefabs nest.
// - "$Shop/Shelf" names an object by the names on the way from the file's root ("$" is
//   the root); the field's type picks the component. Prefab contents resolve their own
//   references; what a file writes resolves within that file.
// - Fields a file leaves out keep the component's constructor defaults.
// Each fault is one line: `file:line: /json/pointer: message`; a file with faults is
// refused whole, so a broken level is never half built.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

struct TemplateDocument;
class TemplateCompiler;

// One validated template file with its prefabs expanded: everything needed to build it
// without reading or checking anything again.
class Template {
 public:
  const std::string& path() const { return path_; }  // as messages name the file
  size_t objectCount() const { return nodes_.size(); }

 private:
  friend class TemplateCompiler;
  friend GameObject* Instantiate(const Template& t, Transform* parent);

  struct Setting {
    const FieldInfo* field = nullptr;
    const Json* value = nullptr;  // inside one of `documents_`
    std::vector<int> targets;     // nodes its references name, in reading order
    int pending = -1;             // while compiling: its entry in the compiler's check list
  };
  struct ComponentEntry {
    const ComponentType* type = nullptr;
    std::vector<Setting> settings;
  };
  // Parents come before their children, siblings in the order they are built.
  struct Node {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // index into layers_
    bool active = true;
    bool refused = false;  // a prefab instance whose prefab had faults (compiling only)
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    int parent = -1;
    std::vector<ComponentEntry> components;
  };

  std::string path_;
  std::vector<Node> nodes_;
  std::vector<std::string> layers_ = {"Default"};  // names the nodes use
  std::vector<std::shared_ptr<const TemplateDocument>> documents_;
};

// Loads template files from an asset root, validates them and keeps them. A file is read
// and parsed once; a template once compiled (or refused, with its faults) is kept until
// Clear. Constructing a library makes it the current one (as an Engine is) until it is
// destroyed; clones use the current library's registry.
class TemplateLibrary {
 public:
  TemplateLibrary(const ComponentRegistry& registry, std::string assetRoot);
  ~TemplateLibrary();
  TemplateLibrary(const TemplateLibrary&) = delete;
  TemplateLibrary& operator=(const TemplateLibrary&) = delete;

  // Asset names the renderer and audio know; text fields that name assets are checked here.
  AssetNames assets;
  // Layer names objects may use; the game declares its own here as it does in the scene.
  LayerNames layers;

  // The template at `path` below the asset root ("levels/level1.json"), or null when it has
  // faults. Faults are logged (one line each) and appended to `faults` when given.
  const Template* Load(std::string_view path, std::vector<std::string>* faults = nullptr);
  // The prefab `name` (prefabs/name.json).
  const Template* LoadPrefab(std::string_view name, std::vector<std::string>* faults = nullptr);
  // Compiles `text` as a template named `displayName` in messages (a file outside the asset
  // root, a test); its prefabs come from the asset root. Kept until Clear, never cached.
  const Template* LoadText(std::string_view displayName, std::string_view text,
                           std::vector<std::string>* faults = nullptr);

  // Serves `text` as the file at `path` instead of the disk (tests, fuzzing).
  void AddFile(std::string path, std::string text);
  // Forgets every parsed file and compiled template (AddFile texts stay).
  void Clear();

  // Every template under `folder` ("levels/") must have a T on its root object: one the
  // game could not run is refused when it loads and by the file check, in one line.
  template <class T>
  void RequireRoot(std::string folder) {
    rootNeeds_.push_back({std::move(folder), RefNeed::Of<T>()});
  }
  struct RootNeed {
    std::string folder;
    RefNeed need;
  };

  struct Stats {
    int filesRead = 0;  // from disk or AddFile
    int parses = 0;     // JSON texts parsed
    int compiles = 0;   // templates validated and expanded
  };
  const Stats& stats() const { return stats_; }
  const ComponentRegistry& registry() const { return registry_; }
  const std::string& root() const { return root_; }
  // How messages name the file at `path`: the root folder's own name, then the path.
  std::string DisplayName(std::string_view path) const;
  // Whether `path` is a readable file (on disk or added).
  bool Exists(std::string_view path) const;

 private:
  friend class TemplateCompiler;
  struct Entry {
    std::unique_ptr<Template> result;  // null when refused
    std::vector<std::string> faults;
  };

  const Entry& Compile(const std::string& path);
  std::shared_ptr<const TemplateDocument> Document(const std::string& path);
  static void Report(const std::vector<std::string>& faults, std::vector<std::string>* out);

  const ComponentRegistry& registry_;
  std::string root_;
  std::string rootName_;
  std::unordered_map<std::string, std::string> added_;
  std::unordered_map<std::string, std::shared_ptr<const TemplateDocument>> documents_;
  std::unordered_map<std::string, Entry> templates_;
  std::vector<std::unique_ptr<Entry>> loose_;  // LoadText results
  std::vector<std::string> compiling_;         // prefab paths being compiled, for cycles
  std::vector<RootNeed> rootNeeds_;
  Stats stats_;
  TemplateLibrary* previous_ = nullptr;
};

bool HasTemplates();
TemplateLibrary& CurrentTemplates();

// Builds `t` under `parent` (the scene's root when null) and returns its root. Every
// object is made and every field set before any creation step runs; then creation steps
// of the whole tree run before any first-activation step.
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);

// Copies `original` and its subtree under `parent`: names, tags, layers, activity, local
// placement, registered components and their reflected fields. References into the copied
// tree point at the copies; references outside keep their target. Anything not reflected
// starts from the constructor's defaults. The copy's lifecycle is that of any new tree.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

// Validates template files: each of `files` (paths on disk; those under the asset root
// load as the library's own), or every .json file under the asset root when `files` is
// empty. Directories, FIFOs, devices and files over the size cap are refused unread. Writes each
// fault to `err` and returns 1, or writes one line saying what was checked to `out` and returns 0.
int CheckTemplateFiles(TemplateLibrary& library, const std::vector<std::string>& files,
                       std::ostream& out, std::ostream& err);

}  // namespace hl
