// The player: steering by the joystick's state, dust, and trading with the stacks it
// walks into.
#include <gtest/gtest.h>

#include <climits>

#include "core/data.h"
#include "core/stack.h"
#include "platform/engine.h"
#include "player/control.h"
#include "player/player.h"
#include "support/game_world.h"
#include "town/upgrade.h"

namespace hl {
namespace {

using test::GameWorld;

class PlayerTest : public ::testing::Test {
 protected:
  GameWorld w;
  Pool* pool = w.MakePool({ItemType::Egg, ItemType::Money});
  Player* player = nullptr;

  void SetUp() override {
    GameObject* g = w.Build(R"({"name": "Player", "layer": "Player", "components": {
        "Rigidbody": {}, "SphereCollider": {"radius": 0.7},
        "Player": {"model": "$Model", "body": "$", "stack": "$Back", "money": "$Wallet", "dust": "$Dust"}},
      "children": [
        {"name": "Trigger", "components": {"SphereCollider": {"radius": 1.2, "isTrigger": true}}},
        {"name": "Model"},
        {"name": "Back", "components": {"Stack": {"size": [1, 3, 1]}}},
        {"name": "Wallet", "components": {"Stack": {"isPool": true, "type": "Money", "size": [1, 100000, 1]}}},
        {"name": "Dust", "components": {"ParticleSystem": {"preset": "Dust", "looping": true}}}]})");
    ASSERT_NE(g, nullptr);
    player = g->GetComponent<Player>();
  }
  void Steer(Vec3 joystick) {
    Control::stay = joystick.SqrLength() > 0;
    Control::direction = joystick;
  }
  // A stack of `fields` with its trigger on the zone layer, `z` units in front of the
  // player, as level files place them.
  Stack* Counter(const std::string& name, const std::string& fields, float z = 3) {
    GameObject* g = w.Build(R"({"name": ")" + name + R"(", "layer": "Zone", "position": [0, 0, )" + std::to_string(z) +
                            R"(], "components": {"Stack": {)" + fields +
                            R"(}, "BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}}})");
    return g->GetComponent<Stack>();
  }
};

TEST_F(PlayerTest, FullDeflectionUpRunsAtSpeedAlongPlusZ) {
  Steer({0, 1, 0});
  w.Advance(0.1f);
  EXPECT_NEAR(player->body->velocity.z, 15, 1e-4);
  EXPECT_NEAR(player->body->velocity.x, 0, 1e-4);
  EXPECT_NEAR(player->model->forward().z, 1, 1e-4);
  EXPECT_TRUE(player->dust->isPlaying());
}

TEST_F(PlayerTest, HalfDeflectionKeepsTheDustStopped) {
  Steer({0, 0.5f, 0});
  w.Advance(0.1f);
  EXPECT_NEAR(player->body->velocity.z, 7.5f, 1e-4);
  EXPECT_FALSE(player->dust->isPlaying()) << "squared length 0.25 is not above 0.25";
  Steer({0, 0.51f, 0});
  w.Advance(0.05f);
  EXPECT_TRUE(player->dust->isPlaying());
}

TEST_F(PlayerTest, ReleasingSlidesToRestUnderDrag) {
  Steer({1, 0, 0});
  w.Advance(0.5f);
  float x = player->transform()->position().x;
  EXPECT_GT(x, 5);
  Steer({});
  Control::direction = {};
  w.Advance(1.5f);
  EXPECT_NEAR(player->body->velocity.Length(), 0, 1e-3);
  EXPECT_FLOAT_EQ(player->body->drag, 10);
  EXPECT_LT(player->transform()->position().x - x, 2) << "drag 10 stops it within a couple of units";
  EXPECT_FALSE(player->dust->isPlaying());
}

TEST_F(PlayerTest, AnOutPileFillsTheCarryStackOnePerPopTime) {
  Stack* pile = Counter("Pile", R"("size": [1, 5, 1], "mode": "Out", "popTime": 0.1)");
  for (int i = 0; i < 4; ++i) pile->Push(pool->Get(ItemType::Egg, pile->transform()));
  w.Advance(0.3f);  // let the eggs land; the player stands 3 units away, out of reach
  EXPECT_EQ(player->stack->count(), 0);
  player->transform()->SetPosition({0, 0, 2});
  w.Advance(0.25f);
  EXPECT_EQ(player->stack->count(), 2);
  w.Advance(1);
  EXPECT_EQ(player->stack->count(), 3) << "the carry stack holds its three layers";
  EXPECT_TRUE(player->stack->isFull());
}

