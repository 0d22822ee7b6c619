// A world for the town's tests: the persistent objects, the remote configuration, the
// joystick, a pool of coins and eggs, and levels written as small JSON cities of buildings with the
// game's pay pad, loaded through the game as a player would reach them.
#pragma once

#include <string>
#include <vector>

#include "support/game_world.h"

namespace hl {
class Building;
class City;
class Config;
class Player;
class PayPad;
}  // namespace hl

namespace hl::test {

// A building named `name` at x = `x` (z = 0) with a cube model and the game's pay pad
// ("Pad") inside it; `component` is "Building" or a kind of it, `fields` extra fields,
// `parent` the path of the object it stands in when that is not the city.
std::string BuildingJson(const std::string& name, float x, int cost, const std::string& fields = "",
                         const std::string& component = "Building", const std::string& parent = "");
// A city named `name` holding the player (at the origin, 10 units south) and `children`;
// `fields` are the City's own ("\"markables\": [\"$A\"]").
std::string CityJson(const std::string& name, const std::string& fields,
                     const std::vector<std::string>& children);

class TownWorld : public GameWorld {
 public:
  TownWorld();

  Shell shell;
  Config* config = nullptr;
  Pool* pool = nullptr;

  // The given level templates become the game's levels 0, 1, …; the stored level loads.
  City* LoadLevels(const std::vector<std::string>& cities);
  // Loads the stored level again, as a restart would (the store keeps what was written).
  City* Reload();
  City* city() const;
  Player* player() const;
  // Money the player has, stored and in the money stack, shown on the counter.
  void GiveMoney(int n);
  int money() const;
  // The building named `name` in the current city, active or not.
  Building* building(const std::string& name) const;
  PayPad* pad(const std::string& name) const;
  // What the pad's label reads, "<sprite=0>\n38".
  std::string label(const std::string& name) const;
  // Remote factors arrive (the configuration parses them and fires onLoad).
  void RemoteFactors(const std::string& text);
  // The player walks onto / off the pay pad of `name`.
  void StepOn(const std::string& name);
  void StepOff();
};

}  // namespace hl::test
