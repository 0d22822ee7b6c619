// Humanoid animation: parameters, the hand-goal pass and its two-bone arms, the run
// cycle and the cheer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// Holds the right hand (and optionally the left) on a goal, as a hand controller does.
class Reach : public Behaviour {
 public:
  Vec3 goal;
  float weight = 1;
  bool both = false;
  int calls = 0;
  void OnAnimatorIK(int layer) override {
    ++calls;
    auto* a = GetComponent<Animator>();
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, weight);
    a->SetIKPosition(AvatarIKGoal::RightHand, goal);
    if (both) {
      a->SetIKPositionWeight(AvatarIKGoal::LeftHand, weight);
      a->SetIKPosition(AvatarIKGoal::LeftHand, goal + Vec3{-1, 0, 0});
    }
  }
};

Vec3 HandOf(Animator* a, int side) { return a->bones.hand[static_cast<size_t>(side)]->position(); }

constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 a, Vec3 b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Two identical bodies side by side: one reaching, one left alone as the reference pose.
struct TwoBodies {
  World w;
  Animator* reacher = BuildHumanoid(w.engine.scene, nullptr);
  Animator* still = BuildHumanoid(w.engine.scene, nullptr);
  Reach* reach = reacher->gameObject()->AddComponent<Reach>();
  TwoBodies() {
    // Turned and moved, so nothing depends on the body standing at the origin.
    for (Animator* a : {reacher, still}) {
      a->transform()->SetPosition({3, 0, -2});
      a->transform()->SetEulerAngles({0, 30, 0});
    }
  }
  Vec3 Rest() { return HandOf(still, 1); }
};

TEST(HandGoals, WeightBlendsFromRestPoseToTheGoal) {
  TwoBodies b;
  // In front of the chest, within reach of the right arm.
  Vec3 goal = b.reacher->transform()->TransformPoint({0.4f, 1.8f, 0.7f});
  b.reach->goal = goal;
  struct Case {
    float weight;
    float towardsGoal;  // where the hand ends between rest (0) and goal (1)
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{0.5f, 0.5f}, Case{0.25f, 0.25f}}) {
    SCOPED_TRACE(c.weight);
    b.reach->weight = c.weight;
    b.w.Frame();
    Vec3 rest = b.Rest();
    ExpectNear(HandOf(b.reacher, 1), Vec3::LerpUnclamped(rest, goal, c.towardsGoal));
    SCOPED_TRACE("the other hand is untouched");
    ExpectNear(HandOf(b.reacher, 0), HandOf(b.still, 0));
  }
}

TEST(HandGoals, ArmKeepsItsLengthAndBendsTheElbowDownAndBack) {
  TwoBodies b;
  Animator* a = b.reacher;
  b.w.Frame();
  float upper = Vec3::Distance(a->bones.upperArm[1]->position(), a->bones.lowerArm[1]->position());
  float lower = Vec3::Distance(a->bones.lowerArm[1]->position(), a->bones.hand[1]->position());

  Vec3 local{0.3f, 1.9f, 0.6f};  // a close reach: the arm must fold
  b.reach->goal = a->transform()->TransformPoint(local);
  b.w.Frame();
  Vec3 s = a->bones.upperArm[1]->position(), e = a->bones.lowerArm[1]->position();
  Vec3 h = a->bones.hand[1]->position();
  ExpectNear(h, b.reach->goal);
  EXPECT_NEAR(Vec3::Distance(s, e), upper, kTol);
  EXPECT_NEAR(Vec3::Distance(e, h), lower, kTol);
  // In the body's frame the elbow sits below and behind the shoulder-hand line.
  Vec3 el = a->transform()->InverseTransformPoint(e);
  Vec3 mid = a->transform()->InverseTransformPoint((s + h) * 0.5f);
  EXPECT_LT(el.y, mid.y - 0.1f);
  EXPECT_LT(el.z, mid.z - 0.1f);
  EXPECT_GT(el.x, 0.3f) << "the right elbow stays on the right, away from the body";
}

TEST(HandGoals, UnreachableGoalStretchesTheArmTowardsIt) {
  TwoBodies b;
  Animator* a = b.reacher;
  b.reach->goal = a->transform()->TransformPoint({3, 2.4f, 4});
  b.w.Frame();
  Vec3 s = a->bones.upperArm[1]->position(), e = a->bones.lowerArm[1]->position();
  Vec3 h = HandOf(a, 1);
  Vec3 toGoal = (b.reach->goal - s).Normalized();
  ExpectNear((h - s).Normalized(), toGoal, 1e-3f);
  ExpectNear((e - s).Normalized(), toGoal, 1e-3f);  // a straight arm
}

