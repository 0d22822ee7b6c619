// A reward zone as its owners see it: the three hooks an owner adds itself to at creation
// (the reward was earned, the bonus time is over, a stored bonus resumes with the share
// of `duration` left), the switch that says whether the zone may be offered at all, the
// power-up `item` an owner animates during its bonus, and `Use`, which the owner calls
// when its bonus starts: it stores the use and the finish time under `id` and ends the
// bonus after `duration`. The zone's own trigger, fill and advertisement live here too
// once the zones are built; owners need only this much.
#pragma once

#include <string>

#include "core/data.h"
#include "platform/event.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Reward : public Behaviour {
 public:
  std::string id;
  Ref<Transform> item;  // the power-up shown when the reward is received
  int duration = 10;    // seconds of bonus
  bool active = true;
  Event<> onReceive, onFinish;
  Event<float> onResume;

  static void Reflect(Fields<Reward>& f) {
    f("id", &Reward::id)("item", &Reward::item)("duration", &Reward::duration,
                                                Range::NonNegative())("active", &Reward::active);
  }

  // How often the zone was used, over all runs and levels that share its id.
  int useCount() const { return Data::Get(id, 0); }
  void SetUseCount(int value) { Data::Set(id, value); }
  // Play-time second at which the running bonus ends.
  int finishTime() const { return Data::Get(id + "Time", 0); }
  void SetFinishTime(int value) { Data::Set(id + "Time", value); }

  void Use() {
    SetUseCount(useCount() + 1);
    if (Transform* t = item.get()) t->gameObject()->SetActive(false);
    Invoke("Finish", static_cast<float>(duration), [this] { onFinish.Invoke(); });
    SetFinishTime(Data::time() + duration);
  }
};

}  // namespace hl
