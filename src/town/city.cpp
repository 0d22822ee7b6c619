#include "town/city.h"

#include <limits>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/wallet.h"
#include "platform/engine.h"
#include "player/camera_rig.h"
#include "player/player.h"
#include "rewards/save_box.h"
#include "rewards/tip_box.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "town/tutorial.h"
#include "town/unlock_level.h"

namespace hl {
namespace {

constexpr IndexType kSideLists[] = {IndexType::zone1, IndexType::zone2, IndexType::zone3};
constexpr IndexType kAllLists[] = {IndexType::marked, IndexType::zone1, IndexType::zone2,
                                   IndexType::zone3};

int Size(const std::vector<Ref<Building>>& list) { return static_cast<int>(list.size()); }

Building* At(const std::vector<Ref<Building>>& list, int i) {
  return i >= 0 && i < Size(list) ? list[static_cast<size_t>(i)].get() : nullptr;
}

}  // namespace

void City::Reflect(Fields<City>& f) {
  f.Inherit<Level>();
  f("tutorial", &City::tutorial)("player", &City::player)("portal", &City::portal)(
      "unlockLevel", &City::unlockLevel)("tipBox", &City::tipBox)("saveBox", &City::saveBox)(
      "markables", &City::markables)("zones1", &City::zones1)("zones2", &City::zones2)(
      "zones3", &City::zones3)("zone1Min", &City::zone1Min, Range::NonNegative())(
      "zone2Min", &City::zone2Min, Range::NonNegative())(
      "zone3Min", &City::zone3Min, Range::NonNegative())("startMoney", &City::startMoney,
                                                         Range::NonNegative());
}

// Indices never run past their lists, so a damaged save reads as a complete list at most.
int City::Index(IndexType kind) const {
  const char* suffix = kind == IndexType::marked  ? "marked"
                       : kind == IndexType::zone1 ? "zone1"
                       : kind == IndexType::zone2 ? "zone2"
                                                  : "zone3";
  return Data::Get(key(suffix), 0, 0, Size(List(kind)));
}

void City::SetIndex(IndexType kind, int value) {
  const char* suffix = kind == IndexType::marked  ? "marked"
                       : kind == IndexType::zone1 ? "zone1"
                       : kind == IndexType::zone2 ? "zone2"
                                                  : "zone3";
  Data::Set(key(suffix), value);
}

const std::vector<Ref<Building>>& City::List(IndexType kind) const {
  switch (kind) {
    case IndexType::zone1:
      return zones1;
    case IndexType::zone2:
      return zones2;
    case IndexType::zone3:
      return zones3;
    default:
      return markables;
  }
}

int City::marked() const { return Index(IndexType::marked); }
void City::SetMarked(int value) { SetIndex(IndexType::marked, value); }
int City::zone1() const { return Index(IndexType::zone1); }
void City::SetZone1(int value) { SetIndex(IndexType::zone1, value); }
int City::zone2() const { return Index(IndexType::zone2); }
void City::SetZone2(int value) { SetIndex(IndexType::zone2, value); }
int City::zone3() const { return Index(IndexType::zone3); }
void City::SetZone3(int value) { SetIndex(IndexType::zone3, value); }

bool City::isComplete(IndexType kind) const { return Index(kind) >= Size(List(kind)); }

void City::Awake() {
  Player* p = player.get();
  if (CameraRig* v = CameraRig::active(); v && p) v->SetTarget(p->transform());
  // The first visit's coins, given once: a level whose first purchases must come before
  // anything sells (a factory and the shop for its goods) would otherwise be stuck.
  if (startMoney > 0 && !Data::Get(key("Gift"), false)) {
    Data::Set(key("Gift"), true);
    Wallet::Add(startMoney, MoneyChange::Lump, {MoneySource::LevelGift});
  }
  // Each building learns its list from the lists, and tells the city when it is built.
  for (IndexType kind : kAllLists)
    for (const Ref<Building>& r : List(kind))
      if (Building* b = r.get()) {
        b->type = kind;
        b->onBuilt.Add(this, &City::Built);
      }
}

void City::Arrive() {
  isPortal = true;
  Player* p = player.get();
  if (Transform* arrival = portal.get(); arrival && p)
    p->transform()->SetPosition(arrival->position());
  if (CameraRig* v = CameraRig::active(); v && p) v->SetTarget(p->transform());
}

void City::Built(Building* building, float delay) { NextIndex(building->type, delay); }

void City::Start() {
  // Every building has hidden itself at creation; what was revealed before, and is still
  // unbuilt, comes back with its partial payment.
  for (IndexType kind : kAllLists) {
    const std::vector<Ref<Building>>& list = List(kind);
    for (int i = 0, n = Index(kind); i < n; ++i)
      if (Building* b = At(list, i); b && b->level() == 0) b->Show();
  }
  SetBuildings();
}

void City::SetBuildings() {
  // The marker points at the first incomplete list in the order main chain, side lists,
  // then the unlock building; open side lists are revealed alongside the main chain.
  while (marked() < Size(markables)) {
    Building* b = At(markables, marked());
    if (b && b->level() <= 0) {
      b->Show();
      Tutorial* t = tutorial.get();
      if (!t || t->isComplete()) Mark(b);
      break;
    }
    SetMarked(marked() + 1);  // built already (a cheat, a shared name): pass over it
  }
  const int thresholds[] = {zone1Min, zone2Min, zone3Min};
  bool earlierComplete = isComplete(IndexType::marked);
  for (size_t i = 0; i < 3; ++i) {
    IndexType kind = kSideLists[i];
    int at = Index(kind);
    if (marked() >= thresholds[i] && at < Size(List(kind)))
      if (Building* b = At(List(kind), at)) {
        b->Show();
        if (earlierComplete) Mark(b);
      }
    earlierComplete = earlierComplete && isComplete(kind);
  }
  if (earlierComplete)
    if (UnlockLevel* u = unlockLevel.get()) {
      u->Show();
      // Once it is bought (a restart on a finished level) there is nothing left to point at.
      if (u->level() == 0) Mark(u);
    }
  if (SaveBox* box = saveBox.get()) box->CheckAvailable(marked());
  if (TipBox* box = tipBox.get()) box->CheckAvailable(marked());
}

void City::NextIndex(IndexType kind, float delay) {
  if (int i = Index(kind); i < Size(List(kind))) SetIndex(kind, i + 1);
  HideMark();
  NewSequence().AppendInterval(delay).AppendCall([this] { SetBuildings(); });
}

void City::ForceUnlock() {
  for (IndexType kind : kAllLists) SetIndex(kind, Size(List(kind)));
  for (IndexType kind : kAllLists)
    for (const Ref<Building>& r : List(kind))
      if (Building* b = r.get(); b && b->level() == 0) b->ForceUpgrade();
  if (UnlockLevel* u = unlockLevel.get()) u->ForceUpgrade();
}

void City::Mark(Building* building) {
  Hud* h = Hud::active();
  hl::Mark* m = h ? h->build.get() : nullptr;
  PayPad* zone = building->payPad.get();
  pointed_ = building;
  if (m && zone) m->Show(zone->transform());
}

Building* City::pointed() const { return pointed_.get(); }

void City::HideMark() {
  pointed_ = nullptr;
  Hud* h = Hud::active();
  if (hl::Mark* m = h ? h->build.get() : nullptr) m->Hide();
}

void City::Destroy() {
  CurrentEngine().tweens.KillAll(true);
  CurrentScene().Destroy(gameObject());
  if (Pool* pool = Pool::active()) pool->Clear();
}

}  // namespace hl
