/*
 * Loads a shop's stacks from storage and runs its tip bonus. Awake fills shelf, till and tips,
 * then hooks the tip box's reward, whose events show, restore and hide the jar from then on.
 * GetTip only does the sums: it keeps the unpaid fraction in salesForTip and returns whole coins
 * for its caller to hand out. OnDestroy takes back the hooks Awake made.
 */
#include "town/store.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/tween/tween.h"
#include "rewards/tip_box.h"
#include "shared/feedback.h"
#include "town/customer.h"

namespace hl {

void Store::Reflect(Fields<Store>& f) {
  f.Inherit<Building>()("money", &Store::money)("moneyTip", &Store::moneyTip)("path", &Store::path)(
      "customers", &Store::customers)("tipBox", &Store::tipBox)("tipBoxModel", &Store::tipBoxModel);
}

// Late: after the frame's moves, with the visibility the last frame drew.
void Store::LateUpdate() {
  for (const Ref<Customer>& r : customers)
    if (Customer* c = r.get()) c->TakeRoom();
}

void Store::Awake() {
  Building::Awake();
  if (Stack* s = input.get()) s->Load(name() + "Input");
  if (Stack* s = money.get()) s->Load(name() + "Money");
  if (Stack* s = moneyTip.get()) s->Load(name() + "Tip");

  TipBox* box = tipBox.get();
  Transform* jar = tipBoxModel.get();
  // Without a tip box the shop still sells: the jar is hidden, GetTip works with a rate of zero,
  // and listening_ stays false.
  if (!box) {
    if (jar) jar->gameObject()->SetActive(false);
    CurrentEngine().log.Warning("TipBox Reward is not attached");
    return;
  }
  if (!box->isTipping && jar) jar->gameObject()->SetActive(false);
  if (Reward* r = box->reward.get()) {
    r->onReceive.Add(this, &Store::TipBoxAppear);
    r->onFinish.Add(this, &Store::TipBoxDisappear);
    r->onResume.Add(this, &Store::TipBoxResume);
    listening_ = true;
  }
}

void Store::OnDestroy() {
  Building::OnDestroy();
  if (!listening_) return;
  TipBox* box = tipBox.get();
  if (Reward* r = box ? box->reward.get() : nullptr) {
    r->onReceive.Remove(this, &Store::TipBoxAppear);
    r->onFinish.Remove(this, &Store::TipBoxDisappear);
    r->onResume.Remove(this, &Store::TipBoxResume);
  }
  listening_ = false;
}

bool Store::isTipping() const {
  const TipBox* box = tipBox.get();
  return box && box->isTipping;
}

// At 25 percent a sale of 10 makes 2.5: 2 is returned and 0.5 kept. The next such sale brings it
// to 3.0 and returns 3.
int Store::GetTip(int cost) {
  const TipBox* box = tipBox.get();
  float perCent = box ? box->tippingPerCent : 0.0f;
  salesForTip += perCent / 100.0f * static_cast<float>(cost);
  if (salesForTip < 1) return 0;
  float whole = std::floor(salesForTip);
  salesForTip -= whole;
  return static_cast<int>(whole);
}

void Store::TipBoxAppear() {
  Transform* jar = tipBoxModel.get();
  if (!jar) return;
  jar->gameObject()->SetActive(true);
  Transform* m = model.get();
  if (m && m->gameObject()->activeInHierarchy())
    if (Feedback* e = Feedback::active()) e->Dust(jar->position(), 20);
  // A shrink still running from TipBoxDisappear would switch the jar off at its end, so it is
  // killed before the jar grows.
  tween::Kill(jar);
  jar->SetLocalScale(Vec3::Zero());
  tween::Scale(jar, 1.0f, 0.15f).SetEase(Ease::OutBack);
}

void Store::TipBoxResume(float) {
  if (Transform* jar = tipBoxModel.get()) jar->gameObject()->SetActive(true);
}

void Store::TipBoxDisappear() {
  // The fraction still owed is dropped, so the next bonus starts from zero.
  salesForTip = 0;
  Transform* jar = tipBoxModel.get();
  if (!jar) return;
  tween::Kill(jar);
  Ref<GameObject> hide = jar->gameObject();
  Own(tween::Scale(jar, 0.0f, 0.1f).SetEase(Ease::InBack)).OnComplete([hide] {
    if (GameObject* g = hide.get()) g->SetActive(false);
  });
}

}  // namespace hl
