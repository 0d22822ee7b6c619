/*
 * Keeps a ring's ordered list of caught animals and renumbers it as they leave, so that an
 * animal's index is its place in the list; the player's ring also follows his steering and
 * vibrates lightly on each change.
 */
#include "farm/shepherd.h"

#include <algorithm>

#include "player/player.h"
#include "shared/feedback.h"

namespace hl {

void Shepherd::Reflect(Fields<Shepherd>& f) {
  f("model", &Shepherd::model)("sphere", &Shepherd::sphere)(
      "maxCount", &Shepherd::maxCount, Range::NonNegative())("isPlayer", &Shepherd::isPlayer);
}

void Shepherd::Awake() {
  if (!isPlayer) return;
  if (Player* p = GetComponentInParent<Player>()) p->onSteer.Add(this, &Shepherd::Steer);
}

float Shepherd::radius() const {
  const SphereCollider* s = sphere.get();
  return s ? s->radius : 0.0f;
}

void Shepherd::Catch(Animal* animal) {
  animal->index = static_cast<int>(animals.size());
  animals.emplace_back(animal);
  if (isPlayer)
    if (Feedback* e = Feedback::active()) e->LightVibro();
}

void Shepherd::Free(Animal* animal) {
  // An animal of another ring (or of none) keeps this ring's numbering intact: its index
  // says nothing about our list.
  auto it = std::find_if(animals.begin(), animals.end(),
                         [animal](const Ref<Animal>& a) { return a.get() == animal; });
  if (it == animals.end()) return;
  // Closes the gap: freeing index 1 of 0, 1, 2, 3 turns 2 and 3 into 1 and 2. The freed animal's
  // own index is compared throughout, so it is reset only afterwards.
  for (const Ref<Animal>& a : animals)
    if (Animal* other = a.get(); other && other->index > animal->index) --other->index;
  animal->index = 0;
  animals.erase(it);
  if (isPlayer)
    if (Feedback* e = Feedback::active()) e->LightVibro();
}

}  // namespace hl
