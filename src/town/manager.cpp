#include "town/manager.h"

#include <algorithm>
#include <string>

#include "core/data.h"
#include "core/stack.h"
#include "player/energy.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "shared/feedback.h"
#include "shared/hand_ik.h"

namespace hl {

void Manager::Reflect(Fields<Manager>& f) {
  f("money", &Manager::money)("output", &Manager::output)("reward", &Manager::reward)(
      "energy", &Manager::energy)("animator", &Manager::animator)("ik", &Manager::ik)(
      "factor", &Manager::factor, Range::NonNegative())("skin", &Manager::skin)(
      "hat", &Manager::hat)("color", &Manager::color)("hatColor", &Manager::hatColor);
}

int Manager::start() const { return Data::Get(name() + "Start", 0); }
void Manager::SetStart(int value) { Data::Set(name() + "Start", value); }

void Manager::Awake() {
  if (Renderer* r = skin.get()) r->SetColor(color);
  if (Renderer* r = hat.get()) r->SetColor(hatColor);
  if (Stack* pile = output.get()) pile->Load(name() + "Money");
  Reward* zone = reward.get();
  if (!zone) return;
  zone->onReceive.Add(this, &Manager::ReceiveReward);
  zone->onFinish.Add(this, &Manager::FinishReward);
  zone->onResume.Add(this, &Manager::ResumeReward);
  // The boost ran out while this level was not loaded (play time runs only while the game
  // does). At the very second of its end the zone does not resume either, so that second
  // is caught up here too, or the earnings would wait for the next boost and be lost.
  int finish = zone->finishTime();
  if (start() > 0 && finish <= Data::time()) {
    Pay(start(), finish);
    SetStart(0);
    zone->active = true;
  }
}

void Manager::OnDestroy() {
  tween::Kill(transform(), true);
  if (Animator* a = animator.get()) tween::Kill(a->transform(), true);
  if (Stack* pile = output.get()) tween::Kill(pile->transform(), true);
  // Cut short (the level goes): the player is not left without his controls.
  GiveBack();
}

void Manager::Pay(int from, int to) {
  const Reward* zone = reward.get();
  Stack* coins = money.get();
  Stack* pile = output.get();
  // Nothing earns before a boost started; and only seconds inside the boost count, so a
  // stale start or a clock that jumped cannot pay more than one boost is worth.
  if (!zone || !coins || !pile || from <= 0) return;
  int finish = zone->finishTime();
  from = std::max(from, finish - zone->duration);
  to = std::min(to, finish);
  if (to <= from || factor <= 0) return;
  long long owed = static_cast<long long>(to - from) * factor + coins->count();
  // Coins still waiting for room on a full pile stay owed.
  coins->SetCount(static_cast<int>(std::min<long long>(owed, 1 << 30)), -1);
  if (!paying_) {
    paying_ = true;
    coins->onEmpty.Add(this, &Manager::Paid);
  }
  pile->AddSource(coins);
}

void Manager::Paid() {
  paying_ = false;
  Stack* coins = money.get();
  if (!coins) return;
  coins->onEmpty.Remove(this, &Manager::Paid);
  if (Stack* pile = output.get()) pile->RemoveSource(coins);
}

void Manager::ReceiveReward() {
  Reward* zone = reward.get();
  if (!zone) return;
  Transform* item = zone->item.get();
  if (item) {
    itemParent_ = item->parent();
    itemPosition_ = item->position();
    itemRotation_ = item->localRotation();
  }
  Player* player = Player::active();
  if (player) {
    player->TakeControl();
    holding_ = true;
  }
  HandIK* playerHands = player ? player->ik.get() : nullptr;
  Stack* back = player ? player->stack.get() : nullptr;
  Transform* body = animator ? animator->transform() : nullptr;

  Sequence s = NewSequence();
  s.AppendCall([playerHands = Ref<HandIK>(playerHands)] {
    if (HandIK* h = playerHands.get()) h->Lift(0.5f, 0.25f, true, 1);
  });
  // Without an item (or a player) the steps keep their time: the boost starts on cue.
  Vec3 backPoint = back ? back->transform()->position() : transform()->position();
  s.Append(tween::Jump(item, backPoint, 1, 1, 0.25f));
  s.Append(
      tween::LookAt(body, transform()->position() + Vec3::Back(), 0.25f).SetEase(Ease::InOutSine));
  s.AppendCall([this, item = Ref<Transform>(item)] {
    HandIK* h = ik.get();
    if (h) h->Lift(0.5f, 0.5f, true, 1);
    Transform* it = item.get();
    Transform* hand = h ? h->right.get() : nullptr;
    if (it && hand) it->SetParent(hand, true);
  });
  s.Append(tween::LocalJump(item, {0, 0, -0.5f}, 5, 1, 1).SetEase(Ease::Linear));
  s.Join(tween::RotateBy(item, {360, 0, 0}, 1).SetEase(Ease::Linear));
  s.AppendInterval(0.25f);
  s.AppendCall([this, item = Ref<Transform>(item)] {
    if (Transform* it = item.get()) tween::RotateBy(it, {-60, 0, 0}, 1.5f).SetEase(Ease::Linear);
    if (Energy* e = energy.get())
      e->Max(1.5f, [this] { Charged(); });
    else
      Own(tween::After(1.5f, [this] { Charged(); }));
  });
}

void Manager::Charged() {
  Reward* zone = reward.get();
  if (!zone) return;
  Transform* item = zone->item.get();
  if (item)
    if (Feedback* fx = Feedback::active()) fx->Puff(item->position(), 2);
  if (Energy* e = energy.get()) e->Play(1, static_cast<float>(zone->duration));
  zone->Use();
  if (item) {
    tween::Kill(item);
    item->SetParent(itemParent_.get(), true);
    item->SetPosition(itemPosition_);
    item->SetLocalRotation(itemRotation_);
  }
  SetStart(Data::time());
  GiveBack();
}

void Manager::GiveBack() {
  if (!holding_) return;
  holding_ = false;
  if (Player* p = Player::active()) p->GiveControl();
}

void Manager::FinishReward() {
  if (const Reward* zone = reward.get()) Pay(start(), zone->finishTime());
  SetStart(0);
}

void Manager::ResumeReward(float fraction) {
  const Reward* zone = reward.get();
  // A boost this manager never started (a zone of the same id elsewhere) earns nothing here.
  if (!zone || start() <= 0) return;
  int now = Data::time();
  Pay(start(), now);
  // Paid up to now; a start ahead of the clock (the clock stepped back) stays where it is,
  // so it never turns into seconds of a boost it did not see.
  SetStart(std::max(start(), now));
  if (Energy* e = energy.get()) e->Play(fraction, static_cast<float>(zone->duration));
}

}  // namespace hl
