// The dog's building. While its dog waits at home with an empty gauge, the patio in front
// is open: the player walking in pets the dog, which fills the gauge and sends it to work
// for `petEnergy` seconds. The bone reward zone beside it does the same for the reward's
// duration, with the bone thrown from the player's hand. Each scene takes the player's
// controls until it ends; a second one does nothing while one runs.
#pragma once

#include "farm/factory.h"
#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/tween/tween.h"
#include "player/zone.h"

namespace hl {

class Dog;
class Reward;

class Kennel : public Pasture {
 public:
  Ref<Collider> patio;  // the petting trigger, open only while the dog waits tired at home
  Ref<Dog> dog;
  Ref<Reward> reward;    // the bone offer
  Ref<Transform> bone;   // what the bone scene throws (the reward zone's item)
  float petEnergy = 30;  // seconds of work one petting gives

  static void Reflect(Fields<Kennel>& f);

  void Caress();
  void ReceiveReward();
  void FinishReward() {}
  void ResumeReward(float value);

  void Upgrade(float delay) override;
  void ForceUpgrade() override;

  // Opens the patio exactly while the kennel is built, its dog waits at home with an empty
  // gauge and no scene runs; closes it otherwise. The dog calls it on every change.
  void UpdatePatio();
  // The dog is back home: the bone is offered again.
  void DogCameHome();
  // A petting or bone scene runs.
  bool isBusy() const { return scene_.IsAlive(); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void EndScene(Sequence& s, float seconds);
  // The dog stops waiting and turns to the player, who is taken over and turns to it.
  bool BeginScene();
  void OfferBone();

  Sequence scene_;
  Vec3 bonePosition_;
  bool hooked_ = false;
};

// The patio's trigger: the player walking in pets the kennel's dog.
class Patio : public Zone {
 public:
  static void Reflect(Fields<Patio>&) {}
  void PlayerEnter() override;
};

}  // namespace hl
