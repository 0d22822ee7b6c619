// The gate to the next level (or back to the previous one). A fence of two wings blocks
// it until the level's unlock building is bought; then the wings swing open, the gate's
// manager appears, and walking through changes the stored level and loads it. The
// unlocked state is stored under the gate's name.
#pragma once

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "player/zone.h"

namespace hl {

class NextLevel : public Zone {
 public:
  bool isNext = false;  // true: forward to the next level; false: back to the previous
  Ref<Transform> fenceLeft, fenceRight;
  Vec3 leftRotation, rightRotation;  // the wings' local Euler angles when open
  // A worker shown once the gate is unlocked; may be empty.
  Ref<GameObject> manager;

  static void Reflect(Fields<NextLevel>& f);

  bool unlocked() const;
  void SetUnlocked(bool value);

  // Opens the fence (0.5 s) and shows the manager; stored at once.
  void Unlock();
  // The player walked into the gate: once per gate, since the city lives on for the half
  // second the cover takes, and a second entry would step the level again.
  void PlayerEnter() override;

 protected:
  void Awake() override;

 private:
  bool entered_ = false;
};

}  // namespace hl
