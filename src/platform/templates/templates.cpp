// The template library and compiler: reading and parsing files once, expanding prefabs,
// applying a file's own keys and overrides, and validating every authored value before
// anything is built. Validation runs in two steps because references may point forward:
// first the whole tree takes shape (objects, names, components), then every value this
// file wrote is read once against it, which also records where its references point.
#include "platform/templates/templates.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/log.h"
#include "platform/templates/text.h"

namespace hl {

using detail::Describe;
using detail::PointerToken;
using detail::Quote;

namespace {

constexpr size_t kMaxFileBytes = detail::kMaxTemplateBytes;
constexpr int kMaxDepth = 100;          // nesting of lists and objects in one file
constexpr size_t kMaxObjects = 200000;  // objects of one expanded template

// The library CurrentTemplates() hands out. Each constructor puts itself here and keeps the
// earlier value in previous_, so live libraries form a stack.
TemplateLibrary* currentLibrary = nullptr;

std::string ShownPointer(const std::string& pointer) { return pointer.empty() ? "/" : pointer; }

// "levels/level1.json" gives "level1". The suffix is cut only from names longer than five
// characters, so a bare ".json" stays whole instead of becoming empty.
std::string FileStem(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path = path.substr(slash + 1);
  if (path.size() > 5 && path.substr(path.size() - 5) == ".json") path.remove_suffix(5);
  return std::string(path);
}

// Prefab and level names stay inside their folder: letters, digits, '_', '-', '.', and
// '/' between non-empty folder names, never "..".
bool IsAssetFileName(std::string_view name) {
  // Spaces are accepted as well, but backslashes and colons are not. ".." is refused anywhere,
  // even inside a name such as "a..b".
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  if (name.find("..") != std::string_view::npos || name.find("//") != std::string_view::npos)
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '/' || c == ' ';
  });
}

// "enemies/bat" becomes "prefabs/enemies/bat.json". The same string is the key of the compile
// cache and the entry compared in the cycle check, so both must go through here.
std::string PrefabPath(std::string_view name) { return "prefabs/" + std::string(name) + ".json"; }

// Level names are their file's path below the asset root, "levels/level1.json".
bool IsLevelPath(std::string_view name) {
  constexpr std::string_view kFolder = "levels/", kExtension = ".json";
  // The folder and extension take 7 + 5 = 12 characters, so the length must be over 12:
  // "levels/.json" is refused for having no name. Testing the length first also keeps both substr
  // calls in range.
  return IsAssetFileName(name) && name.size() > kFolder.size() + kExtension.size() &&
         name.substr(0, kFolder.size()) == kFolder &&
         name.substr(name.size() - kExtension.size()) == kExtension;
}

// The parser's message without its "[json.exception…] parse error at line 1, column 2: "
// prefix, with anything that could break the line replaced.
std::string ParserMessage(const char* what) {
  std::string_view s = what;
  if (size_t col = s.find("column "); col != std::string_view::npos) {
    if (size_t colon = s.find(": ", col); colon != std::string_view::npos) s = s.substr(colon + 2);
  } else if (size_t bracket = s.find("] "); bracket != std::string_view::npos) {
    s = s.substr(bracket + 2);
  }
  // The text is capped at 160 bytes, and control characters become spaces below, because a fault
  // must stay one line: faults are deduplicated and printed as whole lines.
  std::string out(s.substr(0, 160));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

}  // namespace

// One file's text and what parsing made of it.
struct TemplateDocument {
  std::string display;  // as messages name it
  std::string text;
  // Settings hold pointers straight into this tree rather than copies, so it must not change after
  // Parse. Each template shares ownership of the documents it draws on for the same reason.
  Json root;
  bool parsed = false;
  std::string fault;                      // whole line, when unreadable or unparsable
  std::vector<std::string> repeatedKeys;  // whole lines: the parser would keep the last
  // Built by the first LineOf call, so a file without faults never pays for the line index. It is
  // mutable because documents are shared as const.
  mutable std::unique_ptr<detail::JsonLines> lines;

  int LineOf(const std::string& pointer) const {
    if (!lines) lines = std::make_unique<detail::JsonLines>(text);
    return lines->LineOf(pointer);
  }

