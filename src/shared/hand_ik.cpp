/*
 * Every gesture method turns the hands on through Toggle, then gives each target that is set to
 * Gesture, which tweens its local position. Separately, OnAnimatorIK passes the targets' current
 * positions and the shared weight to the animator. The targets and the weight are the link between
 * the two halves: no gesture talks to the animator itself.
 */
#include "shared/hand_ik.h"

namespace hl {

void HandIK::Reflect(Fields<HandIK>& f) {
  f("animator", &HandIK::animator)("right", &HandIK::right)("left", &HandIK::left)(
      "weight", &HandIK::weight, Range::NonNegative().AtMost(1));
}

void HandIK::Toggle(bool active) {
  // Two fades would both write the weight, so the old one goes first. The new one starts from the
  // current weight: turned off at 0.4, it runs from 0.4 to 0 in the same 0.2 seconds.
  toggling_.Kill();
  if (active) {
    SetEnabled(true);
    toggling_ =
        tween::To([this] { return weight; }, [this](float v) { weight = v; }, 1.0f, 0.2f, this);
  } else {
    toggling_ =
        tween::To([this] { return weight; }, [this](float v) { weight = v; }, 0.0f, 0.2f, this)
            .OnComplete([this] { SetEnabled(false); });
  }
}

void HandIK::OnAnimatorIK(int) {
  Animator* a = animator.get();
  if (!a) return;
  if (Transform* r = right.get()) {
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, weight);
    a->SetIKPosition(AvatarIKGoal::RightHand, r->position());
  }
  if (Transform* l = left.get()) {
    a->SetIKPositionWeight(AvatarIKGoal::LeftHand, weight);
    a->SetIKPosition(AvatarIKGoal::LeftHand, l->position());
  }
}

void HandIK::Gesture(Transform* hand, Vec3 start, Vec3 to, float time, int loops, char axis,
                     float delay, bool offAfter) {
  // The start goes in before the tween is made, so the tween starts from it.
  Vec3 remembered = hand->localPosition();
  hand->SetLocalPosition(start);
  // The single-axis moves leave the other coordinates at `start`, so the zeros callers put there
  // in `to` have no effect. Any other letter, such as 'v', moves all three.
  Tween move = axis == 'x'   ? tween::LocalMoveX(hand, to.x, time)
               : axis == 'y' ? tween::LocalMoveY(hand, to.y, time)
                             : tween::LocalMove(hand, to, time);
  if (loops > 0)
    move.SetEase(Ease::InOutSine).SetLoops(loops, LoopType::Yoyo);
  else
    move.SetEase(Ease::Linear).SetDelay(delay);
  // The target may be gone when the move completes, hence a Ref checked in the callback.
  Ref<Transform> ref = hand;
  Own(move).OnComplete([this, ref, remembered, offAfter] {
    if (Transform* t = ref.get()) t->SetLocalPosition(remembered);
    if (offAfter) Toggle(false);
  });
}

// The hands move in opposite phase: the right goes from 2 to 1.5 while the left goes from 1.5 to
// 2.
void HandIK::Pet(int loops) {
  Toggle(true);
  if (Transform* r = right.get()) {
    Vec3 p = r->localPosition();
    Gesture(r, {p.x, 2, p.z}, {0, 1.5f, 0}, 0.5f, loops, 'y');
  }
  if (Transform* l = left.get()) {
    Vec3 p = l->localPosition();
    Gesture(l, {p.x, 1.5f, p.z}, {0, 2, 0}, 0.5f, loops, 'y');
  }
}

void HandIK::Milk(int loops) {
  Toggle(true);
  if (Transform* r = right.get()) {
    Vec3 p = r->localPosition();
    Gesture(r, {p.x, 1.75f, p.z}, {0, 1.25f, 0}, 0.5f, loops, 'y');
  }
  if (Transform* l = left.get()) {
    Vec3 p = l->localPosition();
    Gesture(l, {p.x, 1.25f, p.z}, {0, 1.75f, 0}, 0.5f, loops, 'y');
  }
}

void HandIK::Scissors(int loops) {
  Toggle(true);
  if (Transform* r = right.get()) {
    Vec3 p = r->localPosition();
    Gesture(r, {p.x, 2.25f, p.z}, {0.75f, 0, 0}, 0.25f, loops, 'x');
  }
  if (Transform* l = left.get()) {
    Vec3 p = l->localPosition();
    Gesture(l, {p.x, 2.25f, p.z}, {-0.75f, 0, 0}, 0.25f, loops, 'x');
  }
}

void HandIK::Push(int loops, float xSize) {
  Toggle(true);
  if (Transform* r = right.get()) Gesture(r, {xSize, 1.5f, 0.5f}, {0, 2.5f, 0}, 0.5f, loops, 'y');
  if (Transform* l = left.get()) Gesture(l, {-xSize, 1.5f, 0.5f}, {0, 2.5f, 0}, 0.5f, loops, 'y');
}

void HandIK::Hit(int loops) {
  Toggle(true);
  if (Transform* r = right.get())
    Gesture(r, {0.35f, 2.75f, 0}, {0.35f, 1.75f, 1}, 0.5f, loops, 'v');
}

void HandIK::Lift(float delay, float duration, bool offOnComplete, float width) {
  Toggle(true);
  float x = width * 0.5f;
  // `start` applies at once, so the hands wait out the delay there; a width of 1 puts them at x
  // 0.5 and -0.5. Only the right hand carries `offOnComplete`, so one fade-out is started, not
  // two.
  if (Transform* r = right.get())
    Gesture(r, {x, 1.5f, 1}, {x, 3.25f, 0.75f}, duration, 0, 'v', delay, offOnComplete);
  if (Transform* l = left.get())
    Gesture(l, {-x, 1.5f, 1}, {-x, 3.25f, 0.75f}, duration, 0, 'v', delay);
}

}  // namespace hl
