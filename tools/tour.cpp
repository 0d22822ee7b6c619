// hayloft_tour FOLDER: a developer's screenshot tour of the game as it ships. It boots
// the real game on the real levels with a fresh save, plays it with a scripted thumb as
// the end-to-end tests do, and draws the moments a plain `hayloft --screenshot` cannot
// reach with the GL renderer at 1080 x 1920, one PNG each:
//   start.png    a new game's first frame: the first pay pad under the tutorial's arrow
//   tutorial.png the tutorial's arrow on its second spot, the shop's pad, the marker to it
//   cheats.png   the cheat menu, opened at its hidden spot, with the frame-rate readout
//   cheats_reset.png  its question before the save is wiped
//   settings.png the settings panel open over the farm, opened by its button
//   ring.png     the caught chickens following the farmer to the egg factory's pen
//   paddock.png  the factory at work: chickens in the pen, eggs on its output
//   queue.png    customers queueing at the egg shop and buying from its shelf
//   behind.png   the farmer behind the egg factory, its house dithered away so he shows
//   money_box.png  the money box open, its gift pouring onto the pile beside it
//   tip_box.png  the tip box at the egg shop counting its bonus down
//   station.png  the built upgrade station with its reward zone, and the bin
//   zone.png     the station's reward zone with its bubble, the farmer beside it
//   reward_button.png  a reward zone's button on the left of the screen
//   table.png    level 1's yarn table at work, wool in and yarn out
//   dog.png      the kennel's dog herding chickens towards the pen
//   gate.png     the open gate to the next level
//   level2.png   the arrival in level 2
//   truck.png    level 2's truck at the bay with its order board
//   milking.png  the farmer milking a cow by hand in level 2's open-air yard, close up
//   levelN.png, levelN_<name>.png  each level after the second, built, at the widest zoom:
//                on arrival and beside each factory, shop, portal, livestock truck, manager
// Every place is found from the level's objects, so the tour follows the layout when it
// moves. A step that does not happen ends the tour with a message and exit status 1.
// Needs a display: run it under `xvfb-run -a`.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/gl/gl_renderer.h"
#include "backend/gl/offscreen.h"
#include "backend/gl/png.h"
#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "farm/animal.h"
#include "farm/dog.h"
#include "farm/factory.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "farm/table_factory.h"
#include "game/game.h"
#include "platform/engine.h"
#include "player/camera_rig.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "rewards/reward_button.h"
#include "rewards/save_box.h"
#include "rewards/tip_box.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/customer.h"
#include "town/gate.h"
#include "town/manager.h"
#include "town/next_level.h"
#include "town/road.h"
#include "town/store.h"
#include "town/truck.h"
#include "town/tutorial.h"
#include "town/unlock_level.h"
#include "ui/cheats.h"
#include "ui/settings.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using test::Session;

constexpr int kWidth = 1080, kHeight = 1920;

// A step of the tour that did not happen.
struct Failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Expect(bool held, const std::string& what) {
  if (!held) throw Failed(what);
}

class Tour {
 public:
  Tour(Session& s, GlRenderer& renderer, fs::path folder)
      : s_(s), renderer_(renderer), folder_(std::move(folder)) {}

  // Draws the game as it stands and writes it to `name` in the folder.
  void Shoot(const char* name, const std::string& what) {
    Engine& e = s_.engine();
    e.render.SetScreenSize(kWidth, kHeight);
    renderer_.Render(e, kWidth, kHeight);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    renderer_.ReadPixels(pixels, w, h);
    std::string path = (folder_ / name).string();
    Expect(WritePng(path, w, h, pixels), "cannot write " + path);
    std::printf("hayloft_tour: %s: %s; %s\n", name, what.c_str(), Markers().c_str());
    std::fflush(stdout);
  }

