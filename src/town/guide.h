// The guidance: a player always sees a next step. While the next building's money is
// there, the city's build arrow points at its pad, as ever; while it is not, the arrow
// steps aside for a softer hint (a smaller, paler screen marker and a small bouncing
// arrow over the spot) at the next step of the earning loop, read from the farm the way
// the autoplay bot reads it. While the tutorial leads, it leads alone.
#pragma once

#include <memory>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "town/next_step.h"

namespace hl {

class City;
class Mark;

class Guide : public Behaviour {
 public:
  Ref<Mark> hint;        // the screen marker for the hint
  Ref<Transform> arrow;  // over the hint's spot in the world; optional
  float height = 2.6f;   // of the arrow over the ground, before its bounce

  static void Reflect(Fields<Guide>& f);
  static Guide* active();

  // The step the hint points at now (kind None while it is hidden).
  const Step& shown() const { return shown_; }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Read();
  void ShowHint(const Step& step);
  void HideHint();

  Ref<City> city_;
  std::unique_ptr<FarmReading> reading_;
  Step shown_;
  Ref<Transform> shownTarget_;
  double read_ = -1;
  static inline Ref<Guide> active_;
};

}  // namespace hl
