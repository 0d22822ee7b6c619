// The player: steering by the joystick's state, dust and the catch ring, trading with the
// stacks it walks into, and what the player sees and hears of it: the stored money and
// its counter, the sounds, the taps, the MAX label and the hands.
#include "player/player.h"

#include <gtest/gtest.h>

#include <climits>

#include "building/pay_pad.h"
#include "core/data.h"
#include "core/sounds.h"
#include "core/stack.h"
#include "core/wallet.h"
#include "farm/shepherd.h"
#include "platform/engine.h"
#include "platform/haptics.h"
#include "player/joystick.h"
#include "player/zone.h"
#include "shared/hand_ik.h"
#include "shared/hud.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;
using test::Shell;

// The player of the level template under the game's persistent objects: the money
// display, the effects with their sounds, and fake haptics.
class PlayerTest : public ::testing::Test {
 protected:
  // Declared first because members are initialised in this order and the next two are built from
  // it. Both exist before SetUp runs, so the player is created with the shell already in place.
  GameWorld w;
  Shell shell = w.BuildShell();
  Pool* pool = w.MakePool({ItemType::Egg, ItemType::Money});
  Player* player = nullptr;

  void SetUp() override {
    // Two spheres do different jobs: the solid one of 0.7 bumps into things, the trigger of 1.2
    // feels for zones. The Back stack has three layers, which is where every "full" below comes
    // from.
    GameObject* g = w.Build(R"({"name": "Player", "layer": "Player", "components": {
        "Rigidbody": {}, "SphereCollider": {"radius": 0.7},
        "Player": {"model": "$Model", "body": "$", "stack": "$Back", "money": "$Wallet", "dust": "$Dust",
                   "maxText": "$MaxText", "ik": "$Model"}},
      "children": [
        {"name": "Trigger", "components": {"SphereCollider": {"radius": 1.2, "isTrigger": true}}},
        {"name": "Model", "components": {"HandIK": {}}},
        {"name": "Back", "components": {"Stack": {"size": [1, 3, 1]}}},
        {"name": "Wallet", "components": {"Stack": {"isPool": true, "type": "Money", "size": [1, 100000, 1]}}},
        {"name": "MaxText", "components": {"TextLabel": {"text": "MAX"}}},
        {"name": "Dust", "components": {"ParticleSystem": {"preset": "Dust", "looping": true}}},
        {"name": "Ring", "layer": "Ring", "components": {"Shepherd": {"isPlayer": true}}}]})");
    ASSERT_NE(g, nullptr);
    player = g->GetComponent<Player>();
  }
  // Money the player had before the level began: stored, and mirrored by the money stack.
  void GiveMoney(int n) { Wallet::Add(n - Wallet::money(), MoneyChange::Lump); }
  std::string Counter() const { return shell.counter()->text; }
  // Reads whether the label component is enabled, not its text, which is MAX throughout.
  bool MaxShown() const { return player->maxText->enabled(); }
  // Both conditions matter: a hand still blending upwards is enabled but below 0.99 and does not
  // count, so a test has to let some time pass before asking.
  bool HandsUp() const { return player->ik->enabled() && player->ik->weight > 0.99f; }
  // Sets the joystick's static state directly, with no touch input. The vector's x steers along
  // world x and its y along world z; a zero vector means the thumb is lifted.
  void Steer(Vec3 joystick) {
    Joystick::stay = joystick.SqrLength() > 0;
    Joystick::direction = joystick;
  }
  // A stack of `fields` with its trigger on the zone layer, `z` units in front of the
  // player, as level files place them.
  Stack* Zone(const std::string& name, const std::string& fields, float z = 3) {
    // The fields are pasted between the braces of the Stack object, so they must be bare key and
    // value pairs without braces of their own. The box is 2 deep and therefore spans z - 1 to z +
    // 1: with the default z of 3 it begins at 2, and the player's trigger at the origin ends at
    // 1.2.
    GameObject* g = w.Build(R"({"name": ")" + name + R"(", "layer": "Zone", "position": [0, 0, )" +
                            std::to_string(z) + R"(], "components": {"Stack": {)" + fields +
                            R"(}, "BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}}})");
    return g->GetComponent<Stack>();
  }
};