  void Run() {
    Expect(s_.booted(), "the game did not boot (see the log above)");
    s_.engine().render.SetScreenSize(kWidth, kHeight);
    s_.engine().input.SetScreenSize(kWidth, kHeight);
    s_.Frames(90);  // the cover lifts
    Expect(s_.city() && s_.player() && s_.player()->enabled(), "no level and farmer after boot");
    // The thumb lands where a player's does, on the joystick's resting place low on the
    // screen, not over the farmer.
    s_.thumb().landing = {0.5f, 0.21f};
    // Rewards come without the house network, as with the cheat menu's advertisement
    // switch off: the zones are on offer at once and nothing paces interstitials.
    Data::SetAd(false);
    City* level1 = s_.city();

    Shoot("start.png", "a new game, " + std::to_string(Data::money()) + " coins");
    CheatMenu();
    SettingsPanel();
    auto* factory = test::Named<Factory>(s_, "EggFactory1");
    auto* shop = test::Named<Store>(s_, "Shop1");
    Expect(factory, "level 1 has no EggFactory1");
    Expect(shop, "level 1 has no Shop1");
    Expect(test::Buy(s_, factory), "the egg factory was not bought at its pay pad");
    Guide(shop);
    Expect(test::Buy(s_, shop), "the egg shop was not bought at its pay pad");
    int caught = Ring(factory);
    Pen(factory, caught);
    Queue(factory, shop);
    Behind(factory);
    Gate(level1);
    Milking();
    LaterLevels();
  }

 private:
  // A tap in the middle of an interface element, as a thumb gives it.
  void Press(Transform* element) {
    Vec2 corners[4];
    RectTransformOf(element->gameObject())->GetScreenCorners(corners);
    s_.thumb().Tap((corners[0] + corners[2]) * 0.5f);
  }

  // Opened with the money display's settings button, shot once it has scaled in, and
  // closed with its close button.
  void SettingsPanel() {
    Game* game = Game::active();
    Settings* panel = game->settings.get();
    Expect(panel && game->hud && game->hud->settings, "no settings panel or settings button");
    Press(game->hud->settings.get());
    Expect(s_.WaitFor([&] { return panel->enabled(); }, 2), "the settings button opened nothing");
    Shoot("settings.png", "the settings panel, zoom step " + std::to_string(Settings::zoom()));
    Press(panel->closeButton->transform());
    Expect(s_.WaitFor([&] { return !panel->isOpen(); }, 2),
           "the panel's close button did not close it");
  }

  // Where a player stands to trade with a stack: the middle of its trigger, which may lie
  // in front of the model that shows the stack.
  static Vec3 ZoneOf(Stack* stack) {
    Transform* t = stack->transform();
    Vec3 at = t->position();
    if (auto* box = stack->GetComponent<BoxCollider>()) at = t->TransformPoint(box->center);
    at.y = 0;
    return at;
  }

  // The screen markers drawn now, and what they point at.
  static std::string Markers() {
    Hud* info = Game::active()->hud.get();
    std::string all;
    for (auto [what, mark] : {std::pair{"build", info->build.get()},
                              {"tutorial", info->tutorial.get()},
                              {"dog", info->dog.get()},
                              {"truck", info->truck.get()}}) {
      if (!mark || !mark->canvas || !mark->canvas->enabled()) continue;
      std::string target = mark->target ? mark->target->gameObject()->name : "nothing";
      if (mark->target)
        if (auto* pad = mark->target->GetComponent<PayPad>())
          target = pad->owner()->name() + "'s pad";
      all += std::string(all.empty() ? "" : ", ") + what + " marker at " + target;
    }
    return all.empty() ? "no marker drawn" : all;
  }

  // The tutorial's arrow, grown on its next spot (the shop's pad), seen on the way there
  // from the bought factory.
  void Guide(Store* shop) {
    auto* guide = s_.city()->GetComponentInChildren<Tutorial>();
    Expect(guide, "level 1 has no tutorial");
    auto shown = [&] {
      return guide->coll && guide->coll->enabled() && guide->transform()->localScale().x > 0.99f;
    };
    Expect(s_.WaitFor(shown, 4), "the tutorial's second spot never showed");
    Vec3 pad = shop->payPad->transform()->position();
    Expect((guide->transform()->position() - pad).Length() < 0.01f,
           "the tutorial's second spot is not the shop's pad");
    Vec3 from = s_.player()->transform()->position();
    Vec3 back = from - pad;
    back.y = 0;
    s_.WalkTo(pad + back.Normalized() * 6.0f, 0.8f);
    s_.Frames(20);
    Shoot("tutorial.png", "the tutorial's arrow on " + shop->name() + "'s pad");
  }