  void Parse() {
    // The deepest nesting first: deeper files are refused before any parser recursion.
    int depth = 0;
    // Brackets inside strings must not count as nesting. Skipping the character after a backslash
    // keeps an escaped quote from ending the string early, which would turn the rest of the text
    // inside out.
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (inString) {
        if (c == '\\')
          ++i;
        else if (c == '"')
          inString = false;
      } else if (c == '"') {
        inString = true;
      } else if (c == '{' || c == '[') {
        // Counted before the test, so 100 nested levels pass and the bracket that opens the 101st
        // is refused. Returning here leaves parsed false and the fault set, as a parse failure
        // does.
        if (++depth > kMaxDepth) {
          fault = display + ":" + std::to_string(detail::JsonLines::LineAt(text, i)) +
                  ": /: nested deeper than " + std::to_string(kMaxDepth) + " levels";
          return;
        }
      } else if (c == '}' || c == ']') {
        --depth;
      }
    }
    try {
      root = Json::parse(text);
      // Set before the repeated keys are gathered: such a file still compiles, so its other faults
      // are listed in the same run. CompileInto adds the repeated keys to the faults, and that
      // alone withholds the template.
      parsed = true;
      for (const auto& r : detail::RepeatedKeys(text))
        repeatedKeys.push_back(display + ":" + std::to_string(r.line) + ": " +
                               ShownPointer(r.pointer) + ": repeated key " + Quote(r.key));
    } catch (const Json::parse_error& e) {
      // The parser counts bytes from 1 and LineAt takes an offset from 0, so byte 1 becomes offset
      // 0. The test keeps a byte of 0 from wrapping round to a huge offset.
      size_t at = e.byte > 0 ? e.byte - 1 : 0;
      fault = display + ":" + std::to_string(detail::JsonLines::LineAt(text, at)) +
              ": /: malformed JSON: " + ParserMessage(e.what());
    } catch (const Json::exception& e) {
      fault = display + ": /: malformed JSON: " + ParserMessage(e.what());
    }
  }
};

// ---- the compiler ----

class TemplateCompiler final : public RefResolver {
 public:
  // One compiler serves one document and one Run. It holds references to the caller's template and
  // fault list, and its asset check captures this, so it must stay where it was built for as long
  // as it is in use.
  TemplateCompiler(TemplateLibrary& library, std::shared_ptr<const TemplateDocument> doc,
                   Template& out, std::vector<std::string>& faults,
                   const TemplateLibrary::RootNeed* rootNeed)
      : library_(library),
        registry_(library.registry_),
        doc_(std::move(doc)),
        out_(out),
        faults_(faults),
        rootNeed_(rootNeed),
        assetKnown_(
            [this](AssetKind kind, std::string_view name) { return AssetKnown(kind, name); }) {}

  // The order is fixed: AddObject must finish the whole tree before CheckSettings resolves
  // references against it. CheckRoot comes last because the root's components may come from its
  // prefab as well as from this file.
  void Run() {
    out_.path_ = doc_->display;
    out_.documents_.push_back(doc_);
    const Json& root = doc_->root;
    AddObject(root, "", -1);
    CheckSettings();
    CheckRoot();
  }

  // Walks the tree from node 0, one name per slash: "arm/hand" takes the root's child "arm", then
  // that object's child "hand". An empty path is the root itself. Returns the node's index, or -1
  // with `fault` set, except where a refused prefab is met: then -1 comes back with `fault`
  // untouched, since that prefab's own faults are already listed.
  int Resolve(std::string_view path, const RefNeed& need, std::string& fault) const override {
    const auto& nodes = out_.nodes_;
    std::string shown = Quote("$" + std::string(path));
    int node = 0;
    std::string_view rest = path;
    while (!rest.empty()) {
      if (nodes[static_cast<size_t>(node)].refused) return -1;
      size_t slash = rest.find('/');
      std::string_view name = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
      // "/arm" and "a//b" give an empty name. "arm/" gives a good name with nothing left after its
      // slash, which the second half of the test catches.
      if (name.empty() || (slash != std::string_view::npos && rest.empty())) {
        fault = shown + " has an empty name in its path";
        return -1;
      }
      int found = -1, count = 0;
      for (int child : children_[static_cast<size_t>(node)])
        if (nodes[static_cast<size_t>(child)].name == name) {
          // The count goes on after the first match, because a reference must name exactly one
          // object; two siblings with the same name make it ambiguous rather than picking the
          // first.
          if (found < 0) found = child;
          ++count;
        }
      const std::string& parentName = nodes[static_cast<size_t>(node)].name;
      if (count == 0) {
        fault = shown + " names nothing: " + Quote(parentName) + " has no child " + Quote(name);
        return -1;
      }
      if (count > 1) {
        fault = shown + " is ambiguous: " + Quote(parentName) + " has " + std::to_string(count) +
                " children named " + Quote(name);
        return -1;
      }
      node = found;
    }
    const Template::Node& target = nodes[static_cast<size_t>(node)];
    // The components of a refused prefab are unknown, so asking whether it has the needed one
    // would only add a misleading second fault.
    if (target.refused) return -1;
    if (need.anyObject) return node;
    for (const auto& entry : target.components)
      if (registry_.IsA(*entry.type, need)) return node;
    fault = shown + " has no " + registry_.TypeName(*need.type);
    return -1;
  }

