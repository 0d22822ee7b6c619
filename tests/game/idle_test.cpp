// Trees in the wind as a player sees them: leaning while in view, holding still off
// screen, and back in view leaning exactly as a tree that was watched all along.
#include "town/idle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/render.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

struct Grove {
  GameWorld w{HAYLOFT_ASSETS};
  Camera* cam = nullptr;
  std::vector<Sway*> crowns;  // one per kind of tree

  Grove() {
    GameObject* c = w.engine.scene.CreateObject("Camera");
    c->transform()->SetPositionAndRotation({0, 30, 0}, Quat::Euler(90, 0, 0));
    cam = c->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 12;
    const char* kinds[] = {"furniture/tree_round", "furniture/tree_pine", "furniture/tree_poplar"};
    float x = -6;
    for (const char* k : kinds) {
      GameObject* g = w.Build(std::string(R"({"prefab": ")") + k + R"(", "position": [)" +
                              std::to_string(x) + ", 0, 2]}");
      x += 6;
      crowns.push_back(g->GetComponentInChildren<Sway>());
    }
  }
  void Look(bool atTrees) { cam->transform()->SetPosition({atTrees ? 0.0f : 500.0f, 30, 0}); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Frame();
  }
  std::vector<Quat> Leans() const {
    std::vector<Quat> out;
    for (Sway* s : crowns) out.push_back(s->transform()->localRotation());
    return out;
  }
};

TEST(Sway, OffScreenATreeHoldsStillAndBackInViewLeansAsIfWatchedAllAlong) {
  constexpr int kAway = 60, kBack = 150;  // frames
  // Watched all along.
  Grove seen;
  for (Sway* s : seen.crowns) ASSERT_NE(s, nullptr);
  seen.Frames(kBack);
  std::vector<Quat> expected = seen.Leans();
  seen.Frames(1);
  EXPECT_NE(seen.Leans(), expected) << "in view they lean";

  Grove grove;
  grove.Frames(kAway);
  grove.Look(false);
  grove.Frames(2);  // a visibility pass to find them gone
  std::vector<Quat> held = grove.Leans();
  grove.Frames(kBack - kAway - 3);
  EXPECT_EQ(grove.Leans(), held) << "off screen they hold still";
  grove.Look(true);
  grove.Frames(1);
  EXPECT_EQ(grove.Leans(), expected) << "drawn in the first frame back as if never stopped";
}

// The view's left edge through the round tree's crown: its left part is off screen, the
// rest still seen, and the whole crown goes on leaning.
TEST(Sway, ACrownPartlyInViewLeans) {
  Grove grove;
  grove.Frames(2);
  // Looking down, the view spans orthographicSize * aspect either side of the camera.
  float half = grove.cam->orthographicSize * grove.cam->aspect();
  grove.cam->transform()->SetPosition({-5 + half, 30, 0});
  grove.Frames(3);
  std::vector<Renderer*> parts;
  grove.crowns[0]->GetComponentsInChildren(parts);
  int seen = 0;
  for (Renderer* r : parts) seen += r->isVisible();
  ASSERT_GT(seen, 0);
  ASSERT_LT(seen, static_cast<int>(parts.size())) << "one part of the crown is off screen";
  Quat before = grove.crowns[0]->transform()->localRotation();
  grove.Frames(1);
  EXPECT_NE(grove.crowns[0]->transform()->localRotation(), before);
}

}  // namespace
}  // namespace hl
