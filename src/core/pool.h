// The item pool: parks finished items per kind and hands the most recently parked one
// out again before instantiating a new one from its template. The pool's own object
// stays inactive, so parked items are hidden and inactive; an item taken out and placed
// under an active parent wakes up again.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/item.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Template;

class Pool : public Behaviour {
 public:
  ~Pool() override;

  // Item templates by prefab name, one per kind, in any order.
  std::vector<std::string> itemPrefabs;
  // Parked items per kind, in parking order.
  std::map<ItemType, std::vector<Ref<Item>>> data;

  static void Reflect(Fields<Pool>& f);

  // The pool, inactive object included; a pool found afresh starts with an empty table.
  static Pool* active();

  // An item of `kind` under `parent`: the last parked one (keeping its world position)
  // or a new one from the kind's template (the first template when the kind has none).
  Item* Get(ItemType kind, Transform* parent);
  void Put(Item* item);
  // The template item of `kind` (read its cost and icon), or null.
  const Item* GetPrefab(ItemType kind);
  // Forgets and destroys every parked item.
  void Clear();

 private:
  struct Prefab {
    const Template* source = nullptr;
    Ref<Item> sample;  // an unwoken copy, for reading the template's fields
  };
  void LoadPrefabs();
  const Prefab* Find(ItemType kind);
  // Counts a new item of `kind` and makes room to park it with all the others.
  void Made(ItemType kind);

  std::vector<Prefab> prefabs_;
  Ref<GameObject> samples_;
  bool loaded_ = false;
  // Items made since the last Clear, in all and per kind: the most that can be parked.
  size_t made_ = 0;
  std::map<ItemType, size_t> madeOf_;
  size_t childRoom_ = 0;  // children asked room for; Clear keeps it, as the vector does
  static inline Ref<Pool> active_;
};

}  // namespace hl
