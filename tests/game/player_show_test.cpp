// The player's scripted tweens: the weight-lifting show and the feedback of the stacks it
// touches, and what becomes of them when the player goes in the middle.
#include <gtest/gtest.h>

#include "core/stack.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "player/player.h"
#include "shared/hand_ik.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;
using test::World;

class PlayerShowTest : public ::testing::Test {
 protected:
  GameWorld w;
  Player* player = nullptr;
  Transform* weight = nullptr;  // the item lifted
  Transform* rack = nullptr;    // where it rests

  void SetUp() override {
    GameObject* g = w.Build(R"({"name": "Player", "layer": "Player", "components": {
        "Rigidbody": {}, "SphereCollider": {"radius": 0.7},
        "HandIK": {"right": "$Right", "left": "$Left"},
        "Player": {"model": "$Model", "body": "$", "stack": "$Back", "ik": "$"}},
      "children": [
        {"name": "Model"},
        {"name": "Right", "position": [0.6, 2.2, 0.7]},
        {"name": "Left", "position": [-0.6, 2.2, 0.7]},
        {"name": "Back", "components": {"Stack": {"size": [1, 3, 1]}}}]})");
    ASSERT_NE(g, nullptr);
    player = g->GetComponent<Player>();
    rack = w.Make("Rack")->transform();
    rack->SetPosition({0, 0, 20});
    weight = w.Make("Weight", rack)->transform();
    weight->SetLocalPosition({0, 1, 0});
  }
};

TEST_F(PlayerShowTest, TheLiftingShowWalksUpLiftsPutsBackAndHandsControlBack) {
  int done = 0;
  player->LiftShow(weight, 1.5f, [&] { ++done; });
  EXPECT_FALSE(player->enabled()) << "the show takes the player over";
  w.Advance(0.6f);
  EXPECT_EQ(player->transform()->position(), Vec3(0, 0, 21)) << "one unit in front, on the ground";
  EXPECT_TRUE(weight->IsChildOf(player->ik->right.get())) << "lifted in the right hand";
  w.Advance(2.6f);
  EXPECT_EQ(weight->parent(), rack) << "put back after 2.5 s";
  EXPECT_EQ(done, 0);
  w.Advance(1.5f);
  EXPECT_EQ(weight->localPosition(), Vec3(0, 1, 0));
  EXPECT_TRUE(player->enabled()) << "control comes back at the end";
  EXPECT_EQ(done, 1);
}

// Scenes that take the controls overlap (a lifting show while a table's step acts him
// out): he steers again only when the last of them gives back, whichever order they end
// in, and a stray give-back does not free him early or lock him later.
TEST_F(PlayerShowTest, OverlappingTakeOversGiveBackOnlyWhenTheLastEnds) {
  player->TakeControl();  // a scene that started before the show
  int done = 0;
  player->LiftShow(weight, 1.5f, [&] { ++done; });
  w.Advance(4.6f);  // the show lasts 4.5 s
  ASSERT_EQ(done, 1) << "the show is over";
  EXPECT_FALSE(player->enabled()) << "the earlier scene still holds him";
  EXPECT_TRUE(player->body->isKinematic);
  player->GiveControl();
  EXPECT_TRUE(player->enabled()) << "the last scene gave back";
  EXPECT_FALSE(player->body->isKinematic);

  player->GiveControl();  // one give-back too many
  EXPECT_TRUE(player->enabled());
  player->TakeControl();
  EXPECT_FALSE(player->enabled()) << "the next take still takes him at once";
  player->LiftShow(weight, 1.5f);
  player->GiveControl();  // the outer scene ends first, inside the show
  EXPECT_FALSE(player->enabled()) << "the show still runs";
  w.Advance(4.6f);  // the show lasts 4.5 s
  EXPECT_TRUE(player->enabled()) << "the show, the last, gave back";
}

// The show's steps call the player back; a player gone in the middle must take them along
// (under AddressSanitizer a step reaching a freed player is a use-after-free). Gone while
// walking up, just after the lift, and while holding the weight up.
class PlayerGoneDuringShow : public PlayerShowTest, public ::testing::WithParamInterface<float> {};

TEST_P(PlayerGoneDuringShow, EndsTheShowWithoutCallingBack) {
  int done = 0;
  player->LiftShow(weight, 1.5f, [&] { ++done; });
  w.Advance(GetParam());
  w.engine.scene.Destroy(player->gameObject());
  w.Advance(5);
  EXPECT_EQ(done, 0) << "no completion for a show whose player is gone";
  EXPECT_EQ(w.engine.tweens.aliveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(At, PlayerGoneDuringShow, ::testing::Values(0.25f, 0.55f, 3.1f));

// Touching a stack bumps its model: up and a punch on enter, back and a punch on leaving.
// Leaving while the enter's bump runs must end it at once: the leave's bump starts from where
// the model stood, and nothing of the enter's shows after.
TEST_F(PlayerShowTest, LeavingAStackEndsTheEntersBumpAndSettlesTheModelBack) {
  GameObject* g = w.Build(R"({"name": "Pile", "position": [0, 0, 50], "components": {
      "Stack": {"model": "$Model", "size": [1, 5, 1]},
      "BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}},
    "children": [{"name": "Model"}]})");
  ASSERT_NE(g, nullptr);
  Collider* zone = g->GetComponent<Collider>();
  Transform* model = g->GetComponent<Stack>()->model.get();
  player->OnTriggerEnter(zone);
  w.Frame();
  w.Frame();
  const float stood = model->localScale().x;
  ASSERT_GT(stood, 1.02f) << "half-way up the enter's bump";
  player->OnTriggerExit(zone);
  w.Frame();
  // The leave's first step goes linearly to 1 over 0.05 s: one frame is a third of the way.
  EXPECT_NEAR(model->localScale().x, stood + (1 - stood) * (World::kFrame / 0.05f), 1e-4f);
  w.Advance(0.3f);
  EXPECT_EQ(model->localScale(), Vec3::One());
  EXPECT_FALSE(w.engine.tweens.IsTweening(model));
}

}  // namespace
}  // namespace hl