 private:
  // Indices rather than pointers, because the node, component and setting vectors still grow while
  // values are being recorded. They stay right because nothing is removed or reordered before
  // CheckSettings.
  struct Pending {
    int node, component, setting;
    std::string pointer;
  };

  // The pointer must belong to this document, as its line is looked up in this document's text.
  // Faults of a prefab arrive as finished lines and are appended without passing through here.
  void Fault(const std::string& pointer, const std::string& message) {
    faults_.push_back(doc_->display + ":" + std::to_string(doc_->LineOf(pointer)) + ": " +
                      ShownPointer(pointer) + ": " + message);
  }

  bool AssetKnown(AssetKind kind, std::string_view name) const {
    if (kind == AssetKind::Prefab)
      return IsAssetFileName(name) && library_.Exists(PrefabPath(name));
    if (kind == AssetKind::Level) return IsLevelPath(name) && library_.Exists(name);
    // While HasAny reports nothing for a kind, any name of that kind is accepted. Otherwise the
    // name must be known.
    return !library_.assets.HasAny(kind) || library_.assets.Knows(kind, name);
  }

  // Reads a plain (reference-free) value with the same messages fields get.
  template <class V>
  bool ReadValue(const Json& j, const std::string& pointer, V& out, Range range = {}) {
    // The targets go into a local list and are dropped, which is why this suits only values
    // without references. Callers store the result only on true, so a refused value leaves the
    // node as it was, for instance with its prefab's value.
    std::vector<ValueReader::Fault> faults;
    std::vector<int> targets;
    ValueReader r(pointer, faults, *this, targets, assetKnown_);
    r.range = range;
    bool ok = Read(j, out, r);
    for (const auto& f : faults) Fault(f.pointer, f.message);
    return ok;
  }

  // Returns -1 when the template is full. children_ grows in step with nodes_, one list per node.
  // A parent has to exist before its child, so parents have the lower index, and Instantiate
  // relies on that when it builds the nodes in order.
  int NewNode(int parent, std::string name) {
    if (out_.nodes_.size() >= kMaxObjects) return -1;
    Template::Node n;
    n.name = std::move(name);
    n.parent = parent;
    out_.nodes_.push_back(std::move(n));
    children_.emplace_back();
    int index = static_cast<int>(out_.nodes_.size()) - 1;
    if (parent >= 0) children_[static_cast<size_t>(parent)].push_back(index);
    return index;
  }

  // A node's layer is an index into the template's own list of names, not a scene layer number.
  // Instantiate declares each listed name once per build and maps the index to what the scene
  // gives.
  int LayerIndex(const std::string& name) {
    auto& layers = out_.layers_;
    auto it = std::find(layers.begin(), layers.end(), name);
    if (it != layers.end()) return static_cast<int>(it - layers.begin());
    layers.push_back(name);
    return static_cast<int>(layers.size()) - 1;
  }

  static bool IsObjectKey(std::string_view key, bool inOverride) {
    // The order matters: an override entry is matched against the first nine only, so keys barred
    // there must stay at the end, and the counts 9 and 11 must follow any change to the list.
    static constexpr std::string_view kKeys[] = {"name",     "active",   "tag",     "layer",
                                                 "position", "rotation", "scale",   "components",
                                                 "children", "prefab",   "override"};
    size_t n = inOverride ? 9 : 11;  // an override entry cannot be a prefab instance
    return std::find(kKeys, kKeys + n, key) != kKeys + n;
  }

  // An object of the file and its subtree; returns its node, or -1 when none was made.
  int AddObject(const Json& j, const std::string& pointer, int parent) {
    if (!j.is_object()) {
      Fault(pointer, "expected an object, got " + Describe(j));
      return -1;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!IsObjectKey(it.key(), false))
        Fault(pointer + "/" + PointerToken(it.key()), "unknown key " + Quote(it.key()));

    int node;
    auto prefab = j.find("prefab");
    if (prefab != j.end()) {
      node = AddInstance(*prefab, pointer + "/prefab", parent);
      if (node < 0) {
        // Stand in for the refused prefab so its own keys and references to it stay quiet.
        node = NewNode(parent, "");
        if (node < 0) return TooMany(pointer);
        out_.nodes_[static_cast<size_t>(node)].refused = true;
        // The name is kept so that a "$" reference through this object still finds it and ends
        // quietly in Resolve. Without it the reference would be reported as naming nothing.
        if (auto name = j.find("name"); name != j.end() && name->is_string())
          out_.nodes_[static_cast<size_t>(node)].name = name->get<std::string>();
        // The object's other keys, its children and its overrides are not read, as they may depend
        // on what the refused prefab contains.
        return node;
      }
    } else {
      // Until a "name" key says otherwise, the root is called after its file, "level1" for
      // "levels/level1.json", and objects below it "GameObject".
      node = NewNode(parent, parent < 0 ? FileStem(doc_->display) : "GameObject");
      if (node < 0) return TooMany(pointer);
    }
    // For an instance these keys land on top of the nodes just copied from the prefab, and the
    // overrides follow. So an override wins over the instance's own value for the same field, and
    // its paths see the instance's own added children.
    ApplyKeys(node, j, pointer);
    if (auto o = j.find("override"); o != j.end()) {
      if (prefab == j.end())
        Fault(pointer + "/override", "\"override\" needs \"prefab\"");
      else
        ApplyOverrides(node, *o, pointer + "/override", prefab->get<std::string>());
    }
    return node;
  }

