// A small farm for the animal and paddock tests: the kit's animals on a field that a wide
// camera sees, the persistent objects (Game, Feedback), a catch ring that a test walks by
// hand as the player would drag it, pens and barriers built in a line of JSON each.
#pragma once

#include <string>

#include "farm/animal.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "support/game_world.h"

namespace hl::test {

class Farm {
 public:
  // `isLine`: the level's following mode, read by each animal when it first runs.
  explicit Farm(bool isLine = false);

  GameWorld w;
  Shell shell;
  Shepherd* ring = nullptr;

  // A kit animal ("Sheep", "ChickenBaby", …) standing at `at`; started (one frame run).
  Animal* Add(const std::string& kind, Vec3 at);
  // A sheep with its baby beside it.
  Animal* AddWithBaby(const std::string& kind, Vec3 at, Vec3 babyAt);
  // A pen of the given class ("Paddock", "BuffaloPaddock", "LivestockTruck") with a 6 x 6
  // trigger; `fields` are extra JSON fields of the component, without braces.
  Paddock* AddPen(const std::string& kind, Vec3 at, const std::string& fields = "");
  // A fence piece: a Barrier with a trigger box of 2 x 2 x 2.
  GameObject* AddBarrier(Vec3 at);

  // Walks the ring in a straight line to `to` at `speed` units per second, its owner
  // moving (active) all the way; the ring faces where it goes.
  void Walk(Vec3 to, float speed = 10);
  // The owner stands still for `seconds`.
  void Stand(float seconds);
  bool InRing(const Animal* a) const;
  // Runs frames until `a` has arrived home and grazes again, at most `seconds`.
  bool WaitHome(Animal* a, float seconds = 10);
};

}  // namespace hl::test
