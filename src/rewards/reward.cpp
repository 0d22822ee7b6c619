// The zone's states: Hidden and Offered (the check every 0.5 s toggles between them),
// Filling (the player inside), Received (waiting for the owner's Use) and Bonus running
// (the finish step scheduled). The check stops from the reward until the finish.
#include "rewards/reward.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/data.h"
#include "platform/engine.h"
#include "rewards/bubble.h"
#include "rewards/reward_menu.h"
#include "services/ad.h"

namespace hl {
namespace {

constexpr const char* kCheck = "CheckRewarded";
constexpr const char* kFinish = "OnFinish";
constexpr float kCheckRate = 0.5f;
constexpr float kPopTime = 0.25f;

void SetActive(Transform* t, bool on) {
  if (t) t->gameObject()->SetActive(on);
}

bool RewardedIsReady() {
  Ad* ad = Ad::active();
  return ad && ad->RewardedIsReady();
}

}  // namespace

void Reward::Reflect(Fields<Reward>& f) {
  f("id", &Reward::id)("coll", &Reward::coll)("area", &Reward::area)("item", &Reward::item)(
      "bubble", &Reward::bubble)("delay", &Reward::delay, Range::NonNegative())(
      "duration", &Reward::duration, Range::NonNegative())("firstFree", &Reward::firstFree)(
      "icon", &Reward::icon, AssetKind::Sprite)("active", &Reward::active);
}

int Reward::useCount() const { return Data::Get(id, 0, 0, std::numeric_limits<int>::max()); }
void Reward::SetUseCount(int value) { Data::Set(id, value); }
int Reward::finishTime() const {
  return Data::Get(timeKey(), 0, 0, std::numeric_limits<int>::max());
}
void Reward::SetFinishTime(int value) { Data::Set(timeKey(), value); }

bool Reward::isUsing() const { return IsInvoking(kFinish); }

bool Reward::isOffered() const {
  const Collider* c = coll.get();
  return active && c && c->enabled() && !received_ && !isUsing();
}

void Reward::Awake() {
  if (RewardMenu* menu = RewardMenu::active()) menu->Add(this);
}

void Reward::OnEnable() {
  received_ = false;
  if (Bubble* b = bubble.get()) {
    b->ClearProgress();
    b->SetFree(isFree());
    b->SetDuration(duration);
  }
  if (Transform* a = area.get()) {
    tween::Kill(a);
    a->SetLocalScale(Vec3::One());
    scaling = tween::Scale(a, 0.9f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  }
  StartChecks(CurrentEngine().random.Range(0.0f, 1.0f));
  Toggle(false, false);
}

// After every object of the level has been created, so the owners have added their hooks.
void Reward::Start() {
  // A bonus begun before this first step (given at once on arrival) already runs: the
  // stored finish time is its own, not one to resume on top of it.
  if (isUsing()) return;
  int finish = finishTime();
  if (finish > Data::time())
    Resume();
  else if (finish > 0)
    OnFinish();  // it ran out at the end of the last run, before its finish step came
}

void Reward::OnDisable() {
  if (Transform* a = area.get()) {
    scaling.Kill();
    a->SetLocalScale(Vec3::One());
  }
  CancelInvoke(kCheck);
  ResumeInterstitials();
}

void Reward::OnDestroy() {
  ResumeInterstitials();
  // Only a menu that is still there: at a level change the zone goes, the menu stays.
  if (RewardMenu* menu = RewardMenu::existing()) menu->Destroy(id);
}

void Reward::StartChecks(float firstDelay) {
  CancelInvoke(kCheck);
  InvokeRepeating(kCheck, firstDelay, kCheckRate, [this] { CheckRewarded(); });
}

void Reward::CheckRewarded() { Toggle(active && RewardedIsReady(), true); }

void Reward::Toggle(bool show, bool animate) {
  Collider* c = coll.get();
  if (!c || show == c->enabled()) return;
  Bubble* b = bubble.get();
  RewardMenu* menu = RewardMenu::active();
  if (!show) {
    if (b) b->ClearProgress();
    c->SetEnabled(false);
    scaling.Rewind();
    if (b) b->active = false;
    // The trigger going off tells the player nothing: he may still stand here.
    ResumeInterstitials();
    if (animate) {
      if (Transform* t = item.get())
        hideItem_ = Own(tween::Scale(t, 0.0f, kPopTime).SetEase(Ease::InBack)).OnComplete([t] {
          t->gameObject()->SetActive(false);
        });
      if (Transform* a = area.get())
        hideArea_ = Own(tween::Scale(a, 0.0f, kPopTime).SetEase(Ease::InBack)).OnComplete([a] {
          a->gameObject()->SetActive(false);
        });
      if (b) b->Hide([b] { b->gameObject()->SetActive(false); });
    } else {
      SetActive(area.get(), false);
      SetActive(item.get(), false);
      if (b) b->gameObject()->SetActive(false);
    }
    if (menu) menu->Hide(id);
    return;
  }
  // A hide still under way would switch the parts off again once it ends.
  hideItem_.Kill();
  hideArea_.Kill();
  c->SetEnabled(true);
  SetActive(area.get(), true);
  SetActive(item.get(), true);
  if (b) {
    if (b->gameObject()->activeSelf()) b->Reset();
    b->gameObject()->SetActive(true);
    b->active = true;
  }
  if (animate) {
    if (Transform* t = item.get()) {
      t->SetLocalScale(Vec3::Zero());
      tween::Scale(t, 1.0f, kPopTime).SetEase(Ease::OutBack);
    }
    if (Transform* a = area.get()) {
      a->SetLocalScale(Vec3::Zero());
      Tween pulse = scaling;
      Own(tween::Scale(a, 1.0f, kPopTime).SetEase(Ease::OutBack)).OnComplete([pulse] {
        pulse.Play();
      });
    }
  } else {
    scaling.Play();
  }
  if (menu && !isUsing()) menu->Show(id);
}

void Reward::PlayerEnter() {
  if (!active || !RewardedIsReady()) return;
  scaling.Rewind();
  if (Bubble* b = bubble.get()) {
    b->ClearProgress();
    Ref<Reward> self = this;
    b->SetProgress(1, delay, [self] {
      if (Reward* r = self.get()) r->Watch();
    });
  }
  PauseInterstitials();
}

void Reward::PlayerExit() {
  // Killing the fill keeps a request from coming after the player has gone.
  if (Bubble* b = bubble.get()) b->ClearProgress();
  if (Collider* c = coll.get(); c && c->enabled()) scaling.Play();
  ResumeInterstitials();
}

void Reward::Watch() {
  if (!isOffered()) return;
  if (isFree()) {
    OnReceive();
    return;
  }
  Ad* ad = Ad::active();
  if (!ad) return;
  Ref<Reward> self = this;
  ad->ShowRewarded(id, [self] {
    if (Reward* r = self.get()) r->OnReceive();
  });
}

void Reward::HideParts() {
  CancelInvoke(kCheck);
  if (Collider* c = coll.get()) c->SetEnabled(false);
  if (Bubble* b = bubble.get()) b->gameObject()->SetActive(false);
  hideArea_.Kill();
  SetActive(area.get(), false);
  scaling.Rewind();
  ResumeInterstitials();
  if (RewardMenu* menu = RewardMenu::active()) menu->Hide(id);
}

void Reward::OnReceive() {
  // An advertisement that ends after the zone's bonus began grants nothing twice.
  if (received_ || isUsing()) return;
  HideParts();
  received_ = true;
  if (Transform* t = item.get()) {
    hideItem_.Kill();
    t->gameObject()->SetActive(true);
    tween::Kill(t);
    t->SetLocalScale(Vec3::One());
  }
  onReceive();
}

void Reward::Use() {
  if (isUsing()) return;
  received_ = false;
  SetUseCount(useCount() + 1);
  if (Bubble* b = bubble.get()) b->SetFree(false);
  SetActive(item.get(), false);
  Invoke(kFinish, static_cast<float>(duration), [this] { OnFinish(); });
  SetFinishTime(Data::time() + duration);
}

void Reward::OnFinish() {
  CancelInvoke(kFinish);
  received_ = false;
  StartChecks(0);
  // Owners still read when the bonus ended (a manager pays up to it); then a later start
  // has nothing to resume and nothing to finish, unless an owner began a new bonus.
  int ended = finishTime();
  onFinish();
  if (finishTime() == ended) SetFinishTime(0);
}

void Reward::Resume() {
  HideParts();
  SetActive(item.get(), false);
  int left = finishTime() - Data::time();
  // A save from a build with shorter bonuses must not resume more than a whole one.
  float fraction = duration > 0 ? std::min(1.0f, static_cast<float>(left) / duration) : 0.0f;
  Invoke(kFinish, fraction * static_cast<float>(duration), [this] { OnFinish(); });
  onResume(fraction);
}

void Reward::PauseInterstitials() {
  Ad* ad = Ad::active();
  if (!ad) return;
  pausing_ = true;
  ad->interstitialActive = false;
}

// Interstitials stay held while any other zone still has the player in it.
void Reward::ResumeInterstitials() {
  if (!pausing_) return;
  pausing_ = false;
  Ad* ad = Ad::active();
  if (!ad) return;
  std::vector<Reward*> zones;
  CurrentScene().FindObjectsOfType(zones, true);
  for (const Reward* z : zones)
    if (z != this && z->pausing_) return;
  ad->interstitialActive = true;
}

}  // namespace hl
