// The farm's reading: from what stands in the level (the pads shown, the piles on the
// stacks, the animals grazing, the tutorial's spot) the one next useful step and where
// to take it. The autoplay bot walks it; the hint marker points at it. Parts are told
// apart by kind, never by name, so a level added later reads the same way.
#pragma once

#include <vector>

#include "platform/math.h"

namespace hl {

class Animal;
class Building;
class City;
class Factory;
class Player;
class Reward;
class Stack;
class Transform;
class Trash;
class Tutorial;

enum class StepKind {
  None,      // nothing to do now (`pending` says whether something is on its way)
  Tutorial,  // walk into the tutorial's spot
  Pay,       // stand on the pay pad of `building`
  Deliver,   // hand carried goods to `stack` (a shelf, a table, a truck's bay)
  Pen,       // walk the caught animals into `factory`'s pen
  Collect,   // take the coins of `stack` (a till, a pile)
  Fetch,     // take goods from `stack` (a factory's output)
  Catch,     // walk into `animal` to catch it
  Reward,    // stand in the reward zone `reward`
  Leave,     // walk through the open gate to the next level
};

const char* StepName(StepKind kind);

struct Step {
  StepKind kind = StepKind::None;
  Transform* target = nullptr;  // what the step is about, for a marker
  Vec3 where;                   // where to stand (on the ground)
  Building* building = nullptr;
  Factory* factory = nullptr;
  Stack* stack = nullptr;
  Animal* animal = nullptr;
  Reward* reward = nullptr;
  bool pending = false;  // with None: goods are being made or sold, money will come
};

class FarmReading {
 public:
  // Reads the parts of `city` once; animals are looked up again as they come and go.
  explicit FarmReading(City& city);

  // The next step: the tutorial's spot while it shows, the next purchase when its money
  // is there, else the earning loop.
  Step Next() const;
  // The earning loop alone: what brings the next purchase closer.
  Step Earning() const;
  // The building the city points the player at (or, past the main chain, the first one
  // shown and unbuilt); null while nothing is offered.
  Building* NextPurchase() const;
  // Any shown, unbuilt building the wallet pays for now, the next purchase first.
  Building* AffordablePurchase() const;
  static bool Affordable(const Building& b);
  // Every building is bought and no pay pad shows.
  bool isComplete() const;

  // Reward zones the reading leaves out (the bot's tried ones).
  std::vector<const Reward*> skipRewards;
  // Whether reward zones are steps at all (the hint leaves them to the player).
  bool useRewards = true;

 private:
  struct Pen {
    Factory* factory;
    int room;  // free slots
  };
  void Refresh() const;
  Player* player() const;
  bool Carries(const Player& p) const;
  Step DeliverStep(const Player& p, Vec3 from) const;
  Step PenStep(const Player& p, Vec3 from) const;
  Step CollectStep(Vec3 from, int least) const;
  Step FetchStep(const Player& p, Vec3 from, bool urgent) const;
  Step CatchStep(const Player& p, Vec3 from) const;
  Step RewardStep(Vec3 from) const;
  bool Pending() const;
  // A stack that takes items of `kind` now; `urgent`: one running low.
  bool Wanted(int kind, bool urgent) const;
  std::vector<Pen> Pens(int family) const;

  City& city_;
  Tutorial* tutorial_ = nullptr;
  std::vector<Building*> buildings_;
  std::vector<Factory*> factories_;
  std::vector<Stack*> sinks_, sources_, tills_;
  std::vector<Reward*> rewards_;
  std::vector<Trash*> bins_;
  mutable std::vector<Animal*> animals_;
  mutable double animalsRead_ = -1;
};

// Where the player stands to touch `stack`: the middle of its trigger, on the ground.
Vec3 StandPoint(const Stack& stack);

}  // namespace hl
