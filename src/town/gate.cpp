#include "town/gate.h"

#include <vector>

#include "farm/animal.h"
#include "farm/shepherd.h"
#include "platform/templates/templates.h"
#include "shared/feedback.h"

namespace hl {

void Gate::Reflect(Fields<Gate>& f) { f("factor", &Gate::factor)("portal", &Gate::portal); }

void Gate::OnTriggerEnter(Collider* other) {
  Animal* animal = other->GetComponentInParent<Animal>();
  if (!animal || animal->type == AnimalType::Dog || animal->isSkin) return;
  Feedback* effect = Feedback::active();
  if (factor > 0) {
    Transform* at = portal.get();
    GameObject* copy = Instantiate(animal->gameObject(), animal->transform()->parent());
    if (effect) effect->Puff(animal->transform()->position(), 4);
    auto* twin = copy ? copy->GetComponent<Animal>() : nullptr;
    if (!twin) return;
    if (at) twin->transform()->SetPosition(at->position());
    twin->GiveHome(animal->home);
    return;
  }
  if (++k % 2 != 0) return;
  // Out of its ring first: the ring would keep listing it, and in line mode the animals
  // behind it would follow a place where nothing walks any more.
  std::vector<Shepherd*> rings;
  gameObject()->scene().FindObjectsOfType(rings, true);
  for (Shepherd* ring : rings) ring->Free(animal);
  if (effect) effect->Puff(animal->transform()->position(), 4);
  animal->gameObject()->SetActive(false);
  animal->GoHome();
}

}  // namespace hl
