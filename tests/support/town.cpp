/*
 * Writes small town levels as JSON text, registers them as templates and has the game load them,
 * so a test gets its city through the game's own loading. Text from the building function is
 * nested in the city's, LoadLevels registers the result, and Reload brings it to life. The lookups
 * cache nothing and start from the game's current city on each call, so after a reload they answer
 * from the new one.
 */
#include "support/town.h"

#include <gtest/gtest.h>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "game/game.h"
#include "player/player.h"
#include "services/config.h"
#include "shared/hud.h"
#include "town/city.h"

namespace hl::test {
namespace {

// Fixed notation with six decimals: 2.5 becomes 2.500000, and a tiny value becomes 0.000000 rather
// than an exponent.
std::string Num(float v) { return std::to_string(v); }

}  // namespace

std::string BuildingJson(const std::string& name, float x, int cost, const std::string& fields,
                         const std::string& component, const std::string& parent) {
  // The parent only lengthens the reference paths: "Coop" in "Yard" refers to $Yard/Coop/Model.
  // The caller still has to nest the returned text under that parent.
  std::string path = parent.empty() ? name : parent + "/" + name;
  return R"({"name": ")" + name + R"(", "position": [)" + Num(x) + R"(, 0, 0], "components": {")" +
         component + R"(": {"model": "$)" + path + R"(/Model", "payPad": "$)" + path +
         R"(/Pad", "costs": [)" + std::to_string(cost) + "]" +
         (fields.empty() ? "" : ", " + fields) +
         R"(}}, "children": [
      {"name": "Model", "position": [0, 1, 4], "components": {"MeshRenderer": {"mesh": "Cube"}}},
      {"prefab": "town/pay_pad", "name": "Pad"}]})";
}

std::string CityJson(const std::string& name, const std::string& fields,
                     const std::vector<std::string>& children) {
  // The player comes first, so the list is never empty and every child can simply be preceded by a
  // comma.
  std::string list = R"({"prefab": "player", "name": "Player", "position": [0, 0, -10]})";
  for (const std::string& c : children) list += ",\n" + c;
  return R"({"name": ")" + name + R"(", "components": {"City": {"player": "$Player")" +
         (fields.empty() ? "" : ", " + fields) + R"(}}, "children": [)" + list + "]}";
}

TownWorld::TownWorld() : GameWorld(HAYLOFT_ASSETS) {
  config = Make<Config>("Config");
  config->Initialize();
  // The joystick as the persistent scene has it, so a scripted thumb steers the player.
  Build(R"({"name": "Joystick", "components": {"Canvas": {"sortOrder": 10},
      "Joystick": {"canvas": "$", "area": "$Area", "point": "$Area/Point"}},
    "children": [{"name": "Area", "position": [0, -560, 0], "components": {"RectTransform": {"sizeDelta": [400, 400]}},
      "children": [{"name": "Point", "components": {"RectTransform": {"sizeDelta": [180, 180]}}}]}]})");
  shell = BuildShell();
  // The test HUD's settings button sits at the screen's centre, where the scripted thumb
  // presses: put it in a corner, as the real HUD has it, so the press reaches the joystick.
  shell.hud->settings->SetLocalPosition({400, 850, 0});
  pool = MakePool({ItemType::Money, ItemType::Egg});
}

City* TownWorld::LoadLevels(const std::vector<std::string>& cities) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < cities.size(); ++i) {
    // The position in the vector becomes the level number, so cities[0] is registered as
    // levels/town0.json.
    paths.push_back("levels/town" + std::to_string(i) + ".json");
    templates->AddFile(paths.back(), cities[i]);
  }
  shell.game->cityPrefabs = paths;
  return Reload();
}

City* TownWorld::Reload() {
  shell.game->Load();  // no cover in the test shell: the swap happens at once
  Advance(0.1f);       // creation, first activation, the first reveal
  // The engine's log is captured, not echoed, so its lines are reported here to show why no city
  // came up.
  if (!city())
    for (const std::string& line : engine.log.lines) ADD_FAILURE() << line;
  EXPECT_NE(city(), nullptr);
  return city();
}

City* TownWorld::city() const { return shell.game->city.get(); }
Player* TownWorld::player() const { return shell.game->player(); }

// Sets a total rather than adding to it: with 30 held, asking for 100 adds 70 and asking for 10
// adds -20.
void TownWorld::GiveMoney(int n) { Wallet::Add(n - Wallet::money(), MoneyChange::Lump); }

int TownWorld::money() const { return Data::money(); }

Building* TownWorld::building(const std::string& name) const {
  std::vector<Building*> all;
  if (City* c = city()) c->GetComponentsInChildren(all, true);
  for (Building* b : all)
    if (b->name() == name) return b;
  ADD_FAILURE() << "no building " << name;
  return nullptr;
}

PayPad* TownWorld::pad(const std::string& name) const {
  Building* b = building(name);
  // A missing building has already been reported as a failure; one without a pad gives null
  // silently.
  return b ? b->payPad.get() : nullptr;
}

std::string TownWorld::label(const std::string& name) const {
  PayPad* u = pad(name);
  return u && u->costText ? u->costText->text : "";
}

void TownWorld::RemoteFactors(const std::string& text) {
  // Read before the flag is set below, since it decides how the text is delivered.
  bool first = !analytics().isReady;
  analytics().remote["factors"] = text;
  analytics().isReady = true;
  if (first)
    Advance(1.0f);  // the configuration polls once a second until values are ready
  else
    analytics().DeliverRemoteUpdate();
  Frame();
}

void TownWorld::StepOn(const std::string& name) {
  // Moves the player at once, without running a frame, so the caller must advance the world before
  // the pad can react.
  if (PayPad* u = pad(name)) player()->transform()->SetPosition(u->money->transform()->position());
}

void TownWorld::StepOff() { player()->transform()->SetPosition({0, 0, -10}); }

}  // namespace hl::test
