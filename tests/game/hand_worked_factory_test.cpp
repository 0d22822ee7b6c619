// The open-air factories, where the player works by hand: each step takes his controls
// and gives them back at its end (also when a level change or the factory's end cuts it
// short), lasts as long as its kind says, frames him in its close view, leaves the bucket
// hidden, and never starts while a step of the same factory, or another scene, has him.
#include "farm/hand_worked_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data.h"
#include "core/stack.h"
#include "farm/milk_factory_bucket.h"
#include "farm/milk_factory_no_roof.h"
#include "farm/wool_factory_no_roof.h"
#include "platform/engine.h"
#include "player/camera_rig.h"
#include "support/game_world.h"
#include "town/city.h"

namespace hl {
namespace {

using test::GameWorld;
using test::Shell;

constexpr float kFrame = GameWorld::kFrame;

std::string Num(float v) { return std::to_string(v); }

// A factory of `kind` named `name` at x = `x`: its paddock 6 units east, its entrance 3
// east, its centre (where items appear) 1 up, its exit 2 south; an output of 9 `item`s;
// the particles, the two blades and the bucket the kinds use.
std::string FactoryJson(const std::string& kind, const std::string& name, float x, float d,
                        const std::string& item, const std::string& extra) {
  return R"({"name": ")" + name + R"(", "position": [)" + Num(x) + R"(, 0, 0], "components": {")" +
         kind + R"(": {"model": "$Model", "paddock": "$Pen",
             "output": "$Output", "center": "$Center", "enter": "$Enter", "exit": "$Exit",
             "duration": )" +
         Num(d) + extra + R"(}},
    "children": [
      {"name": "Model", "children": [{"name": "Blade1"}, {"name": "Blade2"}]},
      {"name": "Pen", "position": [6, 0, 0], "components": {"Paddock": {}}},
      {"name": "Output", "position": [0, 0, -4],
       "components": {"Stack": {"type": ")" +
         item + R"(", "size": [1, 9, 1], "pushTime": 0.2}}},
      {"name": "Center", "position": [0, 1, 0]},
      {"name": "Enter", "position": [3, 0, 0]},
      {"name": "Exit", "position": [0, 0, -2]},
      {"name": "Bucket"},
      {"name": "Spray", "components": {"ParticleSystem": {}}}]})";
}

struct Kind {
  const char* name;
  const char* animal;
  const char* item;
  const char* fields;
  float extra;       // seconds a step lasts beyond `duration` times `share`
  float share;       // of `duration`
  float takenAfter;  // share of `duration` before the player is taken over
  float size;        // the close view's orthographic size, as a share of the play zoom
  float turn;        // and the rig's turn about y
};

const Kind kKinds[] = {
    {"WoolFactoryNoRoof", "Sheep", "Wool",
     R"(, "effect": "$Spray", "scissor1": "$Model/Blade1", "scissor2": "$Model/Blade2")", 0, 1,
     0.25f, 0.4f, 60},
    {"MilkFactoryNoRoof", "Cow", "Milk", R"(, "effect": "$Spray")", 0, 1.125f, 0.25f, 0.4f, 60},
    {"MilkFactoryNoRoof", "Cow", "Milk", R"(, "effect": "$Spray", "zoom": true)", 0, 1.125f, 0.25f,
     0.3f, 180},
    {"MilkFactoryBucket", "Cow", "Milk", R"(, "effect": "$Spray", "bucket": "$Bucket")", 2, 1, 0,
     0.6f, 70},
};

// The persistent scene's camera rig and joystick, a player with hands and an animator,
// and the factories a test adds.
struct Yard {
  GameWorld w;
  Shell shell = w.BuildShell();
  Pool* pool = w.MakePool({ItemType::Wool, ItemType::Milk});
  CameraRig* rig = nullptr;
  Player* player = nullptr;
  std::vector<Animal*> herd;

