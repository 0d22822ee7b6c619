// A level: the scene root the game builds from a level template and destroys whole. It
// decides what can be bought and in which order: the main chain (markables) and three
// side lists each reveal one unbuilt building at a time, a side list opening once the
// main chain has passed its threshold; the HUD's build marker points at the one next
// purchase. With every list complete the unlock building appears, whose purchase opens
// the gate to the next level. Progress lives in four stored indices per city name.
#pragma once

#include <string>
#include <vector>

#include "core/level.h"
#include "core/types.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Building;
class Player;
class SaveBox;
class TipBox;
class Tutorial;
class UnlockLevel;

class City : public Level {
 public:
  Ref<Tutorial> tutorial;
  Ref<Player> player;
  Ref<Transform> portal;  // arrival point through a level gate; may be empty
  Ref<UnlockLevel> unlockLevel;
  Ref<TipBox> tipBox;                    // offered from its place on the main chain; may be empty
  Ref<SaveBox> saveBox;                  // likewise
  std::vector<Ref<Building>> markables;  // the main chain, in order
  std::vector<Ref<Building>> zones1, zones2, zones3;
  int zone1Min = 3, zone2Min = 3, zone3Min = 3;
  int startMoney = 0;  // coins given on the first visit (stored under name + "Gift")

  static void Reflect(Fields<City>& f);

  // Stored under the city's name + "marked", "zone1", "zone2", "zone3".
  int marked() const;
  void SetMarked(int value);
  int zone1() const;
  void SetZone1(int value);
  int zone2() const;
  void SetZone2(int value);
  int zone3() const;
  void SetZone3(int value);
  // The stored index of list `kind`, and the list itself.
  int Index(IndexType kind) const;
  void SetIndex(IndexType kind, int value);
  const std::vector<Ref<Building>>& List(IndexType kind) const;

  // Entered through a level gate (set by the game right after building the city): the
  // player stands at the arrival point and the camera jumps to him there.
  void Arrive();
  // Reveals what can be bought now and points the build marker at the next purchase.
  void SetBuildings();
  // A building of list `kind` was built: step that list on and re-evaluate after `delay`.
  void NextIndex(IndexType kind, float delay);
  // Builds everything at once (the cheat menu): no marker update, no reveal.
  void ForceUnlock();
  // Brings every running tween to its end, destroys the city and clears the item pool.
  void Destroy();
  // The building the build marker was last pointed at; null while it is hidden.
  Building* pointed() const;

 protected:
  void Awake() override;
  void Start() override;

 private:
  bool isComplete(IndexType kind) const;
  void Built(Building* building, float delay);
  void Mark(Building* building);
  void HideMark();
  std::string key(const char* suffix) const { return name() + suffix; }
  Ref<Building> pointed_;
};

}  // namespace hl
