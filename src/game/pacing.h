// The pacing of a run, level by level: money over time, each purchase with its cost,
// the goods made and sold per kind, and what the player (the bot) spent the time on.
// It listens to what the game publishes (the wallet's changes, buildings built, items
// pushed onto factories' outputs and taken from shops' shelves and the truck station's
// bay) and is told each frame's activity through Sample. Report() draws it all as one
// self-contained page of SVG plots.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/types.h"
#include "core/wallet.h"
#include "game/bot_activity.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Building;
class City;
class Stack;

inline constexpr int kActivityCount = static_cast<int>(BotActivity::Idle) + 1;
const char* ActivityName(BotActivity a);

struct LevelPacing {
  struct Purchase {
    double time = 0;  // seconds since the level started
    std::string name;
    int cost = 0;
    bool earned = false;  // more was spent by now than the gifts gave
  };
  int level = 0;
  double seconds = 0;                         // time spent in the level
  std::vector<std::pair<double, int>> money;  // (time, money), at each change
  std::vector<Purchase> purchases;
  std::map<ItemType, int> made, sold;
  std::array<double, kActivityCount> activity{};
  double longestIdle = 0;
  double firstPurchase() const { return purchases.empty() ? -1 : purchases.front().time; }
  double firstEarnedPurchase() const;
};

class Pacing : public Behaviour {
 public:
  static void Reflect(Fields<Pacing>&) {}

  // After each frame: `dt` seconds of game time went to `activity`.
  void Sample(BotActivity activity, float dt);
  const std::vector<LevelPacing>& levels() const { return levels_; }
  // The page: per level, its figures and one SVG per plot.
  std::string Report() const;
  bool WriteReport(const std::string& path, std::string& error) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Watch(City* city);
  LevelPacing& current();
  void MoneyChanged(int money, int delta, MoneyChange kind);
  void Booked(int delta, MoneyTag tag);
  void Built(Building* building, float delay);

  std::vector<LevelPacing> levels_;
  Ref<City> watched_;
  size_t current_ = 0;  // the level being played, in levels_
  double time_ = 0;     // spent in that level so far
  double idleRun_ = 0;  // the idle stretch going on
  int64_t gifts_ = 0, spent_ = 0;
  bool listening_ = false;
};

}  // namespace hl
