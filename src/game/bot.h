// The autoplay player: it reads the farm as a player sees it (town/next_step.h) and plays
// with the scripted thumb alone, the joystick being all it touches. It walks to the next
// step round the buildings in the way, stands there while the trade runs (a pad paying,
// a till emptying, a shelf filling), circles a pen until the ring has let its animals
// in, and keeps per-level figures: how long the level took, when the first purchase and
// the first one paid with earned coins came, the longest idle stretch and the shares of
// walking, waiting and trading.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/wallet.h"
#include "game/bot_activity.h"
#include "platform/input/script.h"
#include "platform/scene.h"
#include "town/next_step.h"

namespace hl {

class BoxCollider;
class Building;
class City;

struct BotLevelStats {
  int level = 0;              // 1 for the first
  double seconds = 0;         // game time from arrival to leaving through the gate
  double firstPurchase = -1;  // seconds after arrival; -1: none
  double firstEarnedPurchase = -1;
  double longestIdle = 0;
  double walking = 0, waiting = 0, trading = 0, idle = 0;  // seconds in each
  bool finished = false;  // left through the gate, or every building bought on the last level
};

// One line: "level 1: 412.3 s, first purchase 6.1 s, ..."
std::string FormatBotStats(const BotLevelStats& s);

class Bot : public Behaviour {
 public:
  // Levels to finish before the bot is done; 0: play on until the last level is complete.
  int levels = 0;
  // The thumb it plays with (a test's); unset, it makes its own at its first frame.
  ScriptedInput* thumb = nullptr;

  BotActivity activity() const { return activity_; }
  const Step& step() const { return step_; }
  // Levels finished so far, and the one under way.
  const std::vector<BotLevelStats>& finished() const { return done_; }
  const BotLevelStats& current() const { return stats_; }
  // Its levels are finished, or the last level is complete.
  bool isDone() const {
    return stopped_ || (levels > 0 && static_cast<int>(done_.size()) >= levels);
  }
  // Told once for every finished level.
  Event<const BotLevelStats&> onLevel;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Arrive(City* city);
  void Finish(bool finished);
  void Count(float dt);
  void Decide(double now);
  bool Holds(double now) const;  // whether the step under way goes on
  void Steer(Vec3 to, float near);
  // The next point to steer at on the way round the walls; re-planned as the target
  // moves or now and then.
  Vec3 Waypoint(Vec3 from, Vec3 to);
  void Plan(Vec3 from, Vec3 to);
  void ReadBoxes();
  void MoneyChanged(int money, int delta, MoneyChange kind);
  void CheckPurchases(double now);

  std::unique_ptr<ScriptedInput> ownThumb_;
  ScriptedInput* thumb_ = nullptr;
  Ref<City> city_;
  std::unique_ptr<FarmReading> reading_;
  std::vector<Ref<Building>> buildings_;
  std::vector<BoxCollider*> boxes_;
  double boxesRead_ = -1;
  std::vector<Vec3> path_;
  struct Blocked {
    Vec3 at;
    double until;
  };
  std::vector<Blocked> blocked_;
  Vec3 plannedTo_;
  double planned_ = -1;
  Step step_;
  Ref<Transform> stepTarget_;  // alive check for the step's pointers
  double stepSince_ = 0, decided_ = -1, tradingSince_ = -1;
  bool trading_ = false;
  Vec3 lastPos_;
  double movedAt_ = 0, sidestepUntil_ = -1, deafSince_ = -1;
  Vec2 sidestep_;
  float circle_ = 0;
  bool led_ = false;
  bool straggler_ = false;   // back for an animal of the line that did not come round
  double atGateSince_ = -1;  // when he reached the gate with the line still coming  // the pen
                             // step's animals were brought to its gate
  BotActivity activity_ = BotActivity::Waiting;
  BotLevelStats stats_;
  std::vector<BotLevelStats> done_;
  double arrived_ = -1, idleSince_ = -1;
  int built_ = 0;
  long given_ = 0, spent_ = 0;  // money that came as lumps, money paid out
  bool listening_ = false;
  bool stopped_ = false;
};

}  // namespace hl
