// The animal portal. With a factor above 0 every animal that walks in is copied: the
// copy appears at `portal` and grazes around the original's home. With factor 0 every
// second animal through is taken: freed from its ring, hidden with a puff and sent home.
// Dogs and the player's looks pass untouched.
#pragma once

#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Gate : public Behaviour {
 public:
  float factor = 0;       // above 0: copy
  Ref<Transform> portal;  // where copies appear
  int k = 0;              // entries counted with factor 0; not stored

  static void Reflect(Fields<Gate>& f);

  void OnTriggerEnter(Collider* other) override;
};

}  // namespace hl