TEST_F(PlayerTest, FullDeflectionUpRunsAtSpeedAlongPlusZ) {
  Steer({0, 1, 0});
  w.Advance(0.1f);
  // Full deflection gives 15 units a second and the half deflection of the next test gives 7.5, so
  // speed follows the deflection in proportion.
  EXPECT_NEAR(player->body->velocity.z, 15, 1e-4);
  EXPECT_NEAR(player->body->velocity.x, 0, 1e-4);
  EXPECT_NEAR(player->model->forward().z, 1, 1e-4);
  EXPECT_TRUE(player->dust->isPlaying());
  EXPECT_TRUE(player->GetComponentInChildren<Shepherd>()->active)
      << "the ring pulls its animals while the thumb is down";
}

// Checks the dust threshold from both sides. 0.5 and its square 0.25 are exact in binary, so the
// first case sits precisely on the limit.
TEST_F(PlayerTest, HalfDeflectionKeepsTheDustStopped) {
  Steer({0, 0.5f, 0});
  w.Advance(0.1f);
  EXPECT_NEAR(player->body->velocity.z, 7.5f, 1e-4);
  EXPECT_FALSE(player->dust->isPlaying()) << "squared length 0.25 is not above 0.25";
  // 0.51 squared is 0.2601, just over the limit, so the same run must now raise dust.
  Steer({0, 0.51f, 0});
  w.Advance(0.05f);
  EXPECT_TRUE(player->dust->isPlaying());
}

TEST_F(PlayerTest, ReleasingSlidesToRestUnderDrag) {
  Steer({1, 0, 0});
  w.Advance(0.5f);
  // Half a second at 15 units a second would be 7.5 units; asking for more than 5 leaves room for
  // getting up to speed.
  float x = player->transform()->position().x;
  EXPECT_GT(x, 5);
  Steer({});
  Joystick::direction = {};
  w.Advance(1.5f);
  EXPECT_NEAR(player->body->velocity.Length(), 0, 1e-3);
  EXPECT_FLOAT_EQ(player->body->drag, 10);
  // Speed that decays at 10 per second from 15 covers about 15 / 10 = 1.5 units before it dies
  // out, hence the limit of 2.
  EXPECT_LT(player->transform()->position().x - x, 2)
      << "drag 10 stops it within a couple of units";
  EXPECT_FALSE(player->dust->isPlaying());
  EXPECT_FALSE(player->GetComponentInChildren<Shepherd>()->active)
      << "and lets them be once it is lifted";
}

