// The soak: hours of game time headless, the levels in turn, watching that memory stays
// flat and that the money's books balance. Every ten minutes it moves on to the next
// level (after the last, the first again), so that the first hour has seen every level
// already; each hour it prints the resident memory and the books.
#pragma once

#include <cstddef>
#include <string>

namespace hl {

class Engine;
class MoneyLedger;

// Resident memory of this process in bytes, or 0 where it cannot be read.
size_t ResidentBytes();

class Soak {
 public:
  static constexpr double kHour = 3600;
  static constexpr double kLevelTurn = 600;
  // Memory may grow this share above the first hour's before the soak fails.
  static constexpr double kGrowth = 0.01;

  Soak(Engine& engine, const MoneyLedger& ledger) : engine_(engine), ledger_(ledger) {}
  // Whether the soak moves to the next level every kLevelTurn seconds; off when a player
  // (the bot) goes through the gates.
  bool turnLevels = true;
  // After each frame.
  void Frame();
  // The verdict, printed: memory after the first hour and at the end, and the books.
  bool Finish();

 private:
  void Hour();
  void NextLevel();
  Engine& engine_;
  const MoneyLedger& ledger_;
  double next_ = kHour, nextTurn_ = kLevelTurn;
  int hours_ = 0;
  size_t firstHour_ = 0, peak_ = 0;
};

}  // namespace hl