  // Reported once per compile. Later objects still get -1 but add no line, or an oversized file
  // would bring one fault for each object past the limit.
  int TooMany(const std::string& pointer) {
    if (!tooMany_) Fault(pointer, "more than " + std::to_string(kMaxObjects) + " objects");
    tooMany_ = true;
    return -1;
  }

  // The keys an object and an override entry share, in a fixed order (components before
  // children, so a child's prefab sees its parent complete; never the file's order).
  void ApplyKeys(int node, const Json& j, const std::string& pointer) {
    auto at = [&](const char* key) { return pointer + "/" + key; };
    // Looked up afresh on each use, because adding objects can move the nodes and leave a held
    // reference dangling.
    auto nodeRef = [&]() -> Template::Node& { return out_.nodes_[static_cast<size_t>(node)]; };
    if (auto v = j.find("name"); v != j.end()) {
      std::string s;
      if (ReadValue(*v, at("name"), s)) nodeRef().name = std::move(s);
    }
    if (auto v = j.find("active"); v != j.end()) {
      bool b = true;
      if (ReadValue(*v, at("active"), b)) nodeRef().active = b;
    }
    if (auto v = j.find("tag"); v != j.end()) {
      std::string s;
      if (ReadValue(*v, at("tag"), s)) nodeRef().tag = std::move(s);
    }
    if (auto v = j.find("layer"); v != j.end()) {
      std::string s;
      if (ReadValue(*v, at("layer"), s)) {
        // The library's layer table only decides whether the name is known. What the node stores
        // is the template's own index, since the scene it is later built into may number its
        // layers differently.
        if (library_.layers.NameToLayer(s) < 0)
          Fault(at("layer"), "unknown layer " + Quote(s));
        else
          nodeRef().layer = LayerIndex(s);
      }
    }
    if (auto v = j.find("position"); v != j.end()) {
      Vec3 p;
      if (ReadValue(*v, at("position"), p)) nodeRef().position = p;
    }
    if (auto v = j.find("rotation"); v != j.end()) {
      Vec3 e;
      if (ReadValue(*v, at("rotation"), e)) nodeRef().rotation = Quat::Euler(e);
    }
    if (auto v = j.find("scale"); v != j.end()) {
      Vec3 s;
      // A negative axis mirrors; a zero one flattens the object and everything below it.
      if (ReadValue(*v, at("scale"), s, Range::NonZero())) nodeRef().scale = s;
    }
    if (auto v = j.find("components"); v != j.end()) ApplyComponents(node, *v, at("components"));
    // Children are added after those the node already has. On an instance or in an override they
    // extend the prefab's children and replace none, even when the names are the same.
    if (auto v = j.find("children"); v != j.end()) {
      if (!v->is_array()) {
        Fault(at("children"), "expected a list of objects, got " + Describe(*v));
      } else {
        for (size_t i = 0; i < v->size(); ++i)
          AddObject((*v)[i], at("children") + "/" + std::to_string(i), node);
      }
    }
  }

  void ApplyComponents(int node, const Json& comps, const std::string& pointer) {
    if (!comps.is_object()) {
      Fault(pointer, "expected an object of components, got " + Describe(comps));
      return;
    }
    for (auto c = comps.begin(); c != comps.end(); ++c) {
      std::string cp = pointer + "/" + PointerToken(c.key());
      const ComponentType* type = registry_.Find(c.key());
      if (!type) {
        Fault(cp, "unknown component " + Quote(c.key()));
        continue;
      }
      if (!c->is_object()) {
        Fault(cp, "expected an object of fields, got " + Describe(*c));
        continue;
      }
      // Made before the fields are read, so "Light": {} adds a Light with its defaults. If the
      // prefab already has the component, its entry is reused and only the fields written here
      // change.
      int entry = Entry(node, type);
      for (auto f = c->begin(); f != c->end(); ++f) {
        std::string fp = cp + "/" + PointerToken(f.key());
        const FieldInfo* field = type->Field(f.key());
        if (!field) {
          Fault(fp, type->name + " has no field " + Quote(f.key()));
          continue;
        }
        // Only the address of the value is recorded. It is checked in CheckSettings, once the
        // objects it may refer to exist.
        Set(node, entry, field, &*f, std::move(fp));
      }
    }
  }