TEST_F(PlayerTest, AMoneyCounterTakesFromTheMoneyStack) {
  player->money->SetCount(5, -1);
  Stack* counter = Counter("Bank", R"("size": [1, 100, 1], "type": "Money", "isPool": true, "mode": "In")");
  player->transform()->SetPosition({0, 0, 2});
  w.Advance(0.35f);
  EXPECT_EQ(counter->count(), 3);
  EXPECT_EQ(player->money->count(), 2);
  EXPECT_EQ(player->stack->count(), 0);
}

struct ZoneStandIn : Upgrade {
  int enters = 0, exits = 0;
  void PlayerEnter() override { ++enters; }
  void PlayerExit() override { ++exits; }
};

TEST_F(PlayerTest, APayZoneOnlyHearsThePlayerEnterAndLeave) {
  Stack* zone = Counter("Zone", R"("size": [1, 100, 1], "type": "Money", "isPool": true, "mode": "In")");
  auto* standIn = zone->gameObject()->AddComponent<ZoneStandIn>();
  player->money->SetCount(5, -1);
  player->transform()->SetPosition({0, 0, 2});
  w.Advance(0.5f);
  EXPECT_EQ(standIn->enters, 1);
  EXPECT_TRUE(zone->sources.empty()) << "the player adds no source to a pay zone";
  EXPECT_EQ(player->money->count(), 5);
  player->transform()->SetPosition({0, 0, -5});
  w.Advance(0.1f);
  EXPECT_EQ(standIn->exits, 1);
}

TEST_F(PlayerTest, LeavingAPileStopsThePull) {
  Stack* pile = Counter("Pile", R"("size": [1, 5, 1], "mode": "Out", "popTime": 0.1)");
  for (int i = 0; i < 4; ++i) pile->Push(pool->Get(ItemType::Egg, pile->transform()));
  player->transform()->SetPosition({0, 0, 2});
  w.Advance(0.15f);
  player->transform()->SetPosition({0, 0, -6});
  w.Advance(1);
  EXPECT_EQ(player->stack->count(), 1);
  EXPECT_TRUE(player->stack->sources.empty());
}

TEST_F(PlayerTest, RemoveMoneyChangesCountAndStoreAlike) {
  Data::SetMoney(20);
  player->money->SetCount(20, -1);
  player->RemoveMoney(7);
  EXPECT_EQ(player->money->count(), 13);
  EXPECT_EQ(Data::money(), 13);
}

TEST_F(PlayerTest, ToggleOffStopsTheBodyAndHidesThePile) {
  Steer({0, 1, 0});
  w.Advance(0.1f);
  player->Toggle(false);
  EXPECT_FALSE(player->enabled());
  EXPECT_TRUE(player->body->isKinematic);
  EXPECT_EQ(player->body->velocity, Vec3::Zero());
  EXPECT_FALSE(player->stack->gameObject()->activeSelf());
  Vec3 at = player->transform()->position();
  w.Advance(0.5f);
  EXPECT_EQ(player->transform()->position(), at);
  player->Toggle(true);
  EXPECT_TRUE(player->enabled());
  EXPECT_FALSE(player->body->isKinematic);
  EXPECT_TRUE(player->stack->gameObject()->activeSelf());
}

// Which looks of the player are drawn: "body" for its own, "skinN" for skins[N].
std::string Drawn(Player* p) {
  std::string out;
  auto drawn = [](Transform* root) {
    std::vector<Renderer*> parts;
    root->GetComponentsInChildren(parts);
    return std::any_of(parts.begin(), parts.end(), [](Renderer* r) { return r->isDrawn(); });
  };
  if (drawn(p->animator->bones.hips.get())) out += "body ";
  for (size_t i = 0; i < p->skins.size(); ++i)
    if (drawn(p->skins[i]->transform())) out += "skin" + std::to_string(i) + " ";
  return out;
}

TEST(PlayerSkins, NextSkinStepsThroughTheLooksAndStopsAtEitherEnd) {
  GameWorld w(HAYLOFT_ASSETS);
  GameObject* g = w.Build(R"({"prefab": "player"})");
  ASSERT_NE(g, nullptr);
  auto* p = g->GetComponent<Player>();
  w.Frame();
  ASSERT_EQ(p->skins.size(), 3u) << "the prefab's looks: a chicken, a sheep, a cow";
  EXPECT_EQ(p->skinIndex, -1);
  EXPECT_EQ(Drawn(p), "body ");
  struct Step {
    int delta;
    const char* drawn;
  } steps[] = {
      {5, "skin2 "},       {-10, "body "}, {1, "skin0 "}, {1, "skin1 "},      {0, "skin1 "},
      {INT_MAX, "skin2 "}, {-1, "skin1 "}, {-2, "body "}, {INT_MIN, "body "},
  };
  for (const Step& s : steps) {
    p->NextSkin(s.delta);
    EXPECT_EQ(Drawn(p), s.drawn) << "after NextSkin(" << s.delta << ")";
  }
}

}  // namespace
}  // namespace hl
