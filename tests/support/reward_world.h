// A world for the reward zones' tests: the town's world with the advertising facade over
// a fake network that has a rewarded advertisement ready, the play-time clock running,
// the reward menu with its button template, and levels of reward zones (the game's zone
// prefab) each with a small owner that records its hooks and starts its bonus at once.
#pragma once

#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "rewards/reward.h"
#include "support/town.h"

namespace hl {
class Ad;
class Bubble;
class RewardMenu;
class RewardButton;
}  // namespace hl

namespace hl::test {

// The owner's side of the contract, as the simplest owner keeps it.
class RewardOwner : public Behaviour {
 public:
  Ref<Reward> reward;
  bool useAtOnce = true;  // false: the owner never calls Use
  int receives = 0, finishes = 0;
  std::vector<float> resumes;

  static void Reflect(Fields<RewardOwner>& f) {
    f("reward", &RewardOwner::reward)("useAtOnce", &RewardOwner::useAtOnce);
  }

 protected:
  void Awake() override;

 private:
  void Receive();
  void Finish() { ++finishes; }
  void Resumed(float share) { resumes.push_back(share); }
};

// A reward zone named `name` at x (z = 6) with an owner; `fields` are the Reward's own
// extra fields (", \"firstFree\": true"), `icon` its button's sprite ("" for none).
std::string ZoneJson(const std::string& name, const std::string& id, float x,
                     const std::string& fields = "", const std::string& icon = "IconMilk");

class RewardWorld : public TownWorld {
 public:
  RewardWorld();

  FakeAds* ads = nullptr;
  Ad* ad = nullptr;
  RewardMenu* menu = nullptr;
  double menuMadeAt = 0;  // game time of the menu's creation, where its rotation starts

  // The zone of the current city named `name`, and its owner.
  Reward* zone(const std::string& name) const;
  RewardOwner* owner(const std::string& name) const;
  Bubble* bubble(const std::string& name) const;
  // Shown: the zone's trigger is on and its floor marking visible.
  bool Shown(const std::string& name) const;
  // The player onto the zone / back to his start.
  void StandIn(const std::string& name);
  void Leave();
  // Rewarded advertisements requested so far.
  int RewardedShows() const;
  // The network plays the advertisement it was asked for and grants its reward.
  void Grant();
  // The menu's button of `id` is on screen.
  bool ButtonShown(const std::string& id) const;
  // The player presses the button of `id`.
  void Press(const std::string& id);
  // Runs until game time `menuMadeAt + seconds`.
  void AdvanceTo(double seconds);
  // Design events so far whose id starts with `prefix`.
  int Events(const std::string& prefix);
};

}  // namespace hl::test
