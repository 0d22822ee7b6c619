// The first level's guided steps: one trigger with a bobbing, spinning arrow over it that
// stands on one spot at a time while the HUD's tutorial marker points at it. Walking in
// shrinks it away; after that step's delay it grows again on the next spot. The steps
// done are stored under "Tutorial", so a tutorial left half way resumes where it was.
// While steps remain the city does not point its build marker into the main chain; the
// last step asks the city to point it.
#pragma once

#include <vector>

#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "player/zone.h"

namespace hl {

class Store;

class Tutorial : public Zone {
 public:
  Ref<Transform> arrow;       // bobs and spins over the spot
  Ref<Collider> coll;         // the trigger; on only while a spot is shown
  Ref<Transform> moneyStack;  // a pile shown only until the second step is done; may be empty
  Ref<Store> firstStore;      // the shop whose first customer buys the first sale; may be empty
  std::vector<Ref<Transform>> positions;  // the spots, in step order
  std::vector<float> delays;              // per step, seconds before its spot shows (missing: none)

  static void Reflect(Fields<Tutorial>& f);

  // Steps done; one global key, so a finished tutorial stays finished on every level.
  static int index();
  static void SetIndex(int value);
  bool isComplete() const;

  // Done at once (the cheat menu): stored as finished, no marker, no spot, no pending show.
  void ForceComplete();

  void PlayerEnter() override;

 protected:
  void Start() override;

 private:
  void ShowStep();
  void Shrunk();
  void Finish();
  void SetMarker(bool on);
};

}  // namespace hl
