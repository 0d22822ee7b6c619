// The floating joystick: reads the first touch (or the left mouse button), publishes the
// touch state and a steering direction in static fields the player reads every frame,
// and draws a base that jumps under the thumb and a knob that follows it within
// `radius`, the base dragged along when the thumb pulls further. Hidden, it still reads
// the touch but steers nothing.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui/ui.h"

namespace hl {

class Joystick : public Behaviour {
 public:
  // Shared state, written once a frame by the joystick; at most one of down, stay and
  // up is true. Statics outlive an engine, so whoever starts a fresh world calls
  // ResetShared (the test world does).
  static inline bool down = false, stay = false, up = false;
  static inline Vec3 touch, canvasTouch, direction;
  static void ResetShared();

  Ref<Canvas> canvas;    // shown exactly while enabled
  Ref<Transform> area;   // the base, a child of the canvas
  Ref<Transform> point;  // the knob, a child of the base
  float radius = 200;
  Vec3 move;  // the knob's offset from the base, canvas units

  static void Reflect(Fields<Joystick>& f);
  static Joystick* active();

  void ShowStick(float duration);
  void HideStick(float duration);
  // Screen pixels to canvas units relative to the screen's centre.
  Vec3 ScreenToCanvas(Vec3 screen) const;

  // Whether the joystick is shown; setting it clears the touch state first.
  static bool stick();
  static void SetStick(bool shown);

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;

 private:
  static void ClearTouch() { down = stay = up = false; }
  void ReadTouch();

  Vec3 initial_;  // the base's rest position
  static inline Ref<Joystick> active_;
};

}  // namespace hl