  // Runs past the chickens so that they follow, and takes them round the pen to its gate
  // and in; ring.png is taken on the way, with the ring still full. Returns how many
  // followed.
  int Ring(Factory* factory) {
    Shepherd* ring = s_.player()->GetComponentInChildren<Shepherd>();
    Expect(ring, "the farmer has no ring");
    std::vector<Animal*> chickens;
    Transform* flock = s_.city()->transform()->Find("Chickens1");
    Expect(flock, "level 1 has no Chickens1");
    flock->gameObject()->GetComponentsInChildren(chickens, false);
    Expect(chickens.size() >= 3, "fewer than three chickens in Chickens1");
    for (Animal* a : chickens)
      if (!a->caught) s_.WalkTo(a->transform()->position(), 0.8f, 300);
    const int caught = static_cast<int>(ring->animals.size());
    Expect(caught >= 3, "only " + std::to_string(caught) + " chickens followed the ring");

    // The pen's gate is the gap in its front fence, on the side the factory's door and
    // output face; the way round keeps to the pen's open side, away from the building.
    Paddock* pen = factory->paddock.get();
    Transform* t = factory->transform();
    const Vec3 centre = pen->transform()->position();
    Vec3 front = t->rotation() * Vec3{0, 0, -1}, across = t->rotation() * Vec3{1, 0, 0};
    const Vec3 building = factory->model->position();
    float open = Vec3::Dot(centre - building, across) >= 0 ? 1.0f : -1.0f;
    float half = 2.6f;
    if (auto* box = pen->GetComponent<BoxCollider>())
      half = 0.5f * std::max(box->size.x * pen->transform()->lossyScale().x,
                             box->size.z * pen->transform()->lossyScale().z);
    const float off = half + 3.5f;
    const Vec3 gate = centre + front * off;
    std::vector<Vec3> way;
    Vec3 at = s_.player()->transform()->position();
    if (Vec3::Dot(at - centre, front) < half + 1)  // behind or beside the pen: round it
      way = {centre + across * (open * off) - front * off,
             centre + across * (open * off) + front * off};
    way.push_back(gate);

    bool shot = false;
    bool lastLeg = false;
    s_.afterFrame = [&] {
      // Half way along the last leg to the gate, still walking, with all of them behind.
      Vec3 p = s_.player()->transform()->position();
      if (!shot && lastLeg && s_.thumb().isHolding() &&
          static_cast<int>(ring->animals.size()) == caught && (p - gate).Length() < 0.5f * off) {
        shot = true;
        Shoot("ring.png", std::to_string(caught) + " chickens following on the way to the pen");
      }
    };
    for (size_t i = 0; i < way.size(); ++i) {
      lastLeg = i + 1 == way.size();
      Expect(s_.WalkTo(way[i], 0.8f), "the ring never reached the paddock's gate");
    }
    // The ring moves only while the farmer does: on to the pen's back fence, so that the
    // chickens trailing him come through the gate and touch the pen.
    Expect(s_.WalkTo(centre, 1.0f), "the ring never reached the paddock");
    s_.WalkTo(centre - front * (half - 0.8f), 0.5f, 120);
    s_.afterFrame = nullptr;
    if (!shot) Shoot("ring.png", "the ring at the pen (it lost chickens before the gate)");
    Expect(s_.WaitFor([&] { return ring->isEmpty(); }, 4), "the ring did not empty into the pen");
    return caught;
  }

