#include "town/supply.h"

#include "core/pool.h"

namespace hl {

void Supply::Reflect(Fields<Supply>& f) {
  f("stack", &Supply::stack)("interval", &Supply::interval, Range::Positive());
}

void Supply::Awake() {
  if (Stack* s = stack.get()) s->Load(name() + "Output");
  InvokeRepeating("Produce", interval, interval, [this] { Produce(); });
}

void Supply::Produce() {
  Stack* s = stack.get();
  Pool* pool = Pool::active();
  if (!s || !pool || s->isFull()) return;
  // Born just above the pile, so it visibly drops onto its slot.
  Item* item = pool->Get(s->type, s->transform());
  if (!item) return;
  item->transform()->SetLocalPosition(s->Position(s->count()) + Vec3{0, 2, 0});
  item->transform()->SetLocalScale(Vec3::One());
  s->Push(item);
}

}  // namespace hl