  int Entry(int node, const ComponentType* type) {
    auto& comps = out_.nodes_[static_cast<size_t>(node)].components;
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i].type == type) return static_cast<int>(i);
    comps.push_back({type, {}});
    return static_cast<int>(comps.size()) - 1;
  }

  // A later value of the same field replaces the earlier one (an instance over its prefab,
  // an override over both); the field keeps its place in the build order.
  void Set(int node, int entry, const FieldInfo* field, const Json* value, std::string pointer) {
    auto& settings =
        out_.nodes_[static_cast<size_t>(node)].components[static_cast<size_t>(entry)].settings;
    auto it = std::find_if(settings.begin(), settings.end(),
                           [&](const Template::Setting& s) { return s.field == field; });
    if (it == settings.end()) {
      settings.push_back({field, nullptr, {}, -1});
      it = settings.end() - 1;
    }
    // The old targets belong to the value being replaced, perhaps one copied from a prefab, so
    // they go with it; reading the new value fills them again.
    it->value = value;
    it->targets.clear();
    // If this file has already written the field, say on the instance and again in an override,
    // its Pending record is kept and takes the new pointer. The setting is then read once, and a
    // fault names the later place.
    if (it->pending >= 0) {
      pending_[static_cast<size_t>(it->pending)].pointer = std::move(pointer);
    } else {
      it->pending = static_cast<int>(pending_.size());
      pending_.push_back(
          {node, entry, static_cast<int>(it - settings.begin()), std::move(pointer)});
    }
  }

  // A prefab instance: the prefab's compiled nodes, copied here. Returns the copy's root.
  int AddInstance(const Json& j, const std::string& pointer, int parent) {
    // The type test has to come first: get_ref throws on a value that is not a string.
    if (!j.is_string() || !IsAssetFileName(j.get_ref<const std::string&>())) {
      Fault(pointer, "expected a prefab name, got " + Describe(j));
      return -1;
    }
    const std::string& name = j.get_ref<const std::string&>();
    std::string path = PrefabPath(name);
    // The files being compiled now, outermost first. If prefab "a" holds "b" and "b" holds "a",
    // the message reads "prefab cycle: a -> b -> a". This has to come before Compile, which would
    // otherwise recurse without end.
    auto& chain = library_.compiling_;
    if (auto at = std::find(chain.begin(), chain.end(), path); at != chain.end()) {
      std::string cycle;
      for (auto it = at; it != chain.end(); ++it) cycle += FileStem(*it) + " -> ";
      Fault(pointer, "prefab cycle: " + cycle + name);
      return -1;
    }
    if (!library_.Exists(path)) {
      Fault(pointer, "no prefab " + Quote(name) + " (" + library_.DisplayName(path) + ")");
      return -1;
    }
    const TemplateLibrary::Entry& prefab = library_.Compile(path);
    if (!prefab.result) {
      // These lines already name the prefab's own file and line. Two instances of one refused
      // prefab bring them twice, and Dedupe drops the repeats.
      faults_.insert(faults_.end(), prefab.faults.begin(), prefab.faults.end());
      return -1;
    }
    const Template& t = *prefab.result;
    // The whole prefab must fit before any node is copied, so a partial copy is never left in the
    // tree. With 199,990 nodes present, a prefab of 11 is refused.
    if (out_.nodes_.size() + t.nodes_.size() > kMaxObjects) return TooMany(pointer);
    int base = static_cast<int>(out_.nodes_.size());
    for (size_t k = 0; k < t.nodes_.size(); ++k) {
      Template::Node n = t.nodes_[k];
      // Indices inside the prefab count from its own root, so they shift by the nodes already
      // here. With 5 present, prefab node 3 under node 1 becomes node 8 under node 6. Reference
      // targets shift the same way, and negative ones stay as they are. The copied settings are
      // not pending: they were read when the prefab compiled, and are read again here only if this
      // file replaces them.
      n.parent = k == 0 ? parent : n.parent + base;
      n.layer = LayerIndex(t.layers_[static_cast<size_t>(n.layer)]);
      for (auto& entry : n.components)
        for (auto& s : entry.settings)
          for (int& target : s.targets)
            if (target >= 0) target += base;
      out_.nodes_.push_back(std::move(n));
      children_.emplace_back();
      if (out_.nodes_.back().parent >= 0)
        children_[static_cast<size_t>(out_.nodes_.back().parent)].push_back(base +
                                                                            static_cast<int>(k));
    }
    // The copied settings still point into the prefab's JSON, so this template must share
    // ownership of those documents. A document is listed once however many instances use it.
    for (const auto& d : t.documents_)
      if (std::find(out_.documents_.begin(), out_.documents_.end(), d) == out_.documents_.end())
        out_.documents_.push_back(d);
    return base;
  }

  // "override": { "path/inside/the/prefab": { keys as an object has }, … }
  void ApplyOverrides(int instance, const Json& o, const std::string& pointer,
                      const std::string& prefabName) {
    if (!o.is_object()) {
      Fault(pointer, "expected an object of overrides by path, got " + Describe(o));
      return;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
      std::string ep = pointer + "/" + PointerToken(it.key());
      // Found in the tree as it stands now, so if one entry renames an object or adds children,
      // the paths of later entries see the change.
      int target = FindBelow(instance, it.key());
      if (target < 0) {
        Fault(ep, "no object " + Quote(it.key()) + " in prefab " + Quote(prefabName));
        continue;
      }
      if (!it->is_object()) {
        Fault(ep, "expected an object, got " + Describe(*it));
        continue;
      }
      for (auto k = it->begin(); k != it->end(); ++k)
        if (!IsObjectKey(k.key(), true))
          Fault(ep + "/" + PointerToken(k.key()),
                "unknown key " + Quote(k.key()) +
                    (k.key() == "prefab" || k.key() == "override" ? " in an override" : ""));
      // ApplyKeys looks only for the shared keys, so a "prefab" or "override" written here has no
      // effect beyond the fault reported above.
      ApplyKeys(target, *it, ep);
    }
  }

  // The node `path` names below `from` (first match per name; "" is `from` itself).
  int FindBelow(int from, std::string_view path) const {
    // Looser than Resolve: among children of the same name the first is taken, and "arm/" finds
    // the same node as "arm".
    int node = from;
    while (!path.empty()) {
      size_t slash = path.find('/');
      std::string_view name = path.substr(0, slash);
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
      int next = -1;
      for (int child : children_[static_cast<size_t>(node)])
        if (out_.nodes_[static_cast<size_t>(child)].name == name) {
          next = child;
          break;
        }
      if (next < 0) return -1;
      node = next;
    }
    return node;
  }

  // A template its folder says the game builds as a whole (a level) must carry what the
  // game looks for on its root, or it would be built and never found again.
  void CheckRoot() {
    // Only files compiled by path can have a root need; LoadText passes none. A refused root is
    // skipped because its components are unknown and its prefab's faults are already listed.
    if (!rootNeed_ || out_.nodes_.empty() || out_.nodes_[0].refused) return;
    for (const auto& entry : out_.nodes_[0].components)
      if (registry_.IsA(*entry.type, rootNeed_->need)) return;
    std::string type = registry_.TypeName(*rootNeed_->need.type);
    Fault("", "no " + type + " on the root object: every template under " + rootNeed_->folder +
                  " needs one");
  }

  // Every value this file wrote, read once against the finished tree.
  void CheckSettings() {
    std::vector<ValueReader::Fault> faults;
    for (const Pending& p : pending_) {
      auto& s = out_.nodes_[static_cast<size_t>(p.node)]
                    .components[static_cast<size_t>(p.component)]
                    .settings[static_cast<size_t>(p.setting)];
      faults.clear();
      ValueReader r(p.pointer, faults, *this, s.targets, assetKnown_);
      r.asset = s.field->asset;
      r.range = s.field->range;
      // With a null component the read only checks the value and records its reference targets in
      // the setting. Instantiate calls the same function with a real component and those targets.
      s.field->read(nullptr, *s.value, r);
      // Marks the setting as read, so a template that later copies this one as a prefab sees it as
      // settled and not as an index into its own pending list.
      s.pending = -1;
      for (const auto& f : faults) Fault(f.pointer, f.message);
    }
    // Must run before the clear, as it takes from pending_ both the components to check and the
    // places to blame.
    CheckOrders();
    pending_.clear();
  }

  static std::string Shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }

  // Each component this file wrote to, against its type's field orders: the values as
  // written here, in a prefab below, or the type's defaults.
  void CheckOrders() {
    // A component with several written fields appears several times in pending_ but needs checking
    // once.
    std::set<std::pair<int, int>> seen;
    for (const Pending& p : pending_) {
      if (!seen.insert({p.node, p.component}).second) continue;
      const auto& entry =
          out_.nodes_[static_cast<size_t>(p.node)].components[static_cast<size_t>(p.component)];
      if (entry.type->orders.empty()) continue;
      std::unique_ptr<Component> sample = entry.type->sample();
      // A field's value, and the pointer it was written at in this file ("" elsewhere);
      // false when it was written as something its own check refused.
      auto value = [&](size_t index, double& v, std::string& pointer) {
        const FieldInfo& field = entry.type->fields[index];
        // Starts from the default of a fresh component. A written setting replaces it, whether it
        // came from this file or a prefab, and only one from this file also yields a pointer.
        v = field.number(*sample);
        pointer.clear();
        for (size_t k = 0; k < entry.settings.size(); ++k) {
          const Template::Setting& s = entry.settings[k];
          if (s.field != &field) continue;
          // Its own check has already reported a value of the wrong type or out of range, so
          // comparing it as well would only add a second fault for one mistake.
          if (!s.value->is_number()) return false;
          v = s.value->get<double>();
          if (!field.range.Allows(v)) return false;
          for (const Pending& q : pending_)
            if (q.node == p.node && q.component == p.component && q.setting == static_cast<int>(k))
              pointer = q.pointer;
        }
        return true;
      };
      for (const FieldOrder& o : entry.type->orders) {
        double low = 0, high = 0;
        std::string lowAt, highAt;
        // The low field must be strictly below the high one; equal values are a fault. The blame
        // goes to the low value if this file wrote it, otherwise to the high one. If a prefab sets
        // low to 2 and this file sets high to 1, the fault is on high: "expected a number above
        // low (2), got 1", with the field's own name. If this file wrote neither, nothing is said.
        if (!value(o.low, low, lowAt) || !value(o.high, high, highAt) || low < high) continue;
        const std::string& lowName = entry.type->fields[o.low].name;
        const std::string& highName = entry.type->fields[o.high].name;
        if (!lowAt.empty())
          Fault(lowAt, "expected a number below " + highName + " (" + Shown(high) + "), got " +
                           Shown(low));
        else if (!highAt.empty())
          Fault(highAt,
                "expected a number above " + lowName + " (" + Shown(low) + "), got " + Shown(high));
      }
    }
  }

  TemplateLibrary& library_;
  const ComponentRegistry& registry_;
  std::shared_ptr<const TemplateDocument> doc_;
  Template& out_;
  std::vector<std::string>& faults_;
  const TemplateLibrary::RootNeed* rootNeed_;
  ValueReader::AssetCheck assetKnown_;
  std::vector<std::vector<int>> children_;
  std::vector<Pending> pending_;
  bool tooMany_ = false;
};

