#include "town/tutorial.h"

#include <limits>

#include "core/data.h"
#include "platform/tween/tween.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "town/city.h"
#include "town/customer.h"
#include "town/store.h"

namespace hl {
namespace {

constexpr const char* kShowTimer = "ShowStep";
// The pile goes once the player has taken it; the first customer's small wish is set
// early enough that the first eggs on the shelf make a quick first sale.
constexpr int kPileStep = 1;
constexpr int kFirstSaleStep = 2;
constexpr float kPop = 0.5f;  // growing in and shrinking away

}  // namespace

void Tutorial::Reflect(Fields<Tutorial>& f) {
  f("arrow", &Tutorial::arrow)("coll", &Tutorial::coll)("moneyStack", &Tutorial::moneyStack)(
      "firstStore", &Tutorial::firstStore)("positions", &Tutorial::positions)("delays",
                                                                              &Tutorial::delays);
}

int Tutorial::index() { return Data::Get("Tutorial", 0, 0, std::numeric_limits<int>::max()); }
void Tutorial::SetIndex(int value) { Data::Set("Tutorial", value); }
bool Tutorial::isComplete() const { return index() >= static_cast<int>(positions.size()); }

void Tutorial::SetMarker(bool on) {
  Hud* h = Hud::active();
  Mark* m = h ? h->tutorial.get() : nullptr;
  if (!m) return;
  if (on)
    m->Show(transform());
  else
    m->Hide();
}

void Tutorial::Start() {
  if (Transform* pile = moneyStack.get()) pile->gameObject()->SetActive(index() == 0);
  if (isComplete()) {
    Finish();
    return;
  }
  if (Transform* a = arrow.get()) {
    // Blendable, so the bob rides on whatever else moves the arrow; in the tutorial's own
    // frame (which is not turned), since a world move under its zero scale has no answer.
    tween::LocalMoveBy(a, {0, -0.5f, 0}, 0.5f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
    tween::RotateBy(a, {0, 360, 0}, 3, RotateSpace::World)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
  }
  ShowStep();
}

void Tutorial::ShowStep() {
  const int i = index();
  if (i < 0 || i >= static_cast<int>(positions.size())) return;
  Transform* t = transform();
  if (Transform* spot = positions[static_cast<size_t>(i)].get()) t->SetPosition(spot->position());
  SetMarker(true);
  if (Collider* c = coll.get()) c->SetEnabled(true);
  tween::Kill(t);
  t->SetLocalScale(Vec3::Zero());
  tween::Scale(t, 1.0f, kPop).SetEase(Ease::OutBack);
}

void Tutorial::PlayerEnter() {
  Collider* c = coll.get();
  // Only a shown spot counts: the trigger is off while the arrow shrinks and waits.
  if (isComplete() || (c && !c->enabled())) return;
  const int i = index();
  if (i == kPileStep)
    if (Transform* pile = moneyStack.get()) pile->gameObject()->SetActive(false);
  if (i == kFirstSaleStep)
    if (Store* shop = firstStore.get(); shop && !shop->customers.empty())
      if (Customer* first = shop->customers.front().get()) first->SetWish(1);
  SetIndex(i + 1);
  SetMarker(false);
  if (c) c->SetEnabled(false);
  Transform* t = transform();
  tween::Kill(t);
  Own(tween::Scale(t, 0.0f, kPop)).SetEase(Ease::InBack).OnComplete([this] { Shrunk(); });
}

void Tutorial::Shrunk() {
  if (isComplete()) {
    City* city = GetComponentInParent<City>(true);
    if (!city) city = dynamic_cast<City*>(Level::active());
    if (city) city->SetBuildings();
    Finish();
    return;
  }
  const size_t i = static_cast<size_t>(index());
  float delay = i < delays.size() ? delays[i] : 0.0f;
  Invoke(kShowTimer, delay, [this] { ShowStep(); });
}

void Tutorial::Finish() {
  if (Transform* a = arrow.get()) tween::Kill(a);
  gameObject()->SetActive(false);
}

void Tutorial::ForceComplete() {
  SetIndex(static_cast<int>(positions.size()));
  SetMarker(false);
  CancelInvoke(kShowTimer);
  tween::Kill(transform());
  Finish();
}

}  // namespace hl
