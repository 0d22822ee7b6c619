// Authored fields of the animation components, as level files name them.
#include "platform/reflect.h"

#include "platform/anim/animator.h"

namespace hl {

void Animator::Reflect(Fields<Animator>& f) { f("speed", &Animator::speed); }

void HumanoidBody::Reflect(Fields<HumanoidBody>& f) {
  f("skin", &HumanoidBody::skin)("shirt", &HumanoidBody::shirt)("pants", &HumanoidBody::pants)(
      "hat", &HumanoidBody::hat)("hasHat", &HumanoidBody::hasHat)("hatStyle",
                                                                  &HumanoidBody::hatStyle);
}

void RegisterAnimComponents(ComponentRegistry& registry) {
  registry.Add<HumanoidBody>("HumanoidBody");
  registry.Add<Animator>("Animator");
}

}  // namespace hl
