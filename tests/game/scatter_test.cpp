// The countryside scatter: copies of its prefabs in the band between its two rectangles,
// apart from each other and off the clear circles, the same for the same seed; each one
// drawn, turned and sized a little differently, and none of them solid.
#include "town/scatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/game_world.h"
#include "town/idle.h"

namespace hl {
namespace {

using test::GameWorld;

std::string ScatterJson(int seed, int count = 60) {
  return R"({"name": "Belt", "position": [5, 0, -3], "components": {"Scatter": {
      "prefabs": ["furniture/tree_pine", "furniture/bush"], "inner": [10, 8], "outer": [20, 16],
      "count": )" +
         std::to_string(count) + R"(, "seed": )" + std::to_string(seed) + R"(, "spacing": 2.5,
      "clear": [[0, 4, 12]]}}})";
}

TEST(Scatter, CopiesStandInTheBandApartAndOffTheClearCircles) {
  GameWorld w(HAYLOFT_ASSETS);
  GameObject* g = w.Build(ScatterJson(3));
  ASSERT_NE(g, nullptr);
  Transform* built = g->transform()->Find("Built");
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(built->childCount(), 60) << "the band has room for every copy";
  std::vector<Vec3> at;
  std::set<int> turns;
  for (int i = 0; i < built->childCount(); ++i) {
    Transform* t = built->GetChild(i);
    Vec3 p = t->position() - Vec3{5, 0, -3};  // in the belt's own space
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.z));
    EXPECT_TRUE(std::fabs(p.x) >= 10 || std::fabs(p.z) >= 8) << "inside the inner rectangle";
    EXPECT_LE(std::fabs(p.x), 20);
    EXPECT_LE(std::fabs(p.z), 16);
    EXPECT_GE(std::hypot(p.x, p.z - 12), 4) << "on the clear circle";
    for (Vec3 o : at) EXPECT_GE(std::hypot(p.x - o.x, p.z - o.z), 2.5f) << "too close to another";
    at.push_back(p);
    turns.insert(static_cast<int>(t->localEulerAngles().y));
    float s = t->localScale().x;
    EXPECT_GE(s, 0.85f - 1e-4f);
    EXPECT_LE(s, 1.25f + 1e-4f);

    std::vector<Renderer*> drawn;
    t->gameObject()->GetComponentsInChildren(drawn, false);
    EXPECT_FALSE(drawn.empty()) << t->name() << " draws nothing";
    std::vector<Collider*> bodies;
    t->gameObject()->GetComponentsInChildren(bodies, true);
    for (Collider* c : bodies) EXPECT_FALSE(c->isLive()) << t->name() << " is solid";
  }
  EXPECT_GT(turns.size(), 30u) << "each turned its own way";
  // The wind reaches them out of step, as it does the trees of the level: the crowns'
  // leans come from where each copy stands, so a moment later they differ. A tree sways
  // only while seen: a camera looks down on the whole belt.
  GameObject* eye = w.engine.scene.CreateObject("Camera");
  eye->transform()->SetPositionAndRotation({5, 40, -3}, Quat::Euler(90, 0, 0));
  auto* cam = eye->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 40;
  w.Advance(1.0f);
  std::vector<Sway*> crowns;
  built->gameObject()->GetComponentsInChildren(crowns, false);
  ASSERT_GT(crowns.size(), 10u);
  std::set<int> leans;
  for (Sway* c : crowns) leans.insert(static_cast<int>(c->transform()->localEulerAngles().x * 10));
  EXPECT_GT(leans.size(), crowns.size() / 2) << "the copies sway in step";
  // Every side of the band has its share.
  int north = 0, south = 0, east = 0, west = 0;
  for (Vec3 p : at) {
    north += p.z >= 8;
    south += p.z <= -8;
    east += p.x >= 10 && std::fabs(p.z) < 8;
    west += p.x <= -10 && std::fabs(p.z) < 8;
  }
  EXPECT_GT(north, 5);
  EXPECT_GT(south, 5);
  EXPECT_GT(east, 3);
  EXPECT_GT(west, 3);
}

TEST(Scatter, TheSameSeedLaysTheSameBeltAndAFullBandStopsShort) {
  GameWorld w(HAYLOFT_ASSETS);
  auto spots = [&](int seed, int count) {
    GameObject* g = w.Build(ScatterJson(seed, count));
    return g->GetComponent<Scatter>()->Spots();
  };
  auto a = spots(3, 60), b = spots(3, 60), c = spots(4, 60);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].prefab, b[i].prefab);
  }
  EXPECT_FALSE(a[0].position == c[0].position) << "another seed, another belt";
  std::set<int> kinds;
  for (const Scatter::Spot& s : a) kinds.insert(s.prefab);
  EXPECT_EQ(kinds.size(), 2u) << "both prefabs used";
  // The band holds at most about area / spacing² copies: asked for far more, it stops.
  auto full = spots(3, 5000);
  EXPECT_GT(full.size(), 100u);
  EXPECT_LT(full.size(), 5000u);
}

}  // namespace
}  // namespace hl
