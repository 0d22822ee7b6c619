// Building templates into the scene and cloning live trees. Both run inside one creation
// batch and in two passes: every object and component exists before any field is set
// (a reference may name an object made later), and every field is set before any
// creation step runs.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/templates/templates.h"

namespace hl {

GameObject* Instantiate(const Template& t, Transform* parent) {
  assert(t.objectCount() > 0 && "a template always has its root");
  Scene& scene = parent ? parent->gameObject()->scene() : CurrentScene();
  CreationBatch batch(scene);

  // A level may use layer names the scene has not seen yet; they are declared here.
  std::vector<int> layers(t.layers_.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    int l = scene.layers.Declare(t.layers_[i]);
    if (l < 0)
      CurrentLog().Error(t.path() + ": no free layer for " + t.layers_[i] + "; using Default");
    layers[i] = l < 0 ? 0 : l;
  }

  std::vector<GameObject*> made(t.nodes_.size());
  std::vector<Component*> components;
  components.reserve(t.nodes_.size() * 2);
  for (size_t i = 0; i < t.nodes_.size(); ++i) {
    const Template::Node& n = t.nodes_[i];
    Transform* into = n.parent < 0 ? parent : made[static_cast<size_t>(n.parent)]->transform();
    GameObject* g = scene.CreateObject(n.name, into);
    g->tag = n.tag;
    g->layer = layers[static_cast<size_t>(n.layer)];
    Transform* tr = g->transform();
    tr->SetLocalPosition(n.position);
    tr->SetLocalRotation(n.rotation);
    tr->SetLocalScale(n.scale);
    if (!n.active) g->SetActive(false);
    made[i] = g;
    for (const auto& entry : n.components) components.push_back(entry.type->add(*g));
  }

  size_t next = 0;
  for (const Template::Node& n : t.nodes_) {
    for (const auto& entry : n.components) {
      Component* c = components[next++];
      for (const Template::Setting& s : entry.settings) {
        ValueReader r(s.targets, made.data());
        s.field->read(c, *s.value, r);
      }
    }
  }
  return made[0];
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
  assert(original && "Instantiate needs an object to copy");
  const ComponentRegistry& registry = CurrentTemplates().registry();
  Scene& scene = original->scene();

  // The tree as it is now, parents first: copying under a parent inside the tree must not
  // walk into the copies.
  struct Item {
    GameObject* original;
    int parent;
  };
  std::vector<Item> tree{{original, -1}};
  for (size_t i = 0; i < tree.size(); ++i) {
    Transform* t = tree[i].original->transform();
    for (int c = 0; c < t->childCount(); ++c) {
      GameObject* child = t->GetChild(c)->gameObject();
      if (!child->isDestroyed()) tree.push_back({child, static_cast<int>(i)});
    }
  }

  CreationBatch batch(scene);
  CloneMap map;
  struct Pair {
    const Component* from;
    Component* to;
    const ComponentType* type;
  };
  std::vector<Pair> pairs;
  std::vector<GameObject*> copies(tree.size());
  for (size_t i = 0; i < tree.size(); ++i) {
    GameObject* g = tree[i].original;
    Transform* into =
        tree[i].parent < 0 ? parent : copies[static_cast<size_t>(tree[i].parent)]->transform();
    GameObject* c = scene.CreateObject(g->name, into);
    c->tag = g->tag;
    c->layer = g->layer;
    Transform* from = g->transform();
    c->transform()->SetLocalPosition(from->localPosition());
    c->transform()->SetLocalRotation(from->localRotation());
    c->transform()->SetLocalScale(from->localScale());
    if (!g->activeSelf()) c->SetActive(false);
    copies[i] = c;
    map.Add(g, c);
    map.Add(from, c->transform());
    for (const auto& owned : g->components()) {
      const Component& comp = *owned;
      if (&comp == from) continue;
      const ComponentType* type = registry.Find(typeid(comp));
      if (!type) {
        CurrentLog().Warning("clone of " + g->name + ": " + registry.TypeName(typeid(comp)) +
                             " is not a registered component; the copy goes without it");
        continue;
      }
      Component* copy = type->add(*c);
      // Enabled-ness is the object's state, as activity is; Awake still runs when disabled.
      if (auto* b = dynamic_cast<const Behaviour*>(&comp))
        static_cast<Behaviour*>(copy)->SetEnabled(b->enabled());
      map.Add(&comp, copy);
      pairs.push_back({&comp, copy, type});
    }
  }

  for (const Pair& p : pairs)
    for (const FieldInfo& f : p.type->fields) f.copy(*p.from, *p.to, map);
  return copies[0];
}

}  // namespace hl
