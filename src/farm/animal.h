// An animal of the farm. It grazes around the point where it first stood; a catch ring
// that touches it catches it, and from then on physics pulls it after the ring (crowding
// round its centre, or in single file in line mode) until a paddock takes it, a barrier
// frees it or it is sent home. Whatever happens it walks home in the end, so a level keeps
// its number of animals. A baby goes everywhere with its parent. All visible motion
// (breathing, legs, head, tail, facing) is on child transforms; the body only carries the
// position, and off screen the animal does no per-frame work at all.
#pragma once

#include "core/types.h"
#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"

namespace hl {

class VisibilityWatcher;
class Shepherd;

class Animal : public Behaviour {
 public:
  // Unset: the body and collider on this object, the first Model below it.
  Ref<Rigidbody> body;
  Ref<Collider> coll;
  Ref<VisibilityWatcher> model;  // its transform turns, breathes and faces the way the animal goes
  // The parts of the model that move: the head turns and nods, each leg pair swings as
  // one, the tail sways, and the fleece of a wool animal shrinks when it is sheared.
  // Without front legs there is no walking animation; without a tail no sway.
  Ref<Transform> head, forwardLegs, backLegs, tail, skin;
  Ref<Animal> baby;

  AnimalType type = AnimalType::Chicken;
  float speed = 20;        // units per second: top speed after a ring, and the walk home
  float idleScale = 1.1f;  // vertical scale at the top of a breath
  float idleTime = 0.3f;   // seconds: the base of every breathing and grazing move
  float headAngle = 10;
  float legAngle = 30;
  float tailAngle = 20;
  float roamRadius = 2.5f;  // grazing turns back towards home past this distance

  Ref<Shepherd> shepherd;  // the ring that caught it last; stays set after release
  bool caught = false;
  bool inZone = false;    // at home: grazing takes small steps forward
  bool isEating = false;  // grazing is wanted (it runs while the model is seen)
  // One of the player's looks: it goes with the player and is never caught.
  bool isSkin = false;
  // A young one that goes everywhere with its parent.
  bool isBaby = false;
  Vec3 home;
  // Position in the ring that caught it (0 = follows the ring itself).
  int index = 0;
  Sequence eating;  // the grazing cycle running, if any

  static void Reflect(Fields<Animal>& f);

  // Into a paddock slot: out of its ring, punched, collider off, body kinematic.
  void LetOut();
  // Walks back to `home` and grazes again. Does not take it out of a ring.
  virtual void GoHome();
  // For a copy made before its first activation: it keeps this home instead of the spot
  // it was made at, and walks there to graze.
  void GiveHome(Vec3 at);
  // A squash and stretch with a puff of feathers or dust, on every change of state.
  virtual void Punch();
  // Grazing: force also wants it from now on; without force only a wanted loop goes on.
  virtual void Eat(bool force);
  void StopEat(bool force);
  // Builds one grazing cycle, which asks for the next at its end.
  virtual Sequence Eating();

  bool isWalkingHome() const { return walk_.IsAlive(); }
  // From the ring's centre (or the animal ahead in line mode) to this animal, as of the
  // last physics step while caught.
  Vec3 distance() const { return distance_; }
  // What the legs see: the speed measured over the last visible frame.
  Vec3 velocity() const { return velocity_; }

  void OnTriggerEnter(Collider* other) override;

 protected:
  // Turns the model, upright, towards home.
  void FaceHome();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;

  virtual void OnHide();
  virtual void OnShow();

  // Breathing and the tail's sway, endless, started once.
  void Idle();
  bool isVisible() const;
  Vec3 BodyPosition() const;
  // How far its collider reaches on the ground.
  float Radius() const;

 private:
  void Caught();
  void EndEating();
  float GrazeTurn(float random) const;  // completes and kills the cycle running, if any
  void ArriveHome();
  void Walk();
  void Face();
  // The body, made kinematic (in a pen, being processed, walking home) or given back.
  void SetHeld(bool held);
  Transform* Target() const;  // what a caught animal follows (see FixedUpdate)

  // The angles last given to a part and the rotation they made: legs and head are set
  // every visible frame, mostly to what they already have, and Euler angles cost sines.
  struct Pose {
    Vec3 angles;
    Quat rotation;
    bool set = false;
  };
  static void SetPose(Transform* part, Vec3 angles, Pose& last);

  Vec3 distance_{100, 100, 100};
  Pose frontPose_, backPose_, headPose_;
  Vec3 forwardAngles_, backAngles_, headAngles_;
  float stepOffset_ = 0;
  Vec3 velocity_;
  Vec3 lastPosition_;
  // A baby is authored small: every punch resets the scale to this, not to 1.
  Vec3 baseScale_ = Vec3::One();
  Tween walk_;  // the walk home
  int animalLayer_ = 0, defaultLayer_ = 0;
  bool hooked_ = false;
  bool homeGiven_ = false;
  bool isLine_ = false;  // the level's following mode  // OnHide / OnShow are on the model's events
};

// A fence, hedge or gate post that no caught animal may cross: touching it frees the animal
// from its ring and sends it home.
class Barrier : public Behaviour {
 public:
  static void Reflect(Fields<Barrier>&) {}
};

}  // namespace hl