  // Steps back out of the gate and waits for the pen and the output to fill up.
  void Pen(Factory* factory, int caught) {
    Paddock* pen = factory->paddock.get();
    Stack* out = factory->output.get();
    Vec3 front = factory->transform()->rotation() * Vec3{0, 0, -1};
    const Vec3 centre = pen->transform()->position();
    // Between the gate and the output, so that both are in the picture.
    Vec3 stand = (centre + out->transform()->position()) * 0.5f + front * 3.0f;
    Expect(s_.WalkTo(stand, 0.8f), "could not step out of the pen");
    Expect(s_.WaitFor([&] { return out->count() >= 2 && pen->count() >= 1; }, 3.0f * caught),
           "the factory laid no eggs while chickens were in its pen");
    Shoot("paddock.png", std::to_string(pen->count()) + " chickens in the pen, " +
                             std::to_string(out->count()) + " eggs on the output");
  }

  // Walks round to the back of the factory's house, where it stands between the camera
  // and him.
  void Behind(Factory* factory) {
    Transform* house = factory->model.get();
    auto* walls = house ? house->GetComponent<BoxCollider>() : nullptr;
    Expect(walls, "the egg factory's house has no walls");
    Vec3 back = house->TransformPoint(walls->center + Vec3{0, 0, walls->size.z * 0.5f + 0.9f});
    Expect(s_.WalkRound({back.x, 0, back.z}, 0.6f), "could not walk behind the egg factory");
    s_.Frames(20);
    std::vector<MeshRenderer*> parts;
    house->GetComponentsInChildren(parts);
    int faded = 0;
    for (MeshRenderer* p : parts) faded += p->fade > 0.3f;
    Shoot("behind.png", std::to_string(faded) + " of the house's " + std::to_string(parts.size()) +
                            " parts faded");
  }

  // Carries every egg to the shop's shelf; queue.png is taken while a customer at the
  // counter takes eggs from it with others waiting behind.
  void Queue(Factory* factory, Store* shop) {
    Stack* out = factory->output.get();
    Stack* carry = s_.player()->stack.get();
    Stack* shelf = shop->input.get();
    Expect(s_.WaitFor([&] { return factory->paddock->isEmpty(); }, 30), "the pen never emptied");
    s_.Frames(150);  // the last egg lands on the output
    // Standing at the counter (the pick-up) and stopped in the queue behind it.
    auto atCounter = [&] {
      int n = 0;
      for (const Ref<Customer>& c : shop->customers)
        n += c && c->road && c->road->mode == Mode::In && !c->isMoving;
      return n;
    };
    auto waiting = [&] {
      int n = 0;
      for (const Ref<Customer>& c : shop->customers)
        n += c && c->road && c->road->mode == Mode::None && !c->isMoving;
      return n;
    };
    int stocked = 0;
    bool shot = false;
    auto shoot = [&] {
      shot = true;
      Shoot("queue.png", std::to_string(atCounter()) + " customer at the counter, " +
                             std::to_string(waiting()) + " queueing, " +
                             std::to_string(shelf->count()) + " eggs on the shelf");
    };
    s_.afterFrame = [&] {
      Vec3 d = s_.player()->transform()->position() - ZoneOf(shelf);
      d.y = 0;
      if (!shot && stocked > 0 && !s_.thumb().isHolding() && d.Length() < 3 && shelf->count() > 0 &&
          atCounter() > 0 && waiting() >= 2)
        shoot();
    };
    while (out->count() > 0) {
      Expect(s_.WalkTo(ZoneOf(out), 1.0f), "the farmer never reached the eggs");
      Expect(
          s_.WaitFor([&] { return carry->isFull() || out->count() == 0; }, 4) && carry->count() > 0,
          "the farmer picked up no eggs");
      int load = carry->count();
      Expect(s_.WalkTo(ZoneOf(shelf), 1.0f), "the farmer never reached the shelf");
      stocked += load;
      Expect(s_.WaitFor([&] { return carry->count() == 0; }, 4), "the shelf took no eggs");
    }
    if (!shot)
      Expect(s_.WaitFor([&] { return shot; }, 20),
             "no customer came to the counter for the " + std::to_string(stocked) +
                 " eggs stocked (" + std::to_string(shelf->count()) + " left on the shelf)");
    s_.afterFrame = nullptr;
  }

