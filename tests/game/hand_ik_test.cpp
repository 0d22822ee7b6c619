// Hand poses: the weight fade and the gestures' timing and resting places.
#include "shared/hand_ik.h"

#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// These tests drive the hand component on bare transforms and read back its weight, its enabled
// flag and where the hands stand. The gesture tests advance the world's clock to chosen moments of
// a fade, a milking or a lift, so their numbers depend on how long each of these lasts. The last
// test adds a humanoid animator and checks what reaches its right-hand goal.
struct Hands {
  HandIK* ik;
  Transform* right;
  Transform* left;
};

Hands MakeHands(World& w) {
  GameObject* body = w.Make("Body");
  Hands h;
  h.right = w.Make("Right", body->transform())->transform();
  h.left = w.Make("Left", body->transform())->transform();
  h.right->SetLocalPosition({0.6f, 2.2f, 0.7f});
  h.left->SetLocalPosition({-0.6f, 2.2f, 0.7f});
  h.ik = body->AddComponent<HandIK>();
  h.ik->right = h.right;
  h.ik->left = h.left;
  return h;
}

TEST(HandIK, ToggleFadesTheWeightAndAFadeOutCutsAFadeInShort) {
  World w;
  Hands h = MakeHands(w);
  h.ik->Toggle(true);
  w.Advance(0.25f);
  EXPECT_FLOAT_EQ(h.ik->weight, 1);
  h.ik->Toggle(false);
  // A whole fade fits in the 0.25 s used above, so these shorter steps make each toggle arrive
  // while the previous fade is still running.
  w.Advance(0.1f);
  h.ik->Toggle(true);
  w.Advance(0.05f);
  float cut = h.ik->weight;
  EXPECT_GT(cut, 0);
  EXPECT_LT(cut, 1);
  h.ik->Toggle(false);  // from wherever the fade-in stood
  w.Advance(0.1f);
  EXPECT_LT(h.ik->weight, cut);
  EXPECT_TRUE(h.ik->enabled());
  // With the 0.1 s before it this makes 0.25 s since the last toggle, enough for the fade-out to
  // finish and disable the component.
  w.Advance(0.15f);
  EXPECT_FLOAT_EQ(h.ik->weight, 0);
  EXPECT_FALSE(h.ik->enabled()) << "disabled at the end of the fade-out";
}

TEST(HandIK, MilkEndsBackWhereTheHandsWereAndKeepsTheWeight) {
  World w;
  Hands h = MakeHands(w);
  // Saved before the gesture, since Milk moves the hands at once.
  Vec3 right = h.right->localPosition(), left = h.left->localPosition();
  h.ik->Milk(4);
  EXPECT_FLOAT_EQ(h.right->localPosition().y, 1.75f) << "starts at once";
  EXPECT_FLOAT_EQ(h.left->localPosition().y, 1.25f);
  EXPECT_FLOAT_EQ(h.right->localPosition().x, right.x) << "x and z are kept";
  w.Advance(1.0f);  // two of four loops: the hands have swapped twice
  EXPECT_NEAR(h.right->localPosition().y, 1.75f, 0.02f);
  // Two loops a second make four loops last 2 s, so 2.1 s in all is just past the end.
  w.Advance(1.1f);
  EXPECT_EQ(h.right->localPosition(), right);
  EXPECT_EQ(h.left->localPosition(), left);
  EXPECT_FLOAT_EQ(h.ik->weight, 1);
}

TEST(HandIK, LiftHoldsThroughTheDelayThenRisesAndReturns) {
  World w;
  Hands h = MakeHands(w);
  Vec3 right = h.right->localPosition();
  h.ik->Lift(1.5f, 3, false, 1);
  w.Advance(1.4f);
  EXPECT_NEAR(h.right->localPosition().x, 0.5f, 1e-5);
  EXPECT_NEAR(h.right->localPosition().y, 1.5f, 1e-5);
  EXPECT_NEAR(h.left->localPosition().x, -0.5f, 1e-5);
  // 3.0 s in all, less the delay of 1.5, is 1.5 s into a rise of 3 s: y is near 2.375.
  w.Advance(1.6f);  // half-way up, linearly
  EXPECT_NEAR(h.right->localPosition().y, (1.5f + 3.25f) / 2, 0.05f);
  w.Advance(1.6f);
  EXPECT_EQ(h.right->localPosition(), right);
  EXPECT_FLOAT_EQ(h.ik->weight, 1);
  EXPECT_TRUE(h.ik->enabled());
}

TEST(HandIK, LiftWithOffOnCompleteFadesOutAfterwards) {
  World w;
  Hands h = MakeHands(w);
  h.ik->Lift(0, 0.5f, true, 1);
  w.Advance(1.0f);
  EXPECT_FLOAT_EQ(h.ik->weight, 0);
  EXPECT_FALSE(h.ik->enabled());
}

TEST(HandIK, GoalsFollowTheTargetsWithTheWeight) {
  World w;
  GameObject* root = w.Make("Root");
  Animator* animator = BuildHumanoid(w.engine.scene, root->transform());
  Transform* body = animator->transform();
  auto* ik = body->gameObject()->AddComponent<HandIK>();
  GameObject* r = w.Make("Right", body);
  r->transform()->SetLocalPosition({0.8f, 2.0f, 0.8f});
  ik->animator = animator;
  ik->right = r->transform();
  ik->left = r->transform();
  // Set directly rather than through Toggle, so that no fade moves it during the frame.
  ik->weight = 0.5f;
  w.Frame();
  EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.5f);
  Vec3 goal = animator->GetIKPosition(AvatarIKGoal::RightHand);
  EXPECT_NEAR(Vec3::Distance(goal, r->transform()->position()), 0, 1e-4);
}

}  // namespace
}  // namespace hl
