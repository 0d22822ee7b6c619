/*
 * Runs a table that turns input items into output items, one per step, and grows with its level.
 * ApplyLevel carries the current level into the models, both stacks and the step length, at Awake
 * and after each upgrade; UpdateOffer then decides whether the hammer reward is active. A granted
 * reward plays a timed scene with the player's controls taken, and its completion upgrades the
 * table. The yarn and cheese steps take both items at their start, animate them in one sequence,
 * then recycle the used item and push the made one.
 */
#include "farm/table_factory.h"

#include <algorithm>

#include "core/pool.h"
#include "core/stack.h"
#include "platform/anim/animator.h"
#include "player/camera_rig.h"
#include "player/player.h"
#include "shared/feedback.h"
#include "shared/hand_ik.h"

namespace hl {
namespace {

// The player's run parameter while he walks over to hammer and while he steps to the vat.
constexpr float kHammerWalk = 5;
constexpr float kVatWalk = 2;

// An index outside the list gives null, so a table may have fewer models or trays than levels;
// callers check the result.
Transform* At(const std::vector<Ref<Transform>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

// Takes a null player because the scene callbacks pass on a Ref that may have emptied by the time
// they run.
void SetRun(Player* p, float value) {
  if (Animator* a = p ? p->animator.get() : nullptr) a->SetFloat(Animator::kRun, value);
}

// A pause never runs backwards, however short the step.
float Span(float seconds) { return std::max(0.0f, seconds); }

}  // namespace

void TableFactory::Reflect(Fields<TableFactory>& f) {
  f.Inherit<Factory>();
  f("reward", &TableFactory::reward)("hammer", &TableFactory::hammer)(
      "point", &TableFactory::point)("baseDuration", &TableFactory::baseDuration,
                                     Range::Positive())(
      "factor", &TableFactory::factor, Range::NonNegative())("meshes", &TableFactory::meshes)(
      "inputMeshes", &TableFactory::inputMeshes)("outputMeshes", &TableFactory::outputMeshes)(
      "baseSize", &TableFactory::baseSize);
}

// The speed grows by equal shares, not the time: with the default base of 4 and factor of 0.25,
// levels 1, 2 and 3 take 4, 3.2 and about 2.67 seconds.
float TableFactory::DurationAt(int level) const {
  int l = std::clamp(level, 1, kLevels);
  return baseDuration / (1 + factor * static_cast<float>(l - 1));
}

bool TableFactory::canHammer() const {
  int l = level();
  return l > 0 && l < maxLevel();
}

void TableFactory::Awake() {
  // The grid first: the stacks load their stored counts into the level's capacity.
  ApplyLevel();
  Factory::Awake();
  if (Stack* in = input.get()) in->firstPush.Add(this, &TableFactory::InputStarted);
  if (Reward* r = reward.get()) {
    r->onReceive.Add(this, &TableFactory::ReceiveReward);
    r->onFinish.Add(this, &TableFactory::FinishReward);
  }
  if (Transform* h = hammer.get()) hammerLocal_ = h->localPosition();
  UpdateOffer();
}

void TableFactory::OnDestroy() {
  Factory::OnDestroy();
  // The zone may be another object of the level, destroyed with it in any order.
  if (Reward* r = reward.get()) {
    r->onReceive.Remove(this, &TableFactory::ReceiveReward);
    r->onFinish.Remove(this, &TableFactory::FinishReward);
  }
}

void TableFactory::ApplyLevel() {
  int l = level();
  if (l <= 0 || l > kLevels) return;
  size_t row = static_cast<size_t>(l - 1);
  // Only the width follows the level: 1.1, 1.2 and 1.3 at levels 1, 2 and 3.
  if (Transform* b = baseSize.get()) b->SetLocalScale({1 + 0.1f * static_cast<float>(l), 1, 2});
  // Levels may share a model (a big table's last two), so compare models, not places.
  Transform* shown = At(meshes, l - 1);
  // With no model listed for this level, shown is null and every listed model is switched off.
  for (const Ref<Transform>& m : meshes)
    if (m) m->gameObject()->SetActive(m.get() == shown);
  // Sets the grid and moves the stack to its tray before UpdatePositions, so the items are laid
  // out by the new values. The capacity goes from 4 to 6 to 8 over the three levels. Without a
  // tray the stack keeps its place and still gets the larger grid.
  auto place = [&](Stack* s, const std::vector<Ref<Transform>>& trays) {
    if (!s) return;
    s->size = sizes[row];
    if (Transform* tray = At(trays, l - 1)) {
      s->transform()->SetPosition(tray->position());
      s->model = tray;
    }
    s->UpdatePositions();
  };
  place(input.get(), inputMeshes);
  place(output.get(), outputMeshes);
  duration = DurationAt(l);
  RestartInvokes(1);
}

bool TableFactory::canMake() const {
  const Stack* in = input.get();
  const Stack* out = output.get();
  return level() > 0 && in && out && !out->isFull() && !in->isEmpty();
}

// The base call comes first because both calls after it read level(): ApplyLevel to pick the row,
// UpdateOffer to withdraw the hammer at the top level.
void TableFactory::Upgrade(float delay) {
  Factory::Upgrade(delay);
  ApplyLevel();
  UpdateOffer();
}

void TableFactory::ForceUpgrade() {
  Factory::ForceUpgrade();
  ApplyLevel();
  UpdateOffer();
}

void TableFactory::Restart() {
  Factory::Restart();
  UpdateOffer();
}

void TableFactory::UpdateOffer() {
  if (Reward* r = reward.get()) r->active = canHammer();
}

Item* TableFactory::NewOutput(Transform* parent) {
  Pool* pool = Pool::active();
  Stack* out = output.get();
  return pool && out ? pool->Get(out->type, parent) : nullptr;
}

// Steps shrink their input item to nothing, so the scale is restored before the pool can hand the
// same item out again.
void TableFactory::Recycle(Item* item) {
  if (!item) return;
  item->transform()->SetLocalScale(Vec3::One());
  if (Pool* pool = Pool::active()) pool->Put(item);
}

void TableFactory::Finish(Item* made) {
  if (!made) return;
  Stack* out = output.get();
  if (!out || out->isFull()) {
    Recycle(made);
    return;
  }
  out->Push(made);
}

void TableFactory::ReceiveReward() {
  // A zone that is not to be offered can still be granted (from the reward menu, or by
  // a zone that missed the table's change); hammering then must not build or overshoot.
  Player* p = Player::active();
  Transform* h = hammer.get();
  // These checks stand before TakeControl: a refused grant starts no sequence, so nothing would
  // give the controls back. hammering_ keeps a second grant from starting another scene over the
  // running one.
  if (!canHammer() || hammering_ || !p) return;
  hammering_ = true;
  HandIK* ik = p->ik.get();
  Transform* hand = ik ? ik->right.get() : nullptr;
  Transform* body = p->transform();
  Transform* look = p->model.get();
  Vec3 spot = point ? point->position() : body->position();
  Vec3 here = transform()->position();
  if (h) {
    // Read before the hammer changes parent, since the position is relative to the old one; the
    // callback after the last blow puts it back there.
    hammerLocal_ = h->localPosition();
    h->gameObject()->SetActive(true);
    h->SetLocalScale(Vec3::One());
    if (hand) {
      h->SetParent(hand, false);
      h->SetLocalPosition(Vec3::Zero());
      h->SetLocalEulerAngles({90, -90, -90});
    }
  }
  p->TakeControl();

  // The callbacks run seconds later, when the player or the hammer may be gone, so they hold Refs
  // and test them instead of keeping raw pointers.
  Ref<Player> who = p;
  Ref<Transform> held = h, grip = hand;
  Sequence s = NewSequence();
  // Turn to the spot while the hammer swings up into the hand.
  s.Append(tween::LookAt(look, spot, 0.25f));
  if (h && hand) s.Join(tween::LocalJump(h, {0.5f, -0.75f, 0.25f}, 1, 1, 0.25f));
  s.AppendCall([who] { SetRun(who.get(), kHammerWalk); });
  s.Append(tween::Move(body, spot, 0.75f));
  s.AppendCall([who] { SetRun(who.get(), 0); });
  s.Append(tween::LookAt(look, here, 0.25f));
  // The sum of the three steps above, 0.25 + 0.75 + 0.25. The blows are inserted at absolute times
  // counted from it, 1.75, 2.75 and 3.75 seconds, so a change to any of those steps must be made
  // here too.
  const float swing = 1.25f;  // the time the hammering starts
  // The jump above left the hammer off the hand's origin; this brings it back there and raises it,
  // so each pass below swings it through 90 degrees.
  s.AppendCall([who, held, grip] {
    if (Transform* x = held.get(); x && grip.get()) {
      x->SetLocalEulerAngles({-90, -90, -90});
      x->SetLocalPosition(Vec3::Zero());
    }
    if (Player* q = who.get())
      if (HandIK* k = q->ik.get()) k->Hit(5);
  });
  // Five passes, there and back: the blows land at the end of the first, third and fifth.
  if (h && hand)
    s.Append(tween::LocalRotate(h, {0, -90, -90}, 0.5f)
                 .SetEase(Ease::InOutSine)
                 .SetLoops(5, LoopType::Yoyo));
  else
    s.AppendInterval(2.5f);
  for (float blow : {0.5f, 1.5f, 2.5f})
    s.InsertCall(swing + blow, [this] {
      if (Feedback* e = Feedback::active()) e->Puff(transform()->position() + Vec3{0, 2, 0}, 2);
    });
  // Shrinks the hammer to nothing instead of switching it off; the next scene sets its scale back
  // to one.
  s.AppendCall([this, held] {
    Transform* back = held.get();
    if (!back) return;
    Reward* r = reward.get();
    back->SetParent(r ? r->transform() : transform(), false);
    back->SetLocalPosition(hammerLocal_);
    back->SetLocalRotation(Quat::Identity());
    back->SetLocalScale(Vec3::Zero());
  });
  // The controls stay taken through this pause, so the upgrade comes at 3.75 + 3 = 6.75 seconds.
  s.AppendInterval(3);
  s.OnComplete([this] { UseReward(); });
  // A kill follows the completion too: the controls come back once, also when the scene
  // is cut short with the level.
  Ref<TableFactory> self = this;
  s.OnKill([self, who] {
    if (TableFactory* t = self.get()) t->hammering_ = false;
    if (Player* q = who.get()) q->GiveControl();
  });
}

void TableFactory::UseReward() {
  // The zone counts the use and waits its duration before it offers the hammer again.
  if (Reward* r = reward.get()) r->Use();
  if (Feedback* e = Feedback::active()) e->Puff(transform()->position(), 6);
  Upgrade(1);  // which also withdraws the offer from a table now at its top
}

void TableFactory::FinishReward() { UpdateOffer(); }

// Yarn.

void YarnFactory::Reflect(Fields<YarnFactory>& f) {
  f.Inherit<TableFactory>();
  f("wheel", &YarnFactory::wheel)("woolPos", &YarnFactory::woolPos)("yarnPos",
                                                                    &YarnFactory::yarnPos);
}

// The jump and the spin together last the step less pOut; Finish then pushes the item and leaves
// pOut of the step for it to settle. With a step of 4 seconds and push times of 0.25, the spin
// takes 3.5 seconds. Both stacks are used unchecked, so canMake must hold when this is called.
Sequence YarnFactory::StartStep() {
  Stack* in = input.get();
  Stack* out = output.get();
  float d = duration;
  float pIn = in->pushTime, pOut = out->pushTime;
  Item* used = in->Pop(ItemType::None);
  Item* made = NewOutput(transform());
  Transform* usedT = used ? used->transform() : nullptr;
  Transform* madeT = made ? made->transform() : nullptr;
  Vec3 here = transform()->position();
  // Starts at full height but no width, so the yarn only thickens as the wool shrinks.
  if (madeT) {
    madeT->SetPosition(yarnPos ? yarnPos->position() : here);
    madeT->SetLocalScale({0, 1, 0});
  }
  Ref<Item> usedRef = used, madeRef = made;
  Sequence s = NewSequence();
  s.Append(
      tween::Jump(usedT, woolPos ? woolPos->position() : here, 1, 1, pIn).SetEase(Ease::OutSine));
  float spin = Span(d - pOut - pIn);
  s.Append(tween::Scale(usedT, Vec3::Zero(), spin).SetEase(Ease::Linear))
      .Join(tween::Scale(madeT, Vec3::One(), spin).SetEase(Ease::Linear));
  s.AppendCall([this, usedRef, madeRef] {
    Recycle(usedRef.get());
    Finish(madeRef.get());
  });
  return s;
}

void YarnFactory::Animate() {
  Transform* w = wheel.get();
  if (!w) return;
  // Ends a spin still running, so that two never turn the wheel at once. The new one is three
  // whole turns and leaves the wheel at the angle it started from.
  tween::Kill(w, true);
  tween::RotateBy(w, {0, 0, -1080}, duration).SetEase(Ease::Linear);
}

// Cheese.

void CheeseFactory::Reflect(Fields<CheeseFactory>& f) {
  f.Inherit<TableFactory>();
  f("milk", &CheeseFactory::milk)("madeByPlayer", &CheeseFactory::madeByPlayer);
}

// Puts the milk in the same low, small pose that every step returns it to, so the first step
// starts like the later ones.
void CheeseFactory::Awake() {
  TableFactory::Awake();
  if (Transform* m = milk.get()) {
    m->SetLocalScale(Vec3::One() * kMilkRestScale);
    m->SetLocalPosition(kMilkRest);
  }
}

// Splits the step into thirds: the input jumps in and melts, the vat spins, then it pours and tips
// back. The push times are taken out of the first and last thirds, so the whole still lasts d
// while each push time fits in a third. As in the yarn step, canMake must hold.
Sequence CheeseFactory::StartStep() {
  Stack* in = input.get();
  Stack* out = output.get();
  float d = duration, t = d / 3;
  float pIn = in->pushTime, pOut = out->pushTime;
  Transform* vat = center.get();
  Transform* m = milk.get();
  Transform* from = enter ? enter.get() : transform();
  Item* made = NewOutput(exit ? exit.get() : transform());
  Transform* madeT = made ? made->transform() : nullptr;
  if (madeT) {
    madeT->SetLocalPosition(Vec3::Zero());
    madeT->SetLocalRotation(Quat::Identity());
    madeT->SetLocalScale(Vec3::Zero());
  }
  if (vat) vat->SetLocalRotation(Quat::Identity());

  Item* used = in->Pop(ItemType::None);
  Transform* usedT = used ? used->transform() : nullptr;
  // Under the entry point, the jump to local zero below lands exactly on it.
  if (usedT) usedT->SetParent(from, true);
  if (madeByPlayer)
    if (Player* p = Player::active()) ActOut(p, d, pIn, pOut);

  Ref<Item> usedRef = used, madeRef = made;
  Sequence s = NewSequence();
  s.Append(tween::LocalJump(usedT, Vec3::Zero(), 1, 1, pIn).SetEase(Ease::Linear))
      .Join(tween::LocalRotate(usedT, Vec3::Zero(), pIn).SetEase(Ease::Linear));
  // Clamped at zero when the push time is longer than a third; the step then runs over its length
  // instead of getting a negative tween.
  float melt = Span(t - pIn);
  s.Append(tween::LocalMoveY(usedT, 0.5f, melt).SetEase(Ease::Linear))
      .Join(tween::LocalRotate(usedT, {0, 0, -90}, melt).SetEase(Ease::Linear))
      .Join(tween::Scale(usedT, Vec3::Zero(), melt).SetEase(Ease::Linear))
      .Join(tween::LocalMoveY(m, 2, melt).SetEase(Ease::Linear))
      .Join(tween::Scale(m, Vec3::One(), melt).SetEase(Ease::OutSine));
  s.AppendCall([usedRef] { Recycle(usedRef.get()); });
  s.Append(tween::RotateBy(vat, {0, 1080, 0}, t, RotateSpace::World).SetEase(Ease::InOutSine));
  float pour = Span(t - pOut);
  // 1080 degrees is three whole turns, so the vat keeps the heading the spin left it with and only
  // the -45 tips it.
  s.Append(tween::LocalRotate(vat, {0, 1080, -45}, pour).SetEase(Ease::Linear))
      .Join(tween::Scale(madeT, Vec3::One(), pour).SetEase(Ease::Linear))
      .Join(tween::LocalMoveY(m, kMilkRest.y, pour).SetEase(Ease::Linear))
      .Join(tween::Scale(m, Vec3::One() * kMilkRestScale, pour).SetEase(Ease::InSine));
  // Pushed before the vat tips back, so the item has the last pOut seconds of the step to reach
  // its place.
  s.AppendCall([this, madeRef] { Finish(madeRef.get()); });
  s.Append(tween::LocalRotate(vat, {0, 1080, 0}, pOut).SetEase(Ease::Linear));
  return s;
}

// Runs as a sequence of its own beside the step's, matched to it only by the same lengths: beside
// the vat while the input melts and the vat spins, at the vat for the pour, then back.
void CheeseFactory::ActOut(Player* p, float d, float in, float out) {
  float t = d / 3;
  Transform* body = p->transform();
  Transform* look = p->model.get();
  Vec3 here = transform()->position();
  Vec3 beside = here + Vec3{-2, 0, 0.5f};
  Vec3 atVat = here + Vec3{-1.75f, 0, 0};
  Ref<Player> who = p;
  p->TakeControl();
  if (CameraRig* rig = CameraRig::active()) rig->MilkMode(0.5f);
  SetRun(p, kVatWalk);

  auto lift = [who](float seconds, float width) {
    Player* q = who.get();
    if (HandIK* k = q ? q->ik.get() : nullptr) k->Lift(0, seconds, true, width);
  };
  Sequence s = NewSequence();
  s.Append(tween::Move(body, beside, in).SetEase(Ease::Linear))
      .Join(tween::Rotate(look, {0, 135, 0}, in).SetEase(Ease::InOutSine));
  s.AppendCall([who, lift, t, in] {
    SetRun(who.get(), 0);
    lift(Span(t - in), 0.3f);
  });
  s.AppendInterval(Span(t - in));
  // With the 0.5 second move after it, this third is 0.1 short. In a 4 second step the player
  // reaches the vat at about 2.57, just before the pour at 2.67, and gets his controls back at
  // 3.9, before the step ends.
  s.AppendInterval(Span(t - 0.6f));
  s.Append(tween::Move(body, atVat, 0.5f).SetEase(Ease::Linear))
      .Join(tween::Rotate(look, {0, 90, 0}, 0.5f).SetEase(Ease::InOutSine));
  s.AppendCall([lift, t, out] { lift(Span(t - out), 1); });
  s.AppendInterval(Span(t - out));
  s.Append(tween::Move(body, beside, out).SetEase(Ease::Linear))
      .Join(tween::Rotate(look, {0, 135, 0}, out).SetEase(Ease::InOutSine));
  // A kill follows the completion too: given back once, also when cut short.
  s.OnKill([who] {
    if (CameraRig* rig = CameraRig::active()) rig->PlayMode(0.5f);
    if (Player* q = who.get()) q->GiveControl();
  });
}

}  // namespace hl