  // The hidden spot pressed as a finger does (in this development build once is enough),
  // the frame-rate readout switched on from the menu, then the menu closed again.
  void CheatMenu() {
    Cheats* cheats = Cheats::active();
    Expect(cheats && cheats->spot && cheats->menu, "the game has no cheat menu");
    auto tap = [&](Transform* t) {
      Vec2 c[4];
      RectTransformOf(t->gameObject())->GetScreenCorners(c);
      s_.thumb().Tap((c[0] + c[2]) * 0.5f);
      s_.Frames(20);
    };
    tap(cheats->spot->transform());
    Expect(cheats->isOpen(), "a press of the hidden spot did not open the cheat menu");
    Transform* fps = cheats->menu->Find("Fps");
    Expect(fps, "the cheat menu has no frame-rate button");
    tap(fps);
    Expect(cheats->fps->gameObject()->activeSelf(), "the frame-rate readout did not come on");
    Shoot("cheats.png", "the cheat menu open, the readout at " + cheats->fps->text);
    tap(cheats->menu->Find("Reset"));
    Expect(cheats->isAsking(), "the reset button did not ask first");
    Shoot("cheats_reset.png", "the cheat menu asks before it wipes the save");
    tap(cheats->keep->transform());
    Expect(!cheats->isAsking(), "keep left the question open");
    tap(cheats->menu->Find("Close"));
    Expect(!cheats->isOpen(), "the close button left the cheat menu open");
  }

  // With every list complete the boxes and the station stand: the farmer visits each.
  // The rewards are granted as the zone grants them, without waiting for an advertisement.
  void Owners(City* level) {
    level->SetBuildings();  // the boxes see the finished main chain
    SaveBox* box = level->saveBox.get();
    Expect(box && box->reward, "level 1 has no money box with a reward");
    Expect(s_.WalkRound(box->transform()->position() + Vec3{1.5f, 0, -3.5f}, 1.5f, 1800),
           "the farmer never reached the money box");
    box->reward->onReceive.Invoke();
    s_.Frames(150);
    Shoot("money_box.png", std::to_string(box->moneyStack->count()) + " coins poured so far");
    TipBox* tips = level->tipBox.get();
    Expect(tips && tips->reward, "level 1 has no tip box with a reward");
    Expect(s_.WalkRound(tips->transform()->position() + Vec3{0, 0, -4}, 1.5f, 1800),
           "the farmer never reached the tip box");
    tips->reward->onReceive.Invoke();
    s_.Frames(90);
    Shoot("tip_box.png", "tipping: " + tips->timer->text);
    auto* station = test::Named<Building>(s_, "UpgradeStation1");
    Expect(station, "level 1 has no UpgradeStation1");
    Expect(s_.WalkRound(station->transform()->position() + Vec3{3, 0, -4.5}, 1.5f, 1800),
           "the farmer never reached the upgrade station");
    s_.Frames(30);
    Shoot("station.png", "the station, its zone and the bin");
    // The station's zone with its bubble, the farmer a step from it; and the menu's button
    // for a zone on offer.
    Reward* strength = station->GetComponentInChildren<Reward>(true);
    Expect(strength, "the upgrade station has no reward zone");
    Expect(s_.WaitFor([&] { return strength->isOffered(); }, 5),
           "the station's zone is not offered");
    Expect(s_.WalkRound(strength->transform()->position() + Vec3{0, 0, -3.2f}, 0.8f, 900),
           "the farmer never came up to the station's zone");
    s_.Frames(40);
    Shoot("zone.png", "the station's reward zone and its bubble");
    auto shownButton = [&] {
      std::vector<RewardButton*> buttons;
      CurrentScene().FindObjectsOfType(buttons);
      for (RewardButton* b : buttons)
        if (b->gameObject()->activeInHierarchy() && b->reward) return true;
      return false;
    };
    Expect(s_.WaitFor(shownButton, 30), "no reward button came on screen");
    s_.Frames(30);
    Shoot("reward_button.png", "a reward button on the left of the screen");
    auto* table = test::Named<TableFactory>(s_, "YarnTable1");
    Expect(table && table->input && table->output && table->level() > 0,
           "level 1's yarn table is not built");
    Pool* pool = Pool::active();
    Expect(pool, "no item pool");
    for (int i = 0; i < 4; ++i)
      table->input->Push(pool->Get(ItemType::Wool, table->input->transform()));
    Expect(s_.WalkRound(table->transform()->position() + Vec3{0, 0, -4}, 1.5f, 1800),
           "the farmer never reached the yarn table");
    Expect(s_.WaitFor([&] { return table->output->count() > 0; }, 10),
           "the yarn table made no yarn");
    Shoot("table.png", std::to_string(table->output->count()) + " yarn made, " +
                           std::to_string(table->input->count()) + " wool waiting");
    // The kennel's dog sent to work, as a petting does: it rounds up chickens for the pen.
    auto* dog = level->GetComponentInChildren<Dog>(true);
    Expect(dog && dog->energy, "level 1 has no working dog");
    dog->AddEnergy(1, 60);
    auto* ring = dog->GetComponentInChildren<Shepherd>(true);
    Expect(ring, "the dog has no ring");
    Expect(s_.WaitFor([&] { return ring->animals.size() >= 2; }, 30), "the dog caught no chickens");
    s_.Frames(30);
    Expect(s_.WalkRound(dog->transform()->position() + Vec3{5, 0, -4}, 2.5f, 900),
           "the farmer never reached the dog");
    Shoot("dog.png", "the dog at work, " + std::to_string(ring->animals.size()) +
                         " chickens in its ring (the rest brought to the pen)");
  }