// Steered straight at a tree, a crate or a crate's corner from any side, he slides round
// it at speed and comes out beyond it; he is never inside it on the way.
TEST_F(PlayerTest, SteeredStraightIntoAColliderHeSlidesRoundItFromEverySide) {
  struct Obstacle {
    const char* name;
    std::string components;
    float rotation;  // about y, degrees
    float inner;     // nearest and farthest its surface stands from its centre
    float reach;
  };
  // The last two numbers follow from the shapes. The crate's faces are 1 from the centre and its
  // corners the square root of 2, about 1.4142. The turned crate has half sides 1.5 and 0.75, so
  // its nearest face is at 0.75 and its corners at the root of 2.8125, about 1.677. Both corner
  // distances are rounded up, which keeps the "beyond it" check strict.
  const Obstacle obstacles[] = {
      {"tree", R"("SphereCollider": {"radius": 1})", 0, 1, 1},
      {"crate", R"("BoxCollider": {"size": [2, 2, 2]})", 0, 1, 1.4143f},
      {"turned crate", R"("BoxCollider": {"size": [3, 2, 1.5]})", 30, 0.75f, 1.68f},
  };
  // Must equal the radius of the player's solid collider in SetUp, since both limits below add it
  // to the obstacle's size.
  constexpr float kPlayerRadius = 0.7f;
  for (const Obstacle& o : obstacles) {
    GameObject* g =
        w.Build(R"({"name": "Obstacle", "rotation": [0, )" + std::to_string(o.rotation) +
                R"(, 0], "components": {)" + o.components + "}}");
    // Sixteen headings 22.5 degrees apart. For the unturned crate, multiples of 4 meet a face head
    // on and 2, 6, 10 and 14 run straight at a corner, the cases where sliding has no obvious side
    // to choose.
    for (int k = 0; k < 16; ++k) {
      float angle = static_cast<float>(k) * 2 * kPi / 16;
      Vec3 d{std::sin(angle), 0, std::cos(angle)};
      SCOPED_TRACE(std::string(o.name) + ", direction " + std::to_string(k));
      // Starts 5 units back on the opposite side, clear of the largest obstacle, which needs 1.68
      // + 0.7 = 2.38. Clearing the velocity keeps one heading's run from leaking into the next.
      player->transform()->SetPosition(d * -5.0f);
      player->body->velocity = {};
      // The heading lies in the ground plane, so its z goes into the joystick's y.
      Steer({d.x, d.z, 0});
      // Larger than any distance on the way, so the first frame replaces it.
      float closest = 100;
      // 90 frames are 1.5 s, enough for 22.5 units at full speed. The longest case needs 5 + 2.38
      // = 7.38 along the heading, so the rest is allowance for the detour. The position is sampled
      // after each step, so a passage through the obstacle cannot go unnoticed between start and
      // end.
      for (int frame = 0; frame < 90; ++frame) {
        w.Advance(1.0f / 60);
        Vec3 at = player->transform()->position();
        closest = std::min(closest, std::sqrt(at.x * at.x + at.z * at.z));
      }
      Vec3 end = player->transform()->position();
      // The dot product measures progress along the heading alone; being pushed far to the side
      // does not count as getting past.
      EXPECT_GT(Vec3::Dot(end, d), o.reach + kPlayerRadius)
          << "ends beyond it, at " << end.x << ", " << end.z;
      // For the tree the limit is 1 + 0.7 - 0.1 = 1.6: the 0.1 allows for a shallow overlap at
      // contact.
      EXPECT_GT(closest, o.inner + kPlayerRadius - 0.1f) << "never ran into it";
    }
    // The next obstacle is built on the same spot, so this one has to go first, and a frame is run
    // after the destroy.
    w.engine.scene.Destroy(g);
    w.Advance(1.0f / 60);
  }
}

TEST_F(PlayerTest, AnOutPileFillsTheCarryStackOnePerPopTime) {
  Stack* pile = Zone("Pile", R"("size": [1, 5, 1], "mode": "Out", "popTime": 0.1)");
  for (int i = 0; i < 2; ++i) pile->Push(pool->Get(ItemType::Egg, pile->transform()));
  w.Advance(0.3f);  // let the eggs land; the player stands 3 units away, out of reach
  EXPECT_EQ(player->stack->count(), 0);
  EXPECT_FALSE(MaxShown());
  EXPECT_EQ(w.Plays(sounds::kStackPop), 0);
  player->transform()->SetPosition({0, 0, 2});
  // An item leaves after each full popTime, here at 0.1 and 0.2 s, so both eggs are counted by
  // 0.25 s. Sounds wait for the landing, which is why they are checked only after the next
  // advance.
  w.Advance(0.25f);
  EXPECT_EQ(player->stack->count(), 2);
  w.Advance(0.4f);
  EXPECT_EQ(w.Plays(sounds::kStackPop), 2) << "one sound for each egg that landed";
  EXPECT_TRUE(HandsUp()) << "the hands hold the pile";
  EXPECT_FALSE(MaxShown()) << "two of three layers: not full";

  // Only one of these two fits: the carry stack goes from 2 to 3 and the other egg stays behind.
  // The sound and tap counts below are totals since the start of the test.
  for (int i = 0; i < 2; ++i) pile->Push(pool->Get(ItemType::Egg, pile->transform()));
  w.Advance(1);
  EXPECT_EQ(player->stack->count(), 3) << "the carry stack holds its three layers";
  EXPECT_TRUE(player->stack->isFull());
  EXPECT_TRUE(MaxShown());
  EXPECT_EQ(w.Plays(sounds::kStackPop), 3);
  EXPECT_EQ(shell.haptics->count(HapticType::Light), 3) << "a light tap with each";
  EXPECT_EQ(pile->count(), 1) << "nothing more is taken while the pile is full";
}

