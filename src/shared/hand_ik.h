// Hand poses of a humanoid: two hand targets, children of the character, that the
// animator's inverse kinematics pulls the hands towards with one common weight. Carrying
// raises both hands; work gestures move the targets in short looping tweens relative to
// the body and put them back when the gesture ends.
#pragma once

#include "platform/anim/animator.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"

namespace hl {

class HandIK : public Behaviour {
 public:
  Ref<Animator> animator;
  Ref<Transform> right, left;
  float weight = 0;

  static void Reflect(Fields<HandIK>& f);

  // Fades the hands in (true) or out and then disables this component (false).
  void Toggle(bool active);
  void Pet(int loops);
  void Milk(int loops);
  void Scissors(int loops);
  void Push(int loops, float xSize);
  void Hit(int loops);
  void Lift(float delay, float duration, bool offOnComplete, float width);

  void OnAnimatorIK(int layer) override;

 private:
  // Puts `hand` at `start` at once and moves it towards `to` (only its x or y for axis
  // 'x' or 'y', all of it otherwise): as yoyo loops when loops > 0, else once, linearly,
  // after `delay`. When the move completes the target goes back to where it stood
  // before the gesture, and with `offAfter` the hands fade out.
  void Gesture(Transform* hand, Vec3 start, Vec3 to, float time, int loops, char axis,
               float delay = 0, bool offAfter = false);

  Tween toggling_;
};

}  // namespace hl