  // Level 2 built up: its truck brakes at the bay with its order board.
  void TruckAtTheBay() {
    City* level2 = s_.city();
    level2->ForceUnlock();
    auto* truck = level2->GetComponentInChildren<Truck>(true);
    Expect(truck, "level 2 has no truck");
    auto atBay = [&] { return truck->list && truck->list->gameObject()->activeInHierarchy(); };
    Expect(s_.WaitFor(atBay, 90), "no truck came to the bay");
    Expect(s_.WalkRound(truck->transform()->position() + Vec3{3, 0, -3}, 2.0f, 1800),
           "the farmer never reached the truck");
    Expect(atBay(), "the truck left the bay before the farmer came");
    Shoot("truck.png", "the truck at the bay asks for " + std::to_string(truck->orderSize()));
  }

  // Unlocks everything, walks up to the open gate, and through it.
  void Gate(City* level1) {
    Expect(level1->unlockLevel && level1->unlockLevel->nextLevel,
           "level 1 has no gate to the next level");
    NextLevel* gate = level1->unlockLevel->nextLevel.get();
    level1->ForceUnlock();
    // Skipped ahead as the cheat menu does: the tutorial's marker has nothing left to show.
    if (auto* guide = level1->GetComponentInChildren<Tutorial>()) guide->ForceComplete();
    s_.Frames(120);  // the wings swing open, the buildings come up
    Owners(level1);
    const Vec3 at = gate->transform()->position();
    Expect(s_.WalkRound(at, 5.0f, 1800), "the farmer never reached the gate");
    Expect(s_.city() == level1, "walked into another level before the gate");
    Shoot("gate.png", "the open gate, the farmer in front of it");
    Vec3 through = at - s_.player()->transform()->position();
    through.y = 0;
    s_.WalkTo(at + through.Normalized() * 3.0f, 0.3f);
    Expect(s_.city() && s_.city() != level1, "walking through the open gate did not leave level 1");
    Shoot("level2.png", "arrived in " + s_.city()->name());
    TruckAtTheBay();
  }

