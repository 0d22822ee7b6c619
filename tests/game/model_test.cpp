// The visibility watcher: a model off screen holds its tweens still and says so once;
// back in view its tweens play on from where they stopped.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "platform/tween/tween.h"
#include "shared/visibility_watcher.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

constexpr Vec3 kInView{0, 0, 0};
constexpr Vec3 kOutOfView{200, 0, 0};

// The rig's camera of main.json and one cube model, with counts of what it reported.
class ModelScene {
 public:
  explicit ModelScene(Vec3 at) {
    GameObject* g = w.Build(R"({"name": "Root", "children": [
        {"name": "Camera", "position": [0, 25, -27.5], "rotation": [42, 0, 0],
         "components": {"Camera": {"orthographic": true, "orthographicSize": 12}}},
        {"name": "Cow", "components": {"MeshRenderer": {"mesh": "Cube"}, "VisibilityWatcher": {"rend": "$Cow"}}},
        {"name": "Tree", "components": {"MeshRenderer": {"mesh": "Cube"}}}]})");
    cow = g->transform()->Find("Cow");
    other = g->transform()->Find("Tree");
    cow->SetPosition(at);
    other->SetPosition(kOutOfView);
    model = cow->GetComponent<VisibilityWatcher>();
    model->onShow.Add([this] { ++shows; });
    model->onHide.Add([this] { ++hides; });
    // The model breathes: a slow swell of its own transform; the tree sways likewise.
    tween::Scale(cow, 3.0f, 10).SetEase(Ease::Linear);
    tween::Scale(other, 3.0f, 10).SetEase(Ease::Linear);
  }
  // How much the model's breathing moves over `seconds`.
  float Breathes(float seconds) {
    float before = cow->localScale().x;
    w.Advance(seconds);
    return cow->localScale().x - before;
  }

  GameWorld w;
  Transform* cow = nullptr;
  Transform* other = nullptr;
  VisibilityWatcher* model = nullptr;
  int shows = 0, hides = 0;
};

TEST(VisibilityWatcher, OffScreenFromTheStartHidesOnceAfterItsFirstFrameAndHoldsItsTweens) {
  ModelScene s(kOutOfView);
  s.w.Frame();
  EXPECT_EQ(s.hides, 0) << "not before its first frame is over";
  s.w.Advance(0.5f);
  EXPECT_EQ(s.hides, 1);
  EXPECT_EQ(s.shows, 0);
  EXPECT_FALSE(s.model->isVisible);
  EXPECT_EQ(s.Breathes(1), 0) << "paused off screen";
  EXPECT_GT(s.other->localScale().x, 1.1f) << "only the model's own tweens";
  EXPECT_EQ(s.hides, 1) << "once";

  s.cow->SetPosition(kInView);
  s.w.Frame();
  EXPECT_EQ(s.shows, 1);
  EXPECT_TRUE(s.model->isVisible);
  EXPECT_NEAR(s.Breathes(1), 0.2f, 0.01f) << "plays on from where it stopped";

  s.cow->SetPosition(kOutOfView);
  s.w.Frame();
  EXPECT_EQ(s.hides, 2);
  EXPECT_FALSE(s.model->isVisible);
  EXPECT_EQ(s.Breathes(1), 0);
}

TEST(VisibilityWatcher, OnScreenFromTheStartShowsAndNeverHides) {
  ModelScene s(kInView);
  s.w.Advance(1);
  EXPECT_EQ(s.shows, 1);
  EXPECT_EQ(s.hides, 0);
  EXPECT_TRUE(s.model->isVisible);
  EXPECT_GT(s.Breathes(1), 0.15f);
}

}  // namespace
}  // namespace hl
