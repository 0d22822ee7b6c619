#include "core/pool.h"

#include <algorithm>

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
  // Set before the loop, so a prefab that fails to load is not tried again.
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
    // A failed prefab still gets an entry. Find passes over it because it has no sample, and the
    // fallback in Get because it has no source.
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
  Item* made = g->GetComponent<Item>();
  if (made) Made(made->type);
  return made;
}

void Pool::Made(ItemType kind) {
  // Every item made here may come back to be parked at once: room for all of them keeps
  // parking in play from allocating. Rooms double, so making many items copies little.
  auto grow = [](size_t room, size_t need) {
    return room >= need ? room : std::max(need, 2 * room);
  };
  ++made_;
  childRoom_ = grow(childRoom_, made_);
  transform()->ReserveChildren(childRoom_);
  std::vector<Ref<Item>>& list = data[kind];
  list.reserve(grow(list.capacity(), ++madeOf_[kind]));
}

void Pool::Put(Item* item) {
  // The type at this moment decides the list, so it must not change while the item is parked.
  data[item->type].emplace_back(item);
  item->transform()->SetParent(transform(), true);
}

const Item* Pool::GetPrefab(ItemType kind) {
  const Prefab* p = Find(kind);
  return p ? p->sample.get() : nullptr;
}

void Pool::Clear() {
  data.clear();
  madeOf_.clear();
  made_ = 0;
  Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) CurrentScene().Destroy(t->GetChild(i)->gameObject());
}

}  // namespace hl
