/*
 * Runs a hauling loop as a chain of tween sequences: NextTarget picks a place, Walk builds the
 * trip there, and the trip's last callback calls NextTarget again. The loop itself moves no items;
 * the trigger callbacks link stacks as sources while a contact lasts. moving_ holds the sequence
 * in charge, be it a walk, an idle wait or the boost scene, so code that kills it must start
 * another or the carrier stands still. The boost scene also finishes in NextTarget.
 */
#include "town/carrier.h"

#include "farm/factory.h"
#include "farm/family.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "player/camera_rig.h"
#include "player/energy.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "shared/hand_ik.h"
#include "town/character.h"
#include "town/store.h"

namespace hl {
namespace {

constexpr float kFirstLook = 0.5f;  // after the level starts
constexpr float kIdleCheck = 2;     // at home with nothing to do
constexpr float kStartTime = 0.5f;  // speeding up and turning
constexpr float kStopTime = 0.25f;  // slowing down
constexpr float kHomeRadius = 1;
// Where it stops short of a stack: at a factory's pallet, and in front of the shop's
// shelf, whose trigger reaches out to the counter.
constexpr float kFactoryGap = 1;
constexpr float kShelfGap = 4;

Vec3 Flat(Vec3 v, float y) { return {v.x, y, v.z}; }

}  // namespace

void Carrier::Reflect(Fields<Carrier>& f) {
  // baseSpeed must stay above zero because Walk divides the distance by the pace taken from it.
  f("stack", &Carrier::stack)("animator", &Carrier::animator)("ik", &Carrier::ik)(
      "baseSpeed", &Carrier::baseSpeed, Range::Positive())("type", &Carrier::type)(
      "skin", &Carrier::skin)("color", &Carrier::color)("hat", &Carrier::hat)(
      "hatColor", &Carrier::hatColor)("energy", &Carrier::energy)("reward", &Carrier::reward)(
      "item", &Carrier::item);
}

void Carrier::Awake() {
  speed_ = baseSpeed;
  FindLooks();
  if (MeshRenderer* s = skin.get()) s->SetColor(color);
  if (MeshRenderer* h = hat.get()) h->SetColor(hatColor);
  std::vector<Store*> stores;
  CurrentScene().FindObjectsOfType(stores, true);
  // The first shop whose input shelf holds the same item type wins. With none, store_ stays null
  // and a loaded carrier goes home instead of selling.
  for (Store* s : stores)
    if (const Stack* shelf = s->input.get(); shelf && shelf->type == type) {
      store_ = s;
      break;
    }
  std::vector<Factory*> found;
  FindFactories(type, found);
  for (Factory* f : found) factories_.emplace_back(f);
  home_ = transform()->position();
  if (HandIK* h = ik.get()) h->SetEnabled(false);
  if (Stack* s = stack.get()) {
    s->type = type;
    s->onEmpty.Add(this, &Carrier::Emptied);
    s->onPush.Add(this, &Carrier::Pushed);
    // Called directly to set the starting state: hands down, and holdOnPush_ set so that the first
    // item raises them.
    Emptied();
  }
  if (Reward* r = reward.get()) {
    r->onReceive.Add(this, &Carrier::ReceiveReward);
    r->onFinish.Add(this, &Carrier::FinishReward);
    r->onResume.Add(this, &Carrier::ResumeReward);
    r->active = false;
    hooked_ = true;
  }
}

void Carrier::Start() {
  moving_ = NewSequence().AppendInterval(kFirstLook).AppendCall([this] { NextTarget(); });
}

void Carrier::OnDestroy() {
  moving_.Kill();
  if (Stack* s = stack.get()) {
    s->onEmpty.Remove(this, &Carrier::Emptied);
    s->onPush.Remove(this, &Carrier::Pushed);
  }
  if (!hooked_) return;
  if (Reward* r = reward.get()) {
    r->onReceive.Remove(this, &Carrier::ReceiveReward);
    r->onFinish.Remove(this, &Carrier::FinishReward);
    r->onResume.Remove(this, &Carrier::ResumeReward);
  }
}

Store* Carrier::store() const { return store_.get(); }

void Carrier::FindLooks() {
  Transform* body = animator ? animator->transform() : transform();
  if (!skin) skin = FindRenderer(body, "Body");
  if (!hat) hat = FindRenderer(body, "Crown");
}

// ---- hands ----

void Carrier::Hands(bool up) {
  if (HandIK* h = ik.get()) h->Toggle(up);
}

void Carrier::Emptied() {
  holdOnPush_ = true;
  Hands(false);
}

// Acts only on the first item after the stack was empty: of three pushes in a row, the first
// raises the hands and clears the flag, and the other two return at once.
void Carrier::Pushed() {
  if (!holdOnPush_) return;
  holdOnPush_ = false;
  Hands(true);
}

// ---- choosing ----

Factory* Carrier::FindFactory() const {
  Vec3 here = transform()->position();
  Factory* best = nullptr;
  int bestCount = 0;
  float bestDistance = 0;
  for (const Ref<Factory>& r : factories_) {
    Factory* f = r.get();
    const Stack* out = f ? f->output.get() : nullptr;
    if (!out || !out->gameObject()->activeInHierarchy()) continue;
    int count = out->count();
    if (count < 1) continue;
    float d = (out->transform()->position() - here).SqrLength();
    // Counts 3, 5 and 5 at squared distances 4, 25 and 9 give the third factory: the second wins
    // on count, then the third ties it and is nearer. Squared lengths are enough for a comparison.
    if (!best || count > bestCount || (count == bestCount && d < bestDistance)) {
      best = f;
      bestCount = count;
      bestDistance = d;
    }
  }
  return best;
}

void Carrier::NextTarget() {
  Stack* s = stack.get();
  if (!s) return;
  Stack* target = nullptr;
  float gap = kFactoryGap;
  // A stack with room left goes to a factory first, so a half-loaded carrier sells only when no
  // factory has output waiting.
  if (!s->isFull())
    if (Factory* f = FindFactory()) target = f->output.get();
  if (!target) {
    Store* shop = store_.get();
    // Nothing to sell, or nowhere to sell it: go home. The boost offer is withdrawn only in the
    // first case.
    if (s->isEmpty() || !shop || !shop->input) {
      if (s->isEmpty())
        if (Reward* r = reward.get()) r->active = false;
      if (Vec3::Distance(transform()->position(), home_) > kHomeRadius) {
        Walk(home_);
      } else {
        // Already close to home, so it waits instead of walking; asking again after 2 seconds
        // keeps the loop alive.
        moving_ = NewSequence().AppendInterval(kIdleCheck).AppendCall([this] { NextTarget(); });
      }
      return;
    }
    target = shop->input.get();
    gap = kShelfGap;
  }
  if (Reward* r = reward.get()) r->active = true;
  Vec3 from = transform()->position();
  Vec3 at = Flat(target->transform()->position(), from.y);
  Vec3 way = at - from;
  float length = way.Length();
  // A target at the same spot on the ground gives no direction, so d stays zero. Otherwise the
  // walk ends short by the gap: from 10 away it covers 9 to a pallet or 6 to the shelf.
  Vec3 d = length > 1e-5f ? way / length : Vec3{};
  Walk(at - d * gap);
}

void Carrier::SetRun(float value) {
  run = value;
  if (Animator* a = animator.get()) a->SetFloat(Animator::kRun, value);
}

// Builds one trip: speed up the animation and turn on the spot, move at constant pace, slow the
// animation down, then choose again. Ten units at speed 5 take 0.5 + 2 + 0.25 = 2.75 seconds. The
// pace is read once, so a change of speed_ shows from the next trip.
void Carrier::Walk(Vec3 to) {
  moving_.Kill();
  Transform* t = transform();
  Vec3 from = t->position();
  to.y = from.y;
  Transform* body = animator ? animator->transform() : t;
  float pace = speed_;
  SetRun(0);
  Sequence s = NewSequence();
  s.Append(tween::To([this] { return run; }, [this](float v) { SetRun(v); }, pace, kStartTime, this)
               .SetEase(Ease::Linear));
  Vec3 look = Flat(to, body->position().y);
  if ((look - body->position()).SqrLength() > 1e-10f)
    s.Join(tween::LookAt(body, look, kStartTime).SetEase(Ease::InOutSine));
  s.Append(tween::Move(t, to, Vec3::Distance(from, to) / pace).SetEase(Ease::Linear));
  s.Append(
      tween::To([this] { return run; }, [this](float v) { SetRun(v); }, 0.0f, kStopTime, this));
  s.AppendCall([this] { NextTarget(); });
  moving_ = s;
}

// ---- trading ----

Stack* Carrier::Partner(Collider* other) const {
  Stack* s = other ? other->GetComponentInParent<Stack>() : nullptr;
  if (!s || s == stack.get() || s->type == ItemType::Money) return nullptr;
  return s;
}

// The receiving stack does the pulling: a stack in mode In gets the carrier as its source, while
// one in mode Out becomes a source of the carrier.
void Carrier::OnTriggerEnter(Collider* other) {
  Stack* mine = stack.get();
  Stack* s = Partner(other);
  if (!mine || !s) return;
  if (s->mode == Mode::In)
    s->AddSource(mine);
  else if (s->mode == Mode::Out)
    mine->AddSource(s);
}

void Carrier::OnTriggerExit(Collider* other) {
  Stack* mine = stack.get();
  Stack* s = Partner(other);
  if (!mine || !s) return;
  if (s->mode == Mode::In)
    s->RemoveSource(mine);
  else if (s->mode == Mode::Out)
    mine->RemoveSource(s);
}

// ---- the boost ----

void Carrier::ReceiveReward() {
  // The zone stores the boost's end on the play-time clock and ends it (FinishReward).
  if (Reward* r = reward.get()) r->Use();
  // Taken from baseSpeed rather than speed_, so boosts do not multiply: a base of 5 gives 10 each
  // time.
  speed_ = 2 * baseSpeed;
  moving_.Kill();
  SetRun(0);
  if (Stack* s = stack.get()) s->gameObject()->SetActive(false);
  Player* p = Player::active();
  Transform* gift = item.get();
  HandIK* hands = ik.get();
  // Remembered before the scene moves the item; the closing callback puts it back from these.
  if (gift) {
    itemParent_ = gift->parent();
    itemPosition_ = gift->position();
    itemRotation_ = gift->rotation();
  }
  if (p) p->TakeControl();
  Sequence s = NewSequence();
  s.AppendCall([] {
    if (Player* pl = Player::active())
      if (HandIK* h = pl->ik.get()) h->Lift(0.5f, 0.25f, true, 1);
  });
  Vec3 pile = p && p->stack ? p->stack->transform()->position()
                            : (p ? p->transform()->position() : transform()->position());
  s.Append(tween::Jump(gift, pile, 1, 1, 0.25f));
  Transform* body = animator ? animator->transform() : transform();
  s.Append(tween::LookAt(body, body->position() + Vec3{0, 0, -1}, 0.25f).SetEase(Ease::InOutSine));
  s.AppendCall([this, gift, hands] {
    if (hands) hands->Lift(1.5f, 3, false, 1);
    CameraRig* rig = CameraRig::active();
    if (rig)
      rig->Show(transform(), 1, 2.5f, [] {
        if (Player* pl = Player::active()) pl->GiveControl();
      });
    else if (Player* pl = Player::active())
      pl->GiveControl();
    if (gift && hands && hands->right) gift->SetParent(hands->right.get(), true);
  });
  s.Append(tween::LocalJump(gift, {0, 0, -0.5f}, 5, 1, 1).SetEase(Ease::Linear));
  s.Join(tween::RotateBy(gift, {720, 0, 0}, 1).SetEase(Ease::Linear));
  s.AppendInterval(0.25f);
  s.AppendCall([this, gift] {
    if (gift) tween::RotateBy(gift, {135, 0, 0}, 2).SetEase(Ease::Linear);
    Energy* e = energy.get();
    // Handed to the gauge as its callback, or called at once without one: returns the item, shows
    // the hidden stack, sets the hands by what it holds and restarts the walking loop.
    auto full = [this] {
      Reward* r = reward.get();
      if (Energy* g = energy.get()) g->Play(1, r ? static_cast<float>(r->duration) : 0);
      if (Transform* it = item.get()) {
        // The last spin was started outside the sequence, so it is stopped by itself before the
        // item goes back to its place.
        tween::Kill(it);
        it->SetParent(itemParent_.get(), true);
        it->SetPositionAndRotation(itemPosition_, itemRotation_);
      }
      Stack* st = stack.get();
      if (st) st->gameObject()->SetActive(true);
      Hands(st && !st->isEmpty());
      NextTarget();
    };
    if (e)
      e->Max(2, full);
    else
      full();
  });
  moving_ = s;
}

// A walk under way keeps the boosted pace it started with; the next one is back to normal.
void Carrier::FinishReward() { speed_ = baseSpeed; }

void Carrier::ResumeReward(float value) {
  speed_ = 2 * baseSpeed;
  Reward* r = reward.get();
  if (Energy* e = energy.get()) e->Play(value, r ? static_cast<float>(r->duration) : 0);
}

}  // namespace hl
