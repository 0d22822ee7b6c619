#include "core/pool.h"

#include "platform/engine.h"
#include "platform/templates/templates.h"

namespace hl {

Pool::~Pool() {
  if (GameObject* s = samples_.get()) CurrentScene().Destroy(s);
}

void Pool::Reflect(Fields<Pool>& f) { f("itemPrefabs", &Pool::itemPrefabs, AssetKind::Prefab); }

Pool* Pool::active() {
  if (Pool* p = active_.get()) return p;
  Pool* found = CurrentScene().FindObjectOfType<Pool>(true);
  active_ = found;
  if (found) found->data.clear();
  return found;
}

void Pool::LoadPrefabs() {
  if (loaded_ || !HasTemplates()) return;
  loaded_ = true;
  // Samples live under their own inactive root, not under the pool: Clear destroys the
  // pool's children, and a sample must never be handed out or woken.
  GameObject* holder = CurrentScene().CreateObject("PoolPrefabs");
  holder->SetActive(false);
  samples_ = holder;
  for (const std::string& name : itemPrefabs) {
    Prefab p;
    p.source = CurrentTemplates().LoadPrefab(name);
    if (p.source) {
      GameObject* g = Instantiate(*p.source, holder->transform());
      p.sample = g->GetComponent<Item>();
    }
    prefabs_.push_back(p);
  }
}

const Pool::Prefab* Pool::Find(ItemType kind) {
  LoadPrefabs();
  for (const Prefab& p : prefabs_)
    if (const Item* s = p.sample.get(); s && s->type == kind) return &p;
  return nullptr;
}

Item* Pool::Get(ItemType kind, Transform* parent) {
  auto it = data.find(kind);
  if (it != data.end()) {
    auto& list = it->second;
    // Destroyed items (a level torn down around them) are skipped.
    while (!list.empty()) {
      Item* item = list.back().get();
      list.pop_back();
      if (!item) continue;
      item->transform()->SetParent(parent, true);
      return item;
    }
  }
  const Prefab* p = Find(kind);
  if (!p) {
    LoadPrefabs();
    for (const Prefab& any : prefabs_)
      if (any.source) {
        p = &any;
        break;
      }
  }
  if (!p || !p->source) return nullptr;
  GameObject* g = Instantiate(*p->source, parent);
  return g->GetComponent<Item>();
}

void Pool::Put(Item* item) {
  data[item->type].emplace_back(item);
  item->transform()->SetParent(transform(), true);
}

const Item* Pool::GetPrefab(ItemType kind) {
  const Prefab* p = Find(kind);
  return p ? p->sample.get() : nullptr;
}

void Pool::Clear() {
  data.clear();
  Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) CurrentScene().Destroy(t->GetChild(i)->gameObject());
}

}  // namespace hl
