// Authored fields of the physics components, as level files name them.
#include "platform/reflect.h"

#include "platform/physics/physics.h"

namespace hl {

// Tells the loader which physics members a level may set, and ties each concrete component type to
// the name levels use for it.
void Rigidbody::Reflect(Fields<Rigidbody>& f) {
  f("velocity", &Rigidbody::velocity)("drag", &Rigidbody::drag)(
      "isKinematic", &Rigidbody::isKinematic)("interpolate", &Rigidbody::interpolate);
}

void Collider::Reflect(Fields<Collider>& f) {
  f("isTrigger", &Collider::isTrigger)("center", &Collider::center);
}

void SphereCollider::Reflect(Fields<SphereCollider>& f) {
  // Runs Collider's own Reflect on this type, so isTrigger and center load and clone as its
  // fields.
  f.Inherit<Collider>();
  f("radius", &SphereCollider::radius, Range::Positive());
}

void BoxCollider::Reflect(Fields<BoxCollider>& f) {
  f.Inherit<Collider>();
  f("size", &BoxCollider::size, Range::Positive());
}

// Collider is not added here; its fields arrive through the two shapes.
void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Add<Rigidbody>("Rigidbody");
  registry.Add<SphereCollider>("SphereCollider");
  registry.Add<BoxCollider>("BoxCollider");
}

}  // namespace hl
