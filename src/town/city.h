// A level: the scene root the game builds from a level template and destroys whole.
// At creation it places the player at its arrival point when the player came through a
// level gate and points the camera at the player. Its progression lists of buildings
// arrive with the buildings.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Player;

class City : public Behaviour {
 public:
  Ref<Player> player;
  Ref<Transform> portal;  // arrival point through a level gate; may be empty

  static void Reflect(Fields<City>& f);

  // Brings every running tween to its end, destroys the city and clears the item pool.
  void Destroy();

 protected:
  void Awake() override;
};

}  // namespace hl