// ---- the library ----

TemplateLibrary::TemplateLibrary(const ComponentRegistry& registry, std::string assetRoot)
    : registry_(registry), root_(std::move(assetRoot)), previous_(currentLibrary) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  // Taken after the trailing slashes are cut, since "game/assets/" would otherwise give an empty
  // name instead of "assets".
  rootName_ = FileStem(root_);
  currentLibrary = this;
}

TemplateLibrary::~TemplateLibrary() {
  // Libraries should be destroyed in the reverse order of their making, because previous_ is put
  // back just as it was stored.
  if (currentLibrary == this) currentLibrary = previous_;
}

// Ask this first where a library may be absent, as CurrentTemplates() asserts that there is one.
bool HasTemplates() { return currentLibrary != nullptr; }

TemplateLibrary& CurrentTemplates() {
  assert(currentLibrary && "No template library: create an hl::TemplateLibrary first");
  return *currentLibrary;
}

std::string TemplateLibrary::DisplayName(std::string_view path) const {
  return rootName_.empty() ? std::string(path) : rootName_ + "/" + std::string(path);
}

bool TemplateLibrary::Exists(std::string_view path) const {
  std::string key(path);
  // Texts held in memory are looked at before the disk, so a prefab given through AddFile exists
  // without a file. On disk only a regular file counts, not a folder of that name.
  if (added_.count(key) || documents_.count(key)) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(root_ + "/" + key, ec);
}