TEST_F(PlayerTest, HandingThePileOverHidesMaxAtOnceAndLowersTheHandsWhenEmpty) {
  Stack* pile = Zone("Pile", R"("size": [1, 5, 1], "mode": "Out", "popTime": 0.1)", -4);
  for (int i = 0; i < 3; ++i) pile->Push(pool->Get(ItemType::Egg, pile->transform()));
  player->transform()->SetPosition({0, 0, -3});
  w.Advance(1);
  ASSERT_TRUE(player->stack->isFull());
  ASSERT_TRUE(MaxShown());
  player->transform()->SetPosition({0, 0, 8});  // off the pile...
  w.Advance(0.1f);
  Stack* shelf = Zone("Shelf", R"("size": [1, 5, 1], "mode": "In", "popTime": 0.1)", 10);
  player->transform()->SetPosition({0, 0, 9});  // ...and onto the shelf, which takes from it
  // Taking the pile already made sounds, so the departure is measured against this count.
  int sounds = w.Plays(sounds::kStackPop);
  // Long enough for the transfer at 0.1 s and too short for the one at 0.2 s, so exactly one egg
  // has left.
  w.Advance(0.15f);
  EXPECT_EQ(player->stack->count(), 2);
  EXPECT_FALSE(MaxShown()) << "one egg gone: no longer full";
  EXPECT_EQ(w.Plays(sounds::kStackPop), sounds + 1) << "a departure sounds too";
  EXPECT_TRUE(HandsUp());
  w.Advance(0.6f);
  EXPECT_EQ(player->stack->count(), 0);
  EXPECT_EQ(shelf->count(), 3);
  EXPECT_FALSE(player->ik->enabled()) << "empty hands go down";
}

TEST_F(PlayerTest, EachCoinFromATillAddsOneToTheStoredMoneyAndTheCounter) {
  GiveMoney(10);
  Stack* till =
      Zone("Till", R"("size": [1, 100, 1], "type": "Money", "isPool": true, "mode": "Out")");
  till->SetCount(3, -1);
  player->transform()->SetPosition({0, 0, 2});
  // The first coin sets off at 0.1 s and the second at 0.2 s. At 0.15 s nothing has landed; at
  // 0.35 s only the first has.
  w.Advance(0.15f);  // the first coin is in the air
  EXPECT_EQ(Data::money(), 10) << "money counts when the coin lands";
  w.Advance(0.2f);  // it has landed, the second has not
  EXPECT_EQ(Data::money(), 11);
  EXPECT_EQ(Counter(), "<sprite=0>11");
  EXPECT_GT(shell.counter()->transform()->localScale().x, 1.01f) << "the counter punches";
  w.Advance(1);
  EXPECT_EQ(Data::money(), 13);
  // Reads the saved key itself, besides the value Data::money() reports, so the two cannot drift
  // apart unseen.
  EXPECT_EQ(Data::Get("Money", 0), 13) << "what a restart reads";
  EXPECT_EQ(player->money->count(), 13);
  EXPECT_EQ(Counter(), "<sprite=0>13");
  EXPECT_EQ(w.Plays(sounds::kCoin), 3) << "coins 0.1 s apart each sound";
  EXPECT_EQ(w.Plays(sounds::kNoMoney), 0);
  EXPECT_EQ(shell.counter()->transform()->localScale(), Vec3::One()) << "and springs back";
}