TEST(HandGoals, PassCallsBehavioursOfTheAnimatorsObjectOncePerFrameAndGoalsDoNotLinger) {
  TwoBodies b;
  auto* other = b.w.Make<Reach>("elsewhere");  // no animator: never called
  b.reach->goal = b.reacher->transform()->TransformPoint({0.4f, 1.8f, 0.7f});
  b.w.Advance(0.5f);
  EXPECT_EQ(b.reach->calls, 30);
  EXPECT_EQ(other->calls, 0);
  ExpectNear(HandOf(b.reacher, 1), b.reach->goal);

  // A controller switched off lets go: the weight is back to 0 on the next pass.
  b.reach->SetEnabled(false);
  b.w.Frame();
  EXPECT_EQ(b.reach->calls, 30);
  EXPECT_EQ(b.reacher->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
  ExpectNear(HandOf(b.reacher, 1), b.Rest());

  // A switched-off animator is not posed or called at all.
  b.reach->SetEnabled(true);
  b.reacher->SetEnabled(false);
  b.w.Frame();
  EXPECT_EQ(b.reach->calls, 30);
}

TEST(Animator, ParametersAndTriggers) {
  World w;
  auto* a = w.Make<Animator>("bodiless");
  EXPECT_EQ(a->GetFloat("Run"), 0.0f) << "unknown floats read 0";
  a->SetFloat("Run", 2.5f);
  EXPECT_EQ(a->GetFloat("Run"), 2.5f);
  a->SetTrigger("Victory");
  EXPECT_TRUE(a->GetTrigger("Victory"));
  a->ResetTrigger("Victory");
  EXPECT_FALSE(a->GetTrigger("Victory"));
  a->SetTrigger("Victory");
  w.Frame();
  EXPECT_FALSE(a->GetTrigger("Victory")) << "consumed by the pass";
  EXPECT_GE(a->cheerTime(), 0.0f);
}

TEST(Animator, RunSwingsLegsAndArmsInOppositePhase) {
  World w;
  Animator* a = BuildHumanoid(w.engine.scene, nullptr);
  w.Frame();
  Vec3 footRest = a->bones.lowerLeg[0]->position();
  a->SetFloat(Animator::kRun, 4);
  // Sample a second of running: the left knee goes both forward and back of the hips, and
  // whenever it is forward, the right knee and the left elbow are back.
  auto ahead = [](Transform* frame, Transform* joint, Transform* base) {
    return frame->InverseTransformPoint(joint->position()).z -
           frame->InverseTransformPoint(base->position()).z;
  };
  Transform* hips = a->bones.hips;
  Transform* spine = a->bones.spine;
  float forward = 0, back = 0;
  int opposite = 0, samples = 0;
  for (int i = 0; i < 60; ++i) {
    w.Frame();
    float l = ahead(hips, a->bones.lowerLeg[0], a->bones.upperLeg[0]);
    float r = ahead(hips, a->bones.lowerLeg[1], a->bones.upperLeg[1]);
    float elbow = ahead(spine, a->bones.lowerArm[0], a->bones.upperArm[0]);
    forward = std::max(forward, l);
    back = std::min(back, l);
    if (std::fabs(l) > 0.1f) {
      ++samples;
      if ((l > 0) != (r > 0) && (l > 0) != (elbow > 0)) ++opposite;
    }
  }
  EXPECT_GT(forward, 0.2f);
  EXPECT_LT(back, -0.2f);
  EXPECT_GT(samples, 10);
  EXPECT_EQ(opposite, samples);

  // Stopping settles back to the standing pose.
  a->SetFloat(Animator::kRun, 0);
  w.Advance(1.0f);
  Vec3 foot = a->bones.lowerLeg[0]->position();
  EXPECT_LT(std::fabs(foot.z - footRest.z), 0.02f);
}

TEST(Animator, VictoryRaisesBothHandsOverTheHeadThenEnds) {
  World w;
  Animator* a = BuildHumanoid(w.engine.scene, nullptr);
  w.Frame();
  a->SetTrigger(Animator::kVictory);
  w.Advance(0.5f);
  float head = a->bones.head->position().y;
  EXPECT_GT(HandOf(a, 0).y, head);
  EXPECT_GT(HandOf(a, 1).y, head);
  w.Advance(Animator::kCheerLength);
  EXPECT_LT(a->cheerTime(), 0.0f);
  EXPECT_LT(HandOf(a, 0).y, a->bones.hips->position().y) << "arms hang again";
}

TEST(Animator, AuthoredBodyBindsByBoneNamesAndReaches) {
  World w;
  // Only a right arm, authored by hand with the conventional names.
  GameObject* root = w.Make("body");
  Transform* hips = w.Make("Hips", root->transform())->transform();
  hips->SetLocalPosition({0, 1, 0});
  Transform* upper = w.Make("UpperArm.R", hips)->transform();
  upper->SetLocalPosition({0.5f, 1, 0});
  Transform* lower = w.Make("LowerArm.R", upper)->transform();
  lower->SetLocalPosition({0, -0.5f, 0});
  Transform* hand = w.Make("Hand.R", lower)->transform();
  hand->SetLocalPosition({0, -0.5f, 0});
  auto* reach = root->AddComponent<Reach>();
  auto* a = root->AddComponent<Animator>();
  ASSERT_TRUE(a->isBound());
  EXPECT_EQ(a->bones.hand[1].get(), hand);
  EXPECT_FALSE(a->bones.hand[0]) << "missing bones stay empty";
  reach->goal = {0.9f, 1.6f, 0.4f};
  w.Frame();
  ExpectNear(hand->position(), reach->goal);
}

}  // namespace
}  // namespace hl
