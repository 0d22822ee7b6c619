/*
 * Lends the one player to whichever hand-worked factory is running a step. A step claims him with
 * BeginStep, switches his controls off with TakeOver and ends with GiveBack; the claim is the
 * shared working_, the controls are noted in this factory's own holding_. canMake refuses while
 * another factory has the claim.
 */
#include "farm/hand_worked_factory.h"

#include "player/camera_rig.h"

namespace hl {

bool HandWorkedFactory::canMake() const {
  if (!Factory::canMake() || seq.IsAlive()) return false;
  const Player* p = player();
  if (!p) return true;
  // Someone else has him (another factory's step, a show): wait for a later tick.
  const HandWorkedFactory* other = working_.get();
  return !p->isControlled() && (!other || other == this);
}

void HandWorkedFactory::OnDestroy() {
  Factory::OnDestroy();
  // Done before the holding_ test: between BeginStep and TakeOver a step has the claim while his
  // controls are still on.
  if (working_.get() == this) working_.Reset();
  if (!holding_) return;
  // The step's tweens died with us, its last calls with them.
  if (CameraRig* rig = CameraRig::active()) rig->PlayMode(0);
  GiveBack();
}

Transform* HandWorkedFactory::PlayerBody() {
  Player* p = player();
  return p ? p->transform() : nullptr;
}

Transform* HandWorkedFactory::PlayerModel() {
  Player* p = player();
  return p ? p->model.get() : nullptr;
}

HandIK* HandWorkedFactory::PlayerHands() {
  Player* p = player();
  return p ? p->ik.get() : nullptr;
}

void HandWorkedFactory::SetRun(float value) {
  Player* p = player();
  if (Animator* a = p ? p->animator.get() : nullptr) a->SetFloat(Animator::kRun, value);
}

void HandWorkedFactory::BeginStep() { working_ = this; }

void HandWorkedFactory::TakeOver() {
  Player* p = player();
  // A repeated call takes nothing more, so the single GiveControl in GiveBack matches it.
  if (!p || holding_) return;
  holding_ = true;
  p->TakeControl();
}

void HandWorkedFactory::GiveBack() {
  if (working_.get() == this) working_.Reset();
  if (!holding_) return;
  holding_ = false;
  if (Player* p = player()) p->GiveControl();
}

Vec3 HandWorkedFactory::Ground(const Transform* body, Vec3 point) {
  if (body) point.y = body->position().y;
  return point;
}

}  // namespace hl
