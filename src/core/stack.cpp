#include "core/stack.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/data.h"
#include "core/pool.h"
#include "platform/tween/tween.h"

namespace hl {
namespace {
constexpr const char* kPullTimer = "TryPop";
constexpr Range kStackSize = Range::Positive().ProductAtMost(std::numeric_limits<int>::max());

}  // namespace

void Stack::Awake() { ReserveGrid(); }

void Stack::ReserveGrid() {
  if (isPool) return;
  // A full grid is the most a stack holds, and every item still jumping is one of them:
  // room for it keeps pushes in play from allocating. Huge grids only reserve a first
  // share.
  size_t room = static_cast<size_t>(std::clamp(maxCount(), 0, 256));
  items.reserve(room);
  arriving_.reserve(room);
  transform()->ReserveChildren(room);
}

void Stack::Reflect(Fields<Stack>& f) {
  // maxCount() multiplies the grid's axes into an int, so their product must fit one.
  f("model", &Stack::model)("size", &Stack::size, kStackSize)("type", &Stack::type)(
      "isPool", &Stack::isPool)("pushTime", &Stack::pushTime, Range::Positive())(
      "popTime", &Stack::popTime, Range::Positive())("mode", &Stack::mode)("shift", &Stack::shift);
}

// Splits the index into column, row and layer. With 2 columns and 3 rows, slot 7 gives a = 3, c =
// 1, l = 1 and r = 0, hence (0.5, 1.5, 1) plus one shift. Columns and rows are centred on the
// origin.
Vec3 Stack::Position(int i) const {
  // Sizes below 1 count as 1, which keeps the divisions below from dividing by zero.
  int X = std::max(1, size.x), Z = std::max(1, size.z);
  int a = i / X;
  int c = i - X * a;
  int l = a / Z;
  int r = a - Z * l;
  float fl = static_cast<float>(l);
  return {static_cast<float>(c) - static_cast<float>(X - 1) / 2.0f + shift.x * fl,
          fl + 0.5f + shift.y * fl,
          static_cast<float>(Z - 1) / 2.0f - static_cast<float>(r) + shift.z * fl};
}

bool Stack::ForgetArrival(const Item* item) {
  auto it = std::find_if(arriving_.begin(), arriving_.end(),
                         [item](const Ref<Item>& r) { return r.get() == item; });
  if (it == arriving_.end()) return false;
  arriving_.erase(it);
  return true;
}

// Never more than the grid holds: a damaged count must not build millions of items.
int Stack::dataCount() const { return Data::Get(id, 0, 0, std::max(0, maxCount())); }

void Stack::Save() { Data::Set(id, count() + unbuilt_); }

void Stack::Load(std::string_view storageId) {
  id = std::string(storageId);
  onPop.Add(this, &Stack::Save);
  onPush.Add(this, &Stack::Save);
  Pool* pool = Pool::active();
  for (int i = 0, n = dataCount(); i < n; ++i) {
    Item* item = pool ? pool->Get(type, transform()) : nullptr;
    if (!item) {
      unbuilt_ = n - i;
      break;
    }
    Transform* t = item->transform();
    t->SetLocalPosition(Position(i));
    t->SetLocalScale(Vec3::One());
    t->SetLocalRotation(Quat::Identity());
    items.emplace_back(item);
  }
}

void Stack::AddSource(Stack* source) {
  // Tested before the source is added, so only the first one starts the timer; later sources share
  // it.
  if (sources.empty()) InvokeRepeating(kPullTimer, popTime, popTime, [this] { TryPop(); });
  for (const Ref<Stack>& s : sources)
    if (s.get() == source) return;
  sources.emplace_back(source);
}

void Stack::RemoveSource(Stack* source) {
  auto it = std::find_if(sources.begin(), sources.end(),
                         [source](const Ref<Stack>& s) { return s.get() == source; });
  if (it != sources.end()) sources.erase(it);
  if (sources.empty()) CancelInvoke(kPullTimer);
}

void Stack::ClearSources() {
  sources.clear();
  CancelInvoke(kPullTimer);
}

void Stack::TryPop() {
  if (isFull()) return;
  // A source destroyed with its owner counts as giving nothing.
  for (size_t i = 0; i < sources.size(); ++i) {
    Stack* s = sources[i].get();
    if (!s) continue;
    s->nextTaker_ = this;
    if (Item* item = s->Pop(type)) {
      nextGiver_ = s;
      Push(item);
      return;
    }
  }
}

Item* Stack::Pop(ItemType kind) {
  // Only the pull that called this Pop is its taker; a pop a handler starts has none.
  Stack* by = std::exchange(nextTaker_, nullptr);
  if (count() <= 0) return nullptr;
  Item* popped = nullptr;
  int cutShort = 0;
  if (isPool) {
    Pool* pool = Pool::active();
    if (!pool) return nullptr;
    popped = pool->Get(kind, transform());
    if (!popped) return nullptr;
    --poolCount;
    popped->transform()->SetLocalPosition(Position(0));
  } else {
    int found = static_cast<int>(items.size()) - 1;
    if (kind != ItemType::None) {
      while (found >= 0 && (!items[static_cast<size_t>(found)] ||
                            items[static_cast<size_t>(found)]->type != kind))
        --found;
      if (found < 0) return nullptr;
    }
    for (size_t j = static_cast<size_t>(found) + 1; j < items.size(); ++j) {
      Item* above = items[j].get();
      if (!above) continue;
      tween::Kill(above->transform());
      if (ForgetArrival(above)) ++cutShort;
      tween::LocalMove(above->transform(), Position(static_cast<int>(j) - 1), pushTime)
          .SetEase(Ease::OutSine);
    }
    popped = items[static_cast<size_t>(found)].get();
    items.erase(items.begin() + found);
    ForgetArrival(popped);
  }
  Stack* outer = std::exchange(taker_, by);
  onPop.Invoke();
  taker_ = outer;
  if (count() <= 0) onEmpty.Invoke();
  // An item cut short in its jump has still arrived: report it, so owners that count
  // arrivals (and the stored count) see it. Only now, with the departed item gone from
  // the list, so a handler sees the true count and may pop again. Its onFull is moot:
  // this pop un-fills us.
  for (int i = 0; i < cutShort; ++i) onPush.Invoke();
  return popped;
}

void Stack::Push(Item* item) {
  Stack* from = std::exchange(nextGiver_, nullptr);
  if (items.empty()) firstPush.Invoke();
  int slot = isPool ? 0 : static_cast<int>(items.size());
  if (isPool)
    ++poolCount;
  else
    items.emplace_back(item);
  int countAtPush = count();
  Transform* t = item->transform();
  t->SetParent(transform(), true);
  tween::Kill(t);
  t->SetLocalScale(Vec3::One());
  ForgetArrival(item);  // a jump started again keeps one entry
  arriving_.emplace_back(item);
  tween::PunchScale(t, {0.25f, 0.25f, 0.25f}, pushTime, 10, 1);
  tween::LocalRotate(t, Vec3::Zero(), pushTime).SetEase(Ease::OutSine);
  Ref<Item> ref = item;
  Ref<Stack> fromRef = from;
  Own(tween::LocalJump(t, Position(slot), 1, 1, pushTime))
      .SetEase(Ease::OutSine)
      .OnComplete([this, ref, fromRef, countAtPush] {
        if (Item* arrived = ref.get()) Arrived(arrived, countAtPush, fromRef.get());
      });
}

void Stack::Arrived(Item* item, int countAtPush, Stack* from) {
  ForgetArrival(item);
  Stack* outer = std::exchange(giver_, from);
  onPush.Invoke();
  giver_ = outer;
  if (isPool)
    if (Pool* pool = Pool::active()) pool->Put(item);
  if (count() >= maxCount() && countAtPush == maxCount()) onFull.Invoke();
}

void Stack::SetCount(int newCount, int max) {
  poolCount = newCount;
  if (max >= newCount) {
    int perLayer = size.x * size.z;
    if (perLayer > 0) size.y = max / perLayer;
    ReserveGrid();  // a grid grown here (a customer's bigger wish) must not grow in play
  }
}

int Stack::GetCost() const {
  int sum = 0;
  for (const Ref<Item>& r : items)
    if (const Item* i = r.get()) sum += i->cost;
  return sum;
}

void Stack::UpdatePositions() {
  for (size_t i = 0; i < items.size(); ++i)
    if (Item* it = items[i].get()) it->transform()->SetLocalPosition(Position(static_cast<int>(i)));
}

}  // namespace hl