  explicit Yard(bool withPlayer = true) {
    GameObject* r = w.Build(R"({"name": "Rig", "components": {"CameraRig": {"cam": "$Cam"}},
        "children": [{"name": "Cam", "components": {"Camera": {"orthographic": true}}}]})");
    rig = r ? r->GetComponent<CameraRig>() : nullptr;
    if (!withPlayer) return;
    GameObject* p = w.Build(R"({"name": "Player", "position": [0, 0, -10], "components": {
        "Rigidbody": {}, "Player": {"model": "$Model", "animator": "$Model", "body": "$",
                                    "stack": "$Model/Back", "ik": "$Model"}},
      "children": [{"name": "Model", "components": {"Animator": {},
          "HandIK": {"animator": "$Model", "right": "$Model/Right", "left": "$Model/Left"}},
        "children": [{"name": "Right", "position": [0.6, 2.2, 0.7]},
                     {"name": "Left", "position": [-0.6, 2.2, 0.7]},
                     {"name": "Back", "components": {"Stack": {"size": [1, 3, 1]}}}]}]})");
    player = p ? p->GetComponent<Player>() : nullptr;
    w.Frame();
  }
  // A built factory; under `parent` when given (a level).
  HandWorkedFactory* Add(const Kind& k, float d, const std::string& name = "Works", float x = 0,
                         Transform* parent = nullptr) {
    Data::Set(name, 1);
    GameObject* g = w.Build(FactoryJson(k.name, name, x, d, k.item, k.fields), parent);
    w.Frame();
    return g ? g->GetComponent<HandWorkedFactory>() : nullptr;
  }
  void Deliver(Factory* f, const std::string& type, int n = 1) {
    for (int i = 0; i < n; ++i) {
      std::string name = "Animal" + std::to_string(herd.size());
      GameObject* g = w.Build(R"({"name": ")" + name + R"(", "position": [)" +
                              Num(static_cast<float>(herd.size())) +
                              R"(, 0, 20], "components": {"Animal": {"type": ")" + type +
                              R"(", "skin": "$Fleece"}}, "children": [{"name": "Fleece"}]})");
      Animal* a = g ? g->GetComponent<Animal>() : nullptr;
      herd.push_back(a);
      f->paddock->LetOut(a);
    }
  }
  // Frames until `done` holds (at most `limit` seconds); the seconds it took.
  template <class F>
  float Until(F done, float limit = 20) {
    float t = 0;
    while (!done() && t < limit) {
      w.Frame();
      t += kFrame;
    }
    return t;
  }
  float cameraSize() const { return rig->cam->orthographicSize; }
  float rigTurn() const { return rig->transform()->eulerAngles().y; }
};

TEST(HandWorkedFactory, EveryStepTakesThePlayerOverAndGivesHimBackAtItsEnd) {
  const float d = 2;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(std::string(k.name) + k.fields);
    Yard y;
    Factory* f = y.Add(k, d);
    ASSERT_NE(f, nullptr);
    Stack* out = f->output.get();
    const float play = y.cameraSize();
    y.Deliver(f, k.animal);
    float started = y.Until([&] { return f->paddock->animals.empty(); });
    ASSERT_LT(started, 2.0f);
    y.w.Advance(k.takenAfter * d + 2 * kFrame);
    EXPECT_FALSE(y.player->enabled()) << "his controls are off";
    EXPECT_FALSE(y.player->stack->gameObject()->activeSelf()) << "his pile is put away";
    // Well inside the close-up.
    y.w.Advance(d / 2);
    EXPECT_NEAR(y.cameraSize(), play * k.size, 0.01f);
    EXPECT_NEAR(y.rigTurn(), k.turn, 0.5f);
    float ended = y.Until([&] { return y.player->enabled(); });
    float length = k.takenAfter * d + 2 * kFrame + d / 2 + ended;
    EXPECT_NEAR(length, k.share * d + k.extra, 2.5f * kFrame) << "controls back at the end";
    y.w.Advance(1);
    EXPECT_EQ(out->count(), 1) << "one item for the animal";
    EXPECT_NEAR(y.cameraSize(), play, 0.01f) << "the play view again";
    EXPECT_NEAR(y.rigTurn(), 0, 0.5f);
    if (auto* b = dynamic_cast<MilkFactoryBucket*>(f)) {
      EXPECT_FALSE(b->bucket->gameObject()->activeSelf()) << "the bucket is put away";
    }
  }
}

TEST(HandWorkedFactory, TheBucketIsInTheRightHandOnlyWhileTheStepRuns) {
  Yard y;
  auto* f = static_cast<MilkFactoryBucket*>(y.Add(kKinds[3], 2));
  EXPECT_FALSE(f->bucket->gameObject()->activeSelf());
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    y.Deliver(f, "Cow");
    y.Until([&] { return f->paddock->animals.empty(); });
    y.w.Advance(1.5f);
    EXPECT_TRUE(f->bucket->gameObject()->activeSelf());
    EXPECT_TRUE(f->bucket->IsChildOf(y.player->ik->right.get()));
    y.Until([&] { return y.player->enabled(); });
    EXPECT_FALSE(f->bucket->gameObject()->activeSelf());
    EXPECT_FALSE(f->bucket->IsChildOf(y.player->transform()));
    y.w.Advance(1.5f);
  }
}

