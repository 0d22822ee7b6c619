/*
 * Raises the player's carry pile for good and doubles it for the length of a bonus. Awake hooks
 * the station to its reward; from then on the zone decides when a bonus is received, resumed or
 * finished, and the handlers here set the pile's height and drive the energy gauge. A received
 * bonus has to be answered with Use, since that is what schedules its finish.
 */
#include "rewards/player_upgrade.h"

#include "core/data.h"
#include "player/energy.h"
#include "player/player.h"

namespace hl {

void PlayerUpgrade::Reflect(Fields<PlayerUpgrade>& f) {
  f.Inherit<Building>()("weights", &PlayerUpgrade::weights)("reward", &PlayerUpgrade::reward);
}

void PlayerUpgrade::Awake() {
  Building::Awake();
  if (hl::Reward* r = reward.get()) {
    r->onReceive.Add(this, &PlayerUpgrade::ReceiveReward);
    r->onFinish.Add(this, &PlayerUpgrade::FinishReward);
    r->onResume.Add(this, &PlayerUpgrade::ResumeReward);
    r->active = level() > 0;  // the bonus only once the station stands
    listening_ = true;
  }
}

void PlayerUpgrade::OnDestroy() {
  Building::OnDestroy();
  if (!listening_) return;
  if (hl::Reward* r = reward.get()) {
    r->onReceive.Remove(this, &PlayerUpgrade::ReceiveReward);
    r->onFinish.Remove(this, &PlayerUpgrade::FinishReward);
    r->onResume.Remove(this, &PlayerUpgrade::ResumeReward);
  }
  listening_ = false;
}

Player* PlayerUpgrade::player() const { return Player::active(); }

void PlayerUpgrade::SetHeight(int layers) {
  Player* p = player();
  if (Stack* s = p ? p->stack.get() : nullptr) s->size.y = layers;
}

void PlayerUpgrade::Upgrade(float delay) {
  Building::Upgrade(delay);
  // Stored before the show starts, so the raise stands even if the lifting is cut short. From 3
  // layers the pile goes to 4, also when a bonus had it at 6.
  Data::SetCapacity(Data::capacity() + 1);
  SetHeight(Data::capacity());
  Player* p = player();
  Transform* w = weights.get();
  if (p && w) {
    Ref<hl::Reward> zone = reward;
    p->LiftShow(w, 1, [zone] {
      if (hl::Reward* r = zone.get()) r->active = true;
    });
  } else if (hl::Reward* r = reward.get()) {
    r->active = true;
  }
}

void PlayerUpgrade::ForceUpgrade() {
  Building::ForceUpgrade();
  // The layer a paid raise gives, without the show.
  Data::SetCapacity(Data::capacity() + 1);
  SetHeight(Data::capacity());
  if (hl::Reward* r = reward.get()) r->active = true;
}

void PlayerUpgrade::ReceiveReward() {
  SetHeight(2 * Data::capacity());
  hl::Reward* r = reward.get();
  Player* p = player();
  Transform* it = r ? r->item.get() : nullptr;
  Ref<hl::Reward> zone = reward;
  // Runs once the lift is over, so the show takes nothing off the bonus time, though the pile is
  // doubled already.
  auto start = [zone] {
    hl::Reward* z = zone.get();
    if (!z) return;
    z->Use();
    Player* who = Player::active();
    if (Energy* e = who ? who->energy.get() : nullptr) e->Play(1, static_cast<float>(z->duration));
  };
  if (p && it)
    p->LiftShow(it, 0.5f, start);
  else
    start();
}

void PlayerUpgrade::ResumeReward(float share) {
  SetHeight(2 * Data::capacity());
  Player* p = player();
  hl::Reward* r = reward.get();
  // A 120 s bonus with 30 s left comes as share 0.25, handed on with the whole 120.
  if (Energy* e = p ? p->energy.get() : nullptr; e && r)
    e->Play(share, static_cast<float>(r->duration));
}

void PlayerUpgrade::FinishReward() { SetHeight(Data::capacity()); }

}  // namespace hl