void TemplateLibrary::AddFile(std::string path, std::string text) {
  // Replaces an earlier text for the same path, but a path already read or compiled keeps its
  // cached result until Clear.
  added_[std::move(path)] = std::move(text);
}

// Destroys the templates that Load and LoadText handed out, so pointers to them must not be used
// afterwards. Texts given through AddFile stay and are parsed again when next needed.
void TemplateLibrary::Clear() {
  templates_.clear();
  documents_.clear();
  loose_.clear();
}

std::shared_ptr<const TemplateDocument> TemplateLibrary::Document(const std::string& path) {
  if (auto it = documents_.find(path); it != documents_.end()) return it->second;
  auto doc = std::make_shared<TemplateDocument>();
  doc->display = DisplayName(path);
  std::string unread;
  // An added text takes precedence over a file on disk with the same path.
  if (auto it = added_.find(path); it != added_.end())
    doc->text = it->second;
  else
    unread = detail::ReadTemplateFile(root_ + "/" + path, doc->text);
  ++stats_.filesRead;
  if (!unread.empty()) {
    doc->fault = doc->display + ": /: " + unread;
  } else if (doc->text.size() > kMaxFileBytes) {
    doc->fault = doc->display + ": /: larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
  } else {
    ++stats_.parses;
    doc->Parse();
  }
  // Failures are cached too, so a bad file is read once and gives the same fault each time until
  // Clear.
  documents_.emplace(path, doc);
  return doc;
}

