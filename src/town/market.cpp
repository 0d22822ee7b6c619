/*
 * Turns goods into coins one item at a time: a push on the counter starts a delayed sale, which
 * pops an item, hands it to the pool and raises the till's count. The count is stored after a sale
 * and after a pop from the till.
 */
#include "town/market.h"

#include "core/data.h"
#include "core/pool.h"

namespace hl {

void Market::Reflect(Fields<Market>& f) {
  f("counter", &Market::counter)("till", &Market::till)("saleTime", &Market::saleTime);
}

void Market::Awake() {
  if (Stack* c = counter.get()) {
    c->Load(name() + "Input");
    c->onPush.Add([this] { Invoke("Sell", saleTime, [this] { Sell(); }); }, this);
  }
  if (Stack* t = till.get()) {
    t->SetCount(Data::Get(name() + "Money", 0), -1);
    t->onPop.Add(this, &Market::SaveTill);
  }
  // Goods left on the counter by an earlier run are sold too.
  if (Stack* c = counter.get())
    for (int i = 0; i < c->count(); ++i)
      Invoke("Sell", saleTime * static_cast<float>(i + 1), [this] { Sell(); });
}

void Market::Sell() {
  Stack* c = counter.get();
  Stack* t = till.get();
  if (!c || !t) return;
  Item* item = c->Pop(ItemType::None);
  // When nothing can be popped, the sale ends without paying.
  if (!item) return;
  // Read the cost before the pool takes the item back.
  int cost = item->cost;
  if (Pool* pool = Pool::active()) pool->Put(item);
  t->SetCount(t->count() + cost, -1);
  SaveTill();
}

void Market::SaveTill() {
  if (Stack* t = till.get()) Data::Set(name() + "Money", t->count());
}

}  // namespace hl
