// A reward zone as its owners see it: the three hooks an owner adds itself to at creation
// (the reward was earned, the bonus time is over, a stored bonus resumes with the share
// of `duration` left) and the switch that says whether the zone may be offered at all.
// The zone's own trigger, fill, advertisement and stored timing live here too once the
// zones are built; owners need only this much.
#pragma once

#include <string>

#include "platform/event.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Reward : public Behaviour {
 public:
  std::string id;
  int duration = 10;  // seconds of bonus
  bool active = true;
  Event<> onReceive, onFinish;
  Event<float> onResume;

  static void Reflect(Fields<Reward>& f) {
    f("id", &Reward::id)("duration", &Reward::duration, Range::NonNegative())("active",
                                                                              &Reward::active);
  }
};

}  // namespace hl