TEST(HandWorkedFactory, TheShearingPassesFollowTheStepsLength) {
  struct Case {
    float d;
    int passes;
  } cases[] = {{3, 6}, {1.25f, 2}, {1.75f, 4}, {2, 4}};
  for (const Case& c : cases) EXPECT_EQ(WoolFactoryNoRoof::ShearCount(c.d), c.passes) << c.d;
}

// A level change completes every tween and destroys the level; a factory that goes on its
// own takes its tweens along without their last calls. Either way the player (and the
// camera, which outlives levels) is given back.
TEST(HandWorkedFactory, AStepCutShortStillGivesThePlayerBack) {
  for (bool levelChange : {true, false}) {
    for (const Kind& k : kKinds) {
      SCOPED_TRACE(std::string(levelChange ? "level change " : "factory gone ") + k.name +
                   k.fields);
      Yard y;
      GameObject* level = y.w.Build(R"({"name": "Farm", "components": {"City": {}}})");
      ASSERT_NE(level, nullptr);
      Factory* f = y.Add(k, 2, "Works", 0, level->transform());
      const float play = y.cameraSize();
      y.Deliver(f, k.animal);
      y.Until([&] { return f->paddock->animals.empty(); });
      y.w.Advance(1);
      ASSERT_FALSE(y.player->enabled());
      if (levelChange)
        level->GetComponent<City>()->Destroy();
      else
        y.w.engine.scene.Destroy(f->gameObject());
      y.w.Advance(1);
      EXPECT_TRUE(y.player->enabled());
      EXPECT_TRUE(y.player->stack->gameObject()->activeSelf());
      EXPECT_NEAR(y.cameraSize(), play, 0.01f);
      EXPECT_NEAR(y.rigTurn(), 0, 0.5f);
    }
  }
}

TEST(HandWorkedFactory, AStepWaitsUntilNothingElseHasThePlayer) {
  const float d = 2;
  // The same factory: steps of 9/8 d and d + 2 s outlast the tick, which comes every d.
  // Also with no player to take over, when the animals go through alone.
  for (bool withPlayer : {true, false})
    for (const Kind& k : {kKinds[1], kKinds[3]}) {
      SCOPED_TRACE(std::string(k.name) + (withPlayer ? "" : " without a player"));
      Yard y(withPlayer);
      Factory* f = y.Add(k, d);
      y.Deliver(f, k.animal, 2);
      y.Until([&] { return f->paddock->animals.size() == 1; });
      float second = y.Until([&] { return f->paddock->animals.empty(); });
      EXPECT_GT(second, k.share * d + k.extra - 2 * kFrame)
          << "the next animal waits for the running step";
      y.Until([&] { return f->output->count() == 2; });
      EXPECT_EQ(f->output->count(), 2);
      if (y.player) {
        EXPECT_TRUE(y.player->enabled());
      }
    }
  // Two factories side by side: one step at a time has him.
  {
    Yard y;
    Factory* a = y.Add(kKinds[0], d, "WorksA", 0);
    Factory* b = y.Add(kKinds[1], d, "WorksB", 20);
    y.Deliver(a, "Sheep");
    y.Deliver(b, "Cow");
    y.Until([&] { return a->paddock->animals.empty() || b->paddock->animals.empty(); });
    Factory* first = a->paddock->animals.empty() ? a : b;
    Factory* other = first == a ? b : a;
    float waited = y.Until([&] { return other->paddock->animals.empty(); });
    EXPECT_GT(waited, d * 0.9f) << "the other factory starts only once the first is done";
    y.Until([&] { return other->output->count() == 1; });
    EXPECT_EQ(first->output->count() + other->output->count(), 2);
    EXPECT_TRUE(y.player->enabled());
  }
  // A show that has the player holds the step back until it gives him up.
  {
    Yard y;
    Factory* f = y.Add(kKinds[1], d);
    y.player->TakeControl();
    y.Deliver(f, "Cow");
    y.w.Advance(4);
    EXPECT_EQ(f->paddock->animals.size(), 1u);
    y.player->GiveControl();
    y.Until([&] { return f->output->count() == 1; });
    EXPECT_EQ(f->output->count(), 1);
    EXPECT_TRUE(y.player->enabled());
  }
}

}  // namespace
}  // namespace hl
