// The one top-level object of a run. It lives in the persistent scene, holds the links
// to the screen interface and the list of level templates, and loads levels behind a
// cover: fade in, destroy the old city, build the new one, fade out, then hand the
// player the joystick. Seen from Load: the old city goes at 0.5 s, the new one exists
// from 0.75 s, the player can move from 1.25 s.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace hl {

class Cheats;
class City;
class Hud;
class Player;
class RewardMenu;
class Settings;
class TemplateLibrary;

class Game : public Behaviour {
 public:
  Ref<Hud> hud;
  Ref<Image> load;                       // the loading cover
  std::vector<std::string> cityPrefabs;  // level templates, below the asset root
  Ref<City> city;
  Ref<RewardMenu> rewards;     // the reward menu, which outlives the levels
  Ref<Cheats> cheats;          // the hidden test menu
  Ref<hl::Settings> settings;  // the settings panel

  static void Reflect(Fields<Game>& f);
  static Game* active();
  // Declares what a level template must be: a City on its root, checked when a level
  // loads and by `hayloft --check`.
  static void DeclareLevels(TemplateLibrary& templates);

  Player* player() const;
  // (Re)loads the stored level; `throughGate`: the player arrives at the new level's
  // arrival point. A request while a load is under way starts the timeline again from
  // the cover's current alpha, so the latest stored level wins and exactly one city
  // exists once the cover is gone.
  void Load(bool throughGate = false);
  // Load, with `betweenLevels` run once the old city is gone and before the next is
  // built: a progress reset wipes the save there, where nothing of the old level is left
  // to write its values back.
  void LoadAfter(std::function<void()> betweenLevels);
  // Opens the settings panel; the money display's settings button asks for it.
  void Settings();

  bool isLoading() const { return loading_.IsAlive(); }

 protected:
  void Awake() override;

 private:
  void ClampLevel();
  void SwapCity();
  void BuildCity();
  void Reveal();
  void LeaveThroughGate() { Load(true); }
  Tween loading_;
  bool throughGate_ = false;
  std::function<void()> betweenLevels_;
  static inline Ref<Game> active_;
};

}  // namespace hl
