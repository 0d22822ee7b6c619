#include "rewards/reward_button.h"

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween/tween.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "services/analytics.h"
#include "shared/feedback.h"

namespace hl {
namespace {

constexpr float kPopTime = 0.25f;

}  // namespace

void RewardButton::Reflect(Fields<RewardButton>& f) {
  f("back", &RewardButton::back)("icon", &RewardButton::icon)("ad", &RewardButton::ad)(
      "duration", &RewardButton::duration)("button", &RewardButton::button);
}

Button* RewardButton::pressed() const {
  if (Button* b = button.get()) return b;
  return GetComponent<Button>();
}

void RewardButton::Awake() {
  if (Button* b = pressed()) b->onClick.Add(this, &RewardButton::Watch);
}

void RewardButton::OnDestroy() {
  tween::Kill(transform());
  if (Button* b = pressed()) b->onClick.Remove(this, &RewardButton::Watch);
}

void RewardButton::Init(Reward* zone) {
  reward = zone;
  id = zone ? zone->id : "";
  if (Image* i = icon.get(); i && zone) i->SetSprite(zone->icon);
  WriteLabel();
  active = false;
  Hide(false);
}

void RewardButton::WriteLabel() {
  Label* l = duration.get();
  Reward* zone = reward.get();
  if (!l || !zone) return;
  std::string text = zone->buttonLabel ? zone->buttonLabel() : "";
  l->text = text.empty() ? std::to_string(zone->duration / 60) + " min" : text;
}

void RewardButton::Show(bool animate) {
  // The money box's amount changes with its gifts: read it whenever the button comes.
  WriteLabel();
  gameObject()->SetActive(true);
  Transform* t = transform();
  if (!animate) {
    t->SetLocalScale(Vec3::One());
    return;
  }
  tween::Kill(t);
  t->SetLocalScale(Vec3::Zero());
  Own(tween::Scale(t, 1.0f, kPopTime).SetEase(Ease::OutBack)).OnComplete([t] {
    tween::Scale(t, 1.1f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  });
}

void RewardButton::Hide(bool animate) {
  GameObject* g = gameObject();
  if (!g->activeSelf()) return;
  if (!animate) {
    g->SetActive(false);
    return;
  }
  Transform* t = transform();
  tween::Kill(t);
  Own(tween::Scale(t, 0.0f, kPopTime).SetEase(Ease::InBack)).OnComplete([g] {
    g->SetActive(false);
  });
}

Reward* RewardButton::Offered() const {
  std::vector<Reward*> zones;
  CurrentScene().FindObjectsOfType(zones, true);
  Reward* latest = reward.get();
  Reward* other = nullptr;
  for (Reward* z : zones) {
    if (z->id != id) continue;
    // Zones of one id share the stored finish time: a second bonus would overwrite it.
    if (z->isUsing() || z->isReceived()) return nullptr;
    if (z->isOffered() && !other) other = z;
  }
  if (latest && latest->id == id && latest->isOffered()) return latest;
  return other;
}

void RewardButton::Watch() {
  // A scene has the player (petting, a hand-over, the hammer): moving him now would tear
  // him out of it, so the press waits for a later one.
  if (Player* p = Player::active(); p && p->isControlled()) return;
  Reward* zone = Offered();
  active = false;
  Hide(true);
  if (!zone) return;
  Analytics::Event("Ad", "RewardButton:" + id, 0);
  if (Feedback* e = Feedback::active()) e->Click();
  if (Player* p = Player::active()) p->transform()->SetPosition(zone->transform()->position());
  zone->Watch();
}

}  // namespace hl
