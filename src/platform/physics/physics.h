// Rigid bodies, sphere and box colliders, trigger contacts and the layer collision
// matrix, for a top-down world: dynamic bodies move in the ground plane and are pushed
// out of solids; trigger contacts report enter and exit after each step in a stable
// order. Colliders and bodies are components that take part while enabled and active in
// the hierarchy. A step allocates nothing once the scene has been stepped a few times.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace hl {

class Physics;
template <class T>
class Fields;
class ComponentRegistry;

// Moves its object. Dynamic bodies integrate their velocity each step and are pushed
// out of solids; kinematic ones go where their transform is put (tweens, game code) and
// push dynamic bodies without being pushed. Moving a body's transform by hand places
// it there. Bodies do not turn: a collider follows its object's rotation.
class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // World units per second. Dynamic bodies keep y at 0; kinematic ones ignore it.
  Vec3 velocity;
  // Each step the velocity is scaled by max(0, 1 - drag * dt) before it moves the body.
  float drag = 0;
  bool isKinematic = false;
  // Drawn between the poses of the last two steps, so motion is smooth at any frame
  // rate; the transform then lags the physics by less than one step.
  bool interpolate = false;
  static void Reflect(Fields<Rigidbody>& f);

  // The pose the physics holds; with interpolation the transform shows an earlier one.
  Vec3 position() const;
  // Which way the static solids (no body at all) it was pushed out of in the last step face:
  // the sum of their ground-plane normals (pointing from them towards this body), unit
  // length, or zero when none touched it. What a steered body needs to slide along them.
  Vec3 contactNormal() const;

 private:
  friend class Physics;
  Physics* physics_;
  int32_t index_ = -1;
};

// A shape on its object's layer, solid or trigger. It belongs to the nearest rigid body
// on its object or a parent, and is static without one.
class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center;  // in the object's local space
  static void Reflect(Fields<Collider>& f);

  bool enabled() const { return enabled_; }
  // Switching off ends the collider's contacts without exit events; switching on again
  // inside a trigger reports a fresh enter at the next step.
  void SetEnabled(bool on);
  // Enabled and its object active in the hierarchy and not being destroyed.
  bool isLive() const;

  Rigidbody* attachedRigidbody() const;

 protected:
  enum class Kind : uint8_t { Sphere, Box };
  explicit Collider(Kind kind);

 private:
  friend class Physics;
  Physics* physics_;
  int32_t index_ = -1;
  uint32_t epoch_ = 0;  // bumped when switched off, so stale contacts are told apart
  bool enabled_ = true;
  Kind kind_;
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius = 0.5f;  // scaled by the largest of the object's world scale axes
  static void Reflect(Fields<SphereCollider>& f);
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  Vec3 size = Vec3::One();  // in the object's local space: follows its rotation and scale
  static void Reflect(Fields<BoxCollider>& f);
};

struct PhysicsStats {
  int colliders = 0;        // live this step
  int bodies = 0;           // live this step
  int candidatePairs = 0;   // pairs whose boxes met and that the rules let through
  int solidContacts = 0;    // solid pairs found touching
  int triggerContacts = 0;  // trigger pairs touching after the step
  int enters = 0, exits = 0;
};

// Trigger rules: a pair reports when either collider is a trigger and either side has a
// rigid body (kinematic counts), and the matrix lets their layers meet; two colliders of
// one body never meet. Events go out after the step, exits before enters, each ordered by
// when the colliders were made, to every behaviour of each collider's object and of its
// body's object when that is another one (switched-off behaviours too, so enter and exit
// always come in pairs). A handler may switch off, move or destroy any collider, itself
// included: what is no longer live gets no further event and no exit.
class Physics {
 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
  // Queries skip layer 1, "Ignore", unless asked for it.
  static constexpr uint32_t kDefaultQueryLayers = ~(1u << 1);
  enum class Triggers : uint8_t { Include, Ignore };

  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The collision matrix: every layer meets every layer until a level says otherwise.
  // It governs trigger contacts as well as solid ones.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Cells of the broad-phase grid, in world units; about twice a typical collider.
  float cellSize() const { return cellSize_; }
  void SetCellSize(float size);
  // Passes over the solid contacts per step; more settles crowds more tightly.
  int solverIterations = 4;

  // Colliders overlapping a point or a sphere, where their transforms are now, ordered
  // by creation; `out` is cleared first. Returns the count.
  int OverlapPoint(Vec3 point, std::vector<Collider*>& out,
                   uint32_t layerMask = kDefaultQueryLayers,
                   Triggers triggers = Triggers::Include) const;
  int OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                    uint32_t layerMask = kDefaultQueryLayers,
                    Triggers triggers = Triggers::Include) const;

  const PhysicsStats& stats() const { return stats_; }

  // Engine use, per fixed step: integrate, push solids apart, find trigger contacts,
  // then send their exits and enters.
  void Step(float dt);
  // Once per frame after the fixed steps: places interpolated bodies `alpha` of the way
  // (0..1) from their previous pose to their current one.
  void AfterFixedSteps(float alpha);

 private:
  friend class Rigidbody;
  friend class Collider;
  struct State;

  int32_t AddBody(Rigidbody* body);
  void RemoveBody(int32_t index);
  int32_t AddCollider(Collider* collider);
  void RemoveCollider(int32_t index);
  Vec3 BodyPosition(int32_t index) const;
  Vec3 BodyContact(int32_t index) const;

  void SyncBodies(float dt);
  void UpdateColliders();
  int32_t ResolveBody(uint32_t slot);
  void FindPairs();
  void Solve();
  void WriteBodies();
  void UpdateContacts();
  void Dispatch();
  void Deliver(Collider* self, Collider* other, bool enter, uint32_t selfSlot);
  template <class Test>
  int Query(std::vector<Collider*>& out, uint32_t layerMask, Triggers triggers, Test&& test) const;

  std::unique_ptr<State> state_;
  uint32_t layerMasks_[32];
  float cellSize_ = 4.0f;
  bool stepping_ = false;     // phases 1-6: no game code runs, nothing may be freed
  bool dispatching_ = false;  // phase 7: handlers run
  PhysicsStats stats_;
};

// Registers the physics components under the names level files use.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace hl