TEST_F(PlayerTest, AMoneyCounterTakesFromTheMoneyStackUntilThePlayerIsBroke) {
  GiveMoney(5);
  Stack* counter =
      Zone("Bank", R"("size": [1, 100, 1], "type": "Money", "isPool": true, "mode": "In")");
  player->transform()->SetPosition({0, 0, 2});
  // Coins leave at 0.1, 0.2 and 0.3 s, so 5 - 3 = 2 remain. Unlike incoming coins, which count on
  // landing, these are taken off as they leave.
  w.Advance(0.35f);
  EXPECT_EQ(counter->count(), 3);
  EXPECT_EQ(player->money->count(), 2);
  EXPECT_EQ(Data::money(), 2) << "each coin leaving takes one from the stored money";
  EXPECT_EQ(Counter(), "<sprite=0>2");
  EXPECT_EQ(player->stack->count(), 0);
  EXPECT_EQ(w.Plays(sounds::kCoin), 3);
  EXPECT_EQ(w.Plays(sounds::kNoMoney), 0);
  // Covers the departures at 0.4 and 0.5 s. The no-money sound was still at zero above, so it
  // belongs to the stack running out and not to each payment.
  w.Advance(0.2f);  // the last coin leaves
  EXPECT_EQ(Data::money(), 0);
  EXPECT_EQ(Counter(), "<sprite=0>0");
  EXPECT_EQ(w.Plays(sounds::kNoMoney), 1) << "broke: the no-money sound";
  EXPECT_GT(shell.panel()->localScale().x, 1.01f) << "and the panel shakes";
}

// Overrides both calls with bare counters, so the test sees only what the player tells the pad.
struct ZoneStandIn : PayPad {
  int enters = 0, exits = 0;
  void PlayerEnter() override { ++enters; }
  void PlayerExit() override { ++exits; }
};