namespace {

void Dedupe(std::vector<std::string>& lines) {
  std::unordered_set<std::string> seen;
  auto end = std::remove_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return !seen.insert(l).second; });
  lines.erase(end, lines.end());
}

// Compiles one parsed document into `entry`.
void CompileInto(TemplateLibrary& library, std::shared_ptr<const TemplateDocument> doc,
                 std::unique_ptr<Template>& result, std::vector<std::string>& faults,
                 const TemplateLibrary::RootNeed* rootNeed);

}  // namespace

const TemplateLibrary::Entry& TemplateLibrary::Compile(const std::string& path) {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second;
  std::shared_ptr<const TemplateDocument> doc = Document(path);
  Entry entry;
  const RootNeed* need = nullptr;
  // The folder is compared as a plain prefix of the path. If several match, the last one in the
  // list holds.
  for (const RootNeed& n : rootNeeds_)
    if (path.compare(0, n.folder.size(), n.folder) == 0) need = &n;
  // The path is on the chain only while its own compile runs; AddInstance comes back into Compile
  // for nested prefabs and looks for cycles there.
  compiling_.push_back(path);
  CompileInto(*this, doc, entry.result, entry.faults, need);
  compiling_.pop_back();
  ++stats_.compiles;
  return templates_.emplace(path, std::move(entry)).first->second;
}

void TemplateLibrary::Report(const std::vector<std::string>& faults,
                             std::vector<std::string>* out) {
  // Load calls this for cached results as well, so a refused template is logged at each request.
  // The caller's list is added to and not cleared, which lets one list gather the faults of many
  // files.
  for (const std::string& f : faults) CurrentLog().Error(f);
  if (out) out->insert(out->end(), faults.begin(), faults.end());
}

// Returns null if the template has any fault. The library owns the result, which lives until Clear
// or the library's end.
const Template* TemplateLibrary::Load(std::string_view path, std::vector<std::string>* faults) {
  const Entry& e = Compile(std::string(path));
  Report(e.faults, faults);
  return e.result.get();
}

const Template* TemplateLibrary::LoadPrefab(std::string_view name,
                                            std::vector<std::string>* faults) {
  return Load(PrefabPath(name), faults);
}

const Template* TemplateLibrary::LoadText(std::string_view displayName, std::string_view text,
                                          std::vector<std::string>* faults) {
  auto doc = std::make_shared<TemplateDocument>();
  doc->display = std::string(displayName);
  if (text.size() > kMaxFileBytes) {
    doc->fault = doc->display + ": /: larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
  } else {
    doc->text = std::string(text);
    ++stats_.parses;
    doc->Parse();
  }
  // Text has no path to be cached under, so each call compiles anew, even for the same display
  // name. The entry goes into loose_ to keep the returned template alive.
  auto entry = std::make_unique<Entry>();
  CompileInto(*this, doc, entry->result, entry->faults, nullptr);
  ++stats_.compiles;
  Report(entry->faults, faults);
  loose_.push_back(std::move(entry));
  return loose_.back()->result.get();
}

namespace {

void CompileInto(TemplateLibrary& library, std::shared_ptr<const TemplateDocument> doc,
                 std::unique_ptr<Template>& result, std::vector<std::string>& faults,
                 const TemplateLibrary::RootNeed* rootNeed) {
  // A document that could not be read or parsed has one fault line and no tree, so there is
  // nothing to compile.
  if (!doc->parsed) {
    faults.push_back(doc->fault);
    return;
  }
  faults.insert(faults.end(), doc->repeatedKeys.begin(), doc->repeatedKeys.end());
  auto t = std::make_unique<Template>();
  // The loader boundary: a library exception must not travel into the frame.
  try {
    TemplateCompiler(library, doc, *t, faults, rootNeed).Run();
  } catch (const Json::exception& e) {
    faults.push_back(doc->display + ": /: " + ParserMessage(e.what()));
  }
  Dedupe(faults);
  // All or nothing: a single fault withholds the whole template, including one left half built by
  // an exception. Instantiate depends on this, since it reads the values again without collecting
  // faults.
  if (faults.empty() && t->objectCount() > 0) result = std::move(t);
}

}  // namespace

}  // namespace hl
