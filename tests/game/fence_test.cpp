// The fence prefab: posts evenly along every segment of its polyline (a post on each
// corner, none doubled), rails between them, a solid collider over each whole segment,
// and a player running at it stops on its own side.
#include "town/fence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/joystick.h"
#include "player/player.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// An L with a slanted leg: 10 units along +x, then 5 back and 5 up (about 7.07 units).
constexpr const char* kFence =
    R"({"prefab": "furniture/fence", "name": "Fence", "position": [2, 0, 3],
    "components": {"Fence": {"points": [[0, 0, 0], [10, 0, 0], [5, 0, 5]], "postSpacing": 2.5}}})";

std::vector<Transform*> ChildrenNamed(Transform* root, const std::string& name) {
  std::vector<Transform*> out;
  std::vector<Transform*> todo{root};
  while (!todo.empty()) {
    Transform* t = todo.back();
    todo.pop_back();
    if (t->gameObject()->name == name) out.push_back(t);
    for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
  }
  return out;
}

TEST(Fence, PostsStandEvenlyAlongEachSegmentWithOneOnEveryCorner) {
  GameWorld w(HAYLOFT_ASSETS);
  GameObject* g = w.Build(kFence);
  ASSERT_NE(g, nullptr);
  std::vector<Vec3> posts;
  for (Transform* t : ChildrenNamed(g->transform(), "Post")) posts.push_back(t->position());
  // Segment one: 10 / 2.5 = 4 gaps; segment two: 7.07 / 2.5 rounds up to 3 gaps of 2.36.
  Vec3 o{2, 0, 3}, corner{12, 0, 3}, end{7, 0, 8};
  std::vector<Vec3> expected;
  for (int k = 0; k < 4; ++k) expected.push_back(Vec3::Lerp(o, corner, k / 4.0f));
  for (int k = 0; k < 3; ++k) expected.push_back(Vec3::Lerp(corner, end, k / 3.0f));
  expected.push_back(end);
  ASSERT_EQ(posts.size(), expected.size()) << "one post per gap, plus the far end";
  for (const Vec3& e : expected) {
    int near = 0;
    for (const Vec3& p : posts)
      if (std::hypot(p.x - e.x, p.z - e.z) < 1e-3f) ++near;
    EXPECT_EQ(near, 1) << "one post at " << e.x << ", " << e.z;
  }
  for (const Vec3& p : posts) EXPECT_NEAR(p.y, 0.6f, 1e-4f) << "standing on the ground";

  // Two rails per segment, each as long as its segment and at least 0.15 thick.
  std::vector<Transform*> rails = ChildrenNamed(g->transform(), "Rail");
  ASSERT_EQ(rails.size(), 4u);
  for (Transform* r : rails) {
    Vec3 s = r->localScale();
    EXPECT_GE(std::min(s.x, s.y), 0.15f);
    EXPECT_TRUE(std::abs(s.z - 10) < 1e-3f || std::abs(s.z - std::sqrt(50.0f)) < 1e-3f) << s.z;
    EXPECT_NE(r->GetComponent<MeshRenderer>(), nullptr);
  }
}

TEST(Fence, AClosedFenceJoinsItsEndsWithoutADoubledPost) {
  GameWorld w(HAYLOFT_ASSETS);
  GameObject* g = w.Build(R"({"prefab": "furniture/fence", "components": {"Fence": {
      "points": [[0, 0, 0], [4, 0, 0], [4, 0, 4], [0, 0, 4]], "postSpacing": 2, "closed": true}}})");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ChildrenNamed(g->transform(), "Post").size(), 8u) << "4 sides of 2 gaps";
  EXPECT_EQ(ChildrenNamed(g->transform(), "Segment").size(), 4u) << "the closing side too";
}

TEST(Fence, CollidersCoverEverySegmentAndNothingBeside) {
  GameWorld w(HAYLOFT_ASSETS);
  ASSERT_NE(w.Build(kFence), nullptr);
  w.Frame();
  std::vector<Collider*> hits;
  struct Probe {
    Vec3 at;
    bool fenced;
  } probes[] = {
      {{2, 0.6f, 3}, true},         // first corner
      {{7.3f, 0.6f, 3}, true},      // between two posts of the first segment
      {{12, 0.6f, 3}, true},        // the bend
      {{9.5f, 0.6f, 5.5f}, true},   // middle of the slanted segment
      {{7, 0.6f, 8}, true},         // far end
      {{7.3f, 0.6f, 4}, false},     // a unit inside the L
      {{9.5f, 0.6f, 4.5f}, false},  // beside the slanted segment, off its line
      {{4, 0.6f, 6}, false},        // where a closing side would be: the fence is open
  };
  for (const Probe& p : probes) {
    w.engine.physics.OverlapPoint(p.at, hits);
    EXPECT_EQ(!hits.empty(), p.fenced) << p.at.x << ", " << p.at.z;
    for (Collider* c : hits) EXPECT_FALSE(c->isTrigger) << "a fence is solid";
  }
}

// Whether the ground segments p-q and a-b cross.
bool Crosses(Vec3 p, Vec3 q, Vec3 a, Vec3 b) {
  auto side = [](Vec3 o, Vec3 u, Vec3 v) {
    return (u.x - o.x) * (v.z - o.z) - (u.z - o.z) * (v.x - o.x);
  };
  return side(a, b, p) * side(a, b, q) < 0 && side(p, q, a) * side(p, q, b) < 0;
}

// Running straight at either leg from inside the L, the player slides along it and round
// its open end, but never through it.
TEST(Fence, APlayerRunningAtItSlidesAlongItAndNeverThrough) {
  GameWorld w(HAYLOFT_ASSETS);
  [[maybe_unused]] test::Shell shell = w.BuildShell();  // the player and the game around it
  ASSERT_NE(w.Build(kFence), nullptr);
  // The legs in the world: the long one along z = 3, the slanted one on x + z = 15.
  const Vec3 legs[][2] = {{{2, 0, 3}, {12, 0, 3}}, {{12, 0, 3}, {7, 0, 8}}};
  struct Run {
    Vec3 start, direction;
  } runs[] = {{{7, 0, 5}, Vec3{1, 0, 1}.Normalized()}, {{7, 0, 5}, {0, 0, -1}}};
  for (const Run& run : runs) {
    GameObject* g = w.Build(R"({"prefab": "player"})");
    ASSERT_NE(g, nullptr);
    auto* player = g->GetComponent<Player>();
    g->transform()->SetPosition(run.start);
    w.Frame();
    Joystick::stay = true;
    Joystick::direction = {run.direction.x, run.direction.z, 0};  // the thumb's up is +z
    Vec3 last = player->transform()->position();
    bool through = false;
    for (int frame = 0; frame < 120; ++frame) {
      w.Frame();
      Vec3 p = player->transform()->position();
      for (const auto& leg : legs) through = through || Crosses(last, p, leg[0], leg[1]);
      last = p;
    }
    EXPECT_FALSE(through) << "running " << run.direction.x << ", " << run.direction.z;
    EXPECT_GT((last - run.start).Length(), 3) << "he did not stick on it";
    Joystick::stay = false;
    Joystick::direction = {};
    w.engine.scene.Destroy(g);
    w.Frame();
  }
}

}  // namespace
}  // namespace hl