TEST_F(PlayerTest, APayZoneOnlyHearsThePlayerEnterAndLeave) {
  Stack* zone =
      Zone("Zone", R"("size": [1, 100, 1], "type": "Money", "isPool": true, "mode": "In")");
  // This component is what sets the zone apart from the money counter of the test above, whose
  // stack has the same settings and does draw coins from the player.
  auto* standIn = zone->gameObject()->AddComponent<ZoneStandIn>();
  // Gives the pad something it could take; an unchanged 5 after half a second then shows that no
  // coin moved.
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

// A kind of zone the game does not have, made here and nowhere else: the player's code
// knows no zone kind, so his entry and exit reach it as they reach a pay pad.
struct Bell : hl::Zone {
  int rings = 0, leaves = 0;
  void PlayerEnter() override { ++rings; }
  void PlayerExit() override { ++leaves; }
};

TEST_F(PlayerTest, ANewKindOfZoneHearsThePlayerComeAndGoWithoutPlayerCode) {
  // The bell's trigger is its own; beside it stand a solid post and a pile of its own,
  // which are not the bell.
  GameObject* g = w.Build(R"({"name": "Bell", "layer": "Zone", "position": [0, 0, 4],
      "components": {"BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}}, "children": [
      {"name": "Post", "position": [6, 0, 0], "components": {"BoxCollider": {"size": [1, 2, 1]}}},
      {"name": "Pile", "layer": "Zone", "position": [-8, 0, 0], "components": {
        "Stack": {"type": "Money", "size": [1, 10, 1], "mode": "Out", "popTime": 0.05},
        "BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}}}]})");
  auto* bell = g->AddComponent<Bell>();
  player->transform()->SetPosition({0, 0, 4});
  w.Advance(0.1f);
  EXPECT_EQ(bell->rings, 1) << "walking into the rope rings the bell";
  EXPECT_EQ(bell->leaves, 0);
  player->transform()->SetPosition({0, 0, -6});
  w.Advance(0.1f);
  EXPECT_EQ(bell->leaves, 1) << "and walking off it is heard";
  // The post's near face is at x = 5.5, so at 4.8 the solid sphere of 0.7 just touches it and the
  // trigger of 1.2 overlaps it. The bell's own box ends at x = 1, well out of reach.
  player->transform()->SetPosition({4.8f, 0, 4});  // against the post
  w.Advance(0.1f);
  EXPECT_EQ(bell->rings, 1) << "a solid part of the zone's object is not the zone";
  player->transform()->SetPosition({0, 0, 4});
  w.Advance(0.1f);
  EXPECT_EQ(bell->rings, 2) << "every entry counts, as a pay pad's does";
  // A pile under the bell's object is a pile: the player takes its coins.
  Stack* pile = g->transform()->Find("Pile")->GetComponent<Stack>();
  for (int i = 0; i < 3; ++i) pile->Push(pool->Get(ItemType::Money, pile->transform()));
  player->transform()->SetPosition({-8, 0, 4});
  w.Advance(1);
  EXPECT_EQ(bell->rings, 2) << "the pile is not the bell";
  EXPECT_EQ(pile->count(), 0);
  EXPECT_EQ(player->money->count(), 3) << "its coins came to the player";
}

TEST_F(PlayerTest, LeavingAPileStopsThePull) {
  Stack* pile = Zone("Pile", R"("size": [1, 5, 1], "mode": "Out", "popTime": 0.1)");
  for (int i = 0; i < 4; ++i) pile->Push(pool->Get(ItemType::Egg, pile->transform()));
  player->transform()->SetPosition({0, 0, 2});
  // One egg has been taken by now and the second is due at 0.2 s. The pile still has eggs and the
  // carry stack two free layers, so a pull that went on would show up during the following second.
  w.Advance(0.15f);
  player->transform()->SetPosition({0, 0, -6});
  w.Advance(1);
  EXPECT_EQ(player->stack->count(), 1);
  // A pull is an entry in the receiving stack's sources, so leaving has to remove it and not
  // merely pause it.
  EXPECT_TRUE(player->stack->sources.empty());
}

TEST_F(PlayerTest, ALumpOfTheWalletChangesPileStoreAndCounterSilently) {
  // This goes through the wallet as a lump too, so the silence checked below covers the gain of 20
  // as well as the payment of 7.
  GiveMoney(20);
  Wallet::Add(-7, MoneyChange::Lump);
  EXPECT_EQ(player->money->count(), 13);
  EXPECT_EQ(Data::money(), 13);
  EXPECT_EQ(Counter(), "<sprite=0>13");
  EXPECT_EQ(w.Plays(sounds::kCoin), 0) << "a bulk payment makes no money sound";
  EXPECT_EQ(shell.taps(), 0);
  EXPECT_EQ(shell.counter()->transform()->localScale(), Vec3::One()) << "nor a punch";
}

TEST_F(PlayerTest, ToggleOffStopsTheBodyAndHidesThePile) {
  // Gets him moving first, so that there is a velocity for Toggle to clear.
  Steer({0, 1, 0});
  w.Advance(0.1f);
  player->Toggle(false);
  EXPECT_FALSE(player->enabled());
  EXPECT_TRUE(player->body->isKinematic);
  EXPECT_EQ(player->body->velocity, Vec3::Zero());
  EXPECT_FALSE(player->stack->gameObject()->activeSelf());
  Vec3 at = player->transform()->position();
  // The joystick is still held up here, so standing still shows that steering is off too, not just
  // that the old speed is gone.
  w.Advance(0.5f);
  EXPECT_EQ(player->transform()->position(), at);
  player->Toggle(true);
  EXPECT_TRUE(player->enabled());
  EXPECT_FALSE(player->body->isKinematic);
  EXPECT_TRUE(player->stack->gameObject()->activeSelf());
}

// Which looks of the player are drawn: "body" for its own, "skinN" for skins[N].
std::string Drawn(Player* p) {
  // Each visible look adds its own word and a trailing space. Two looks drawn together would give
  // "body skin0 ", so comparing the whole string also proves that the others are hidden.
  std::string out;
  auto drawn = [](Transform* root) {
    std::vector<Renderer*> parts;
    root->GetComponentsInChildren(parts);
    // One drawn renderer anywhere under the root is enough to call that look visible.
    return std::any_of(parts.begin(), parts.end(), [](Renderer* r) { return r->isDrawn(); });
  };
  // The player's own look has no entry in skins; it is found through the renderers below the
  // animator's hips bone.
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
  // The steps below are written for three looks, indices 0 to 2, with -1 for the player's own
  // body, so another number ends the test here.
  ASSERT_EQ(p->skins.size(), 3u) << "the prefab's looks: a chicken, a sheep, a cow";
  EXPECT_EQ(p->skinIndex, -1);
  EXPECT_EQ(Drawn(p), "body ");
  // Each step starts from the look the one before it left, so their order matters. From -1, a step
  // of 5 stops at 2, and -10 from there stops at -1. INT_MAX is applied at index 1 and INT_MIN at
  // -1, where a plain int sum would overflow, so the limit has to hold without relying on that
  // sum.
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