  // Builds level 2's open-air milk yard, puts a cow of the herd into its pen, and takes
  // milking.png half way through the milking, in the camera's close view.
  void Milking() {
    auto* yard = test::Named<Factory>(s_, "MilkYard2");
    Expect(yard && yard->paddock, "level 2 has no MilkYard2 with a pen");
    yard->ForceUpgrade();
    yard->RestartInvokes(1);
    auto* cow = test::Named<Animal>(s_, "Cow0");
    Expect(cow, "level 2 has no Cow0");
    yard->paddock->LetOut(cow);
    Expect(s_.WaitFor([&] { return yard->paddock->isEmpty(); }, 5), "the yard never took the cow");
    // The cow walks in and stops by him (d/2), then half the milking (d/4).
    s_.Frames(static_cast<int>(yard->duration * 0.75f * 60));
    Expect(!s_.player()->enabled(), "the farmer is not at work in the yard");
    Shoot("milking.png", "the farmer milking by hand in the close view");
  }

  // Every level after the second, loaded as a stored level loads, built in full, from the
  // widest zoom: where the farmer arrives, and beside each factory and shop.
  void LaterLevels() {
    Data::Set("Zoom", 2);
    int levels = static_cast<int>(Game::active()->cityPrefabs.size());
    for (int level = 2; level < levels; ++level) {
      Data::SetLevel(level);
      Game::active()->Load();
      s_.Frames(120);
      City* c = s_.city();
      Expect(c && Data::level() == level, "level " + std::to_string(level + 1) + " did not load");
      if (CameraRig* rig = CameraRig::active()) rig->UpdateZoom(0);
      c->ForceUnlock();
      s_.Frames(90);
      const std::string n = std::to_string(level + 1);
      Shoot(("level" + n + ".png").c_str(), "arrived in " + c->name() + ", built");
      std::vector<Building*> buildings;
      c->GetComponentsInChildren(buildings, true);
      std::vector<Transform*> spots;
      for (Building* b : buildings)
        if (dynamic_cast<Factory*>(b) || dynamic_cast<Store*>(b)) spots.push_back(b->transform());
      // The level's own pieces: the portal, the livestock truck, the managers.
      std::vector<::hl::Gate*> portals;
      c->GetComponentsInChildren(portals, true);
      for (::hl::Gate* g : portals) spots.push_back(g->transform());
      std::vector<LivestockTruck*> trucks;
      c->GetComponentsInChildren(trucks, true);
      for (LivestockTruck* t : trucks) spots.push_back(t->transform());
      std::vector<Manager*> managers;
      c->GetComponentsInChildren(managers, true);
      for (Manager* m : managers) spots.push_back(m->transform());
      for (Transform* spot : spots) {
        s_.player()->transform()->SetPosition(spot->position() + Vec3{0, 0, -6});
        s_.Frames(90);
        Shoot(("level" + n + "_" + spot->name() + ".png").c_str(), spot->name());
      }
    }
  }

  Session& s_;
  GlRenderer& renderer_;
  fs::path folder_;
};

}  // namespace
}  // namespace hl

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: hayloft_tour FOLDER\n"
                 "  plays a new game with a scripted thumb and writes its pictures (start.png,\n"
                 "  tutorial.png, ring.png, ... level2.png, truck.png, milking.png) into FOLDER\n"
                 "  (under no display: xvfb-run -a hayloft_tour FOLDER)\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "hayloft_tour: cannot make %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  hl::OffscreenContext context;
  std::string error;
  if (!context.Open(error)) {
    std::fprintf(stderr, "hayloft_tour: no GL: %s (run under xvfb-run -a)\n", error.c_str());
    return 3;
  }
  hl::GlRenderer renderer;
  if (!renderer.Init(error)) {
    std::fprintf(stderr, "hayloft_tour: %s\n", error.c_str());
    return 1;
  }
  hl::test::TempDir save("hayloft-tour");  // a new game every time
  hl::test::Session session(save.path);
  try {
    hl::Tour(session, renderer, folder).Run();
  } catch (const hl::Failed& f) {
    session.afterFrame = nullptr;  // it may hold the failed step's locals
    std::fprintf(stderr, "hayloft_tour: %s\n", f.what());
    return 1;
  }
  return 0;
}
