// The catch ring: a sphere trigger that travels with its owner (the player or a dog).
// Animals that touch it are caught into its ordered list and follow it; the ring keeps
// the list and each animal's index in it (index == position, always) and decides nothing
// about who may enter.
#pragma once

#include <vector>

#include "farm/animal.h"
#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Shepherd : public Behaviour {
 public:
  Ref<Transform> model;
  Ref<SphereCollider> sphere;
  int maxCount = 0;
  std::vector<Ref<Animal>> animals;
  bool active = false;    // the owner is moving: caught animals are pulled along
  bool isPlayer = false;  // the player's ring: active while the thumb steers him

  static void Reflect(Fields<Shepherd>& f);

  float radius() const;
  bool isFull() const { return static_cast<int>(animals.size()) >= maxCount; }
  bool isEmpty() const { return animals.empty(); }

  // Never refuses: only a dog checks isFull before it goes after another animal.
  void Catch(Animal* animal);
  void Free(Animal* animal);

 protected:
  void Awake() override;

 private:
  void Steer(bool steering) { active = steering; }
};

}  // namespace hl
