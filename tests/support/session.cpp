/*
 * Runs the booted game frame by frame and walks its player about by holding the scripted thumb in
 * a direction. Frames is the one place where the engine advances, so waits and walks alike trigger
 * afterFrame. WalkTo goes straight; WalkRound collects the buildings' solid boxes, finds the first
 * one across the line with SegmentEntersRect, and sends WalkTo past its corners before looking
 * again. City and player are fetched anew as they are needed, since a walk can change the level.
 */
#include "support/session.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/stack.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "platform/prefs.h"
#include "player/player.h"
#include "town/city.h"

namespace hl::test {
namespace {

EngineOptions Options(const std::filesystem::path& save) {
  EngineOptions o;
  o.prefs = OpenSqlitePrefs((save / "save.db").string());
  return o;
}

constexpr float kClear = 1.2f;  // how far from a wall the way round keeps

// A way from `from` to `to` in a box's frame, on the ground and in world units along the
// box's axes, with the box's half size there grown by `clear`.
struct BoxWay {
  Vec3 a, b;
  float hx, hz;
};
// InverseTransformPoint divides the scale out, so multiplying by it gives world units again: local
// x 0.5 at scale 4 is 2 units. That lets `clear` be a world distance on any box.
BoxWay InBox(const BoxCollider& box, Vec3 from, Vec3 to, float clear) {
  const Transform* t = box.transform();
  Vec3 s = t->lossyScale();
  Vec3 a = t->InverseTransformPoint(from) - box.center,
       b = t->InverseTransformPoint(to) - box.center;
  return {{a.x * s.x, 0, a.z * s.z},
          {b.x * s.x, 0, b.z * s.z},
          box.size.x * 0.5f * s.x + clear,
          box.size.z * 0.5f * s.z + clear};
}

}  // namespace

Session::Session(const std::filesystem::path& save) : Session(save, nullptr) {}

Session::Session(const std::filesystem::path& save,
                 const std::function<void(EngineOptions&)>& configure)
    : engine_([&] {
        // The engine is built in the initializer list, so its options must be complete here.
        // `configure` runs after the save is set and may replace it too.
        EngineOptions o = Options(save);
        if (configure) configure(o);
        return o;
      }()) {
  engine_.log.echo = false;
  game_ = BootGame(engine_, HAYLOFT_ASSETS);
  thumb_ = std::make_unique<ScriptedInput>(engine_.input);
}

Session::~Session() {
  thumb_.reset();
  game_.reset();
}

bool Session::booted() const { return game_ && game_->root; }

void Session::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    engine_.Frame(1.0f / 60);
    if (afterFrame) afterFrame();
  }
}

City* Session::city() const {
  Game* g = Game::active();
  return g ? g->city.get() : nullptr;
}

Player* Session::player() const {
  Game* g = Game::active();
  return g ? g->player() : nullptr;
}

Stack* Session::StackAt(const char* path) const {
  City* c = city();
  Transform* t = c ? c->transform()->Find(path) : nullptr;
  return t ? t->GetComponent<Stack>() : nullptr;
}

// An unknown path gives the origin, not an error.
Vec3 Session::At(const char* path) const {
  City* c = city();
  Transform* t = c ? c->transform()->Find(path) : nullptr;
  return t ? t->position() : Vec3{};
}

bool Session::WalkTo(Vec3 target, float radius, int maxFrames) {
  City* start = city();
  for (int i = 0; i < maxFrames; ++i) {
    if (city() != start) {
      // Through a gate: the old level goes behind the cover, the new one comes out.
      bool arrived = WaitFor([&] { return city() && player() && player()->enabled(); }, 3);
      thumb_->Release();
      Frames(30);
      return arrived;
    }
    Player* p = player();
    if (!p) break;
    // Aimed afresh each frame and measured on the ground, so a difference in height never keeps
    // the walk from ending.
    Vec3 d = target - p->transform()->position();
    d.y = 0;
    if (d.Length() <= radius) {
      thumb_->Release();
      Frames(30);  // come to rest
      return true;
    }
    Vec3 n = d.Normalized();
    thumb_->Hold({n.x, n.z});
    Frames(1);
  }
  thumb_->Release();
  return false;
}

bool Session::WalkRound(Vec3 target, float radius, int maxFrames) {
  City* c = city();
  std::vector<BoxCollider*> bodies;
  if (c) {
    std::vector<Building*> buildings;
    c->GetComponentsInChildren(buildings, false);
    for (Building* b : buildings) {
      if (!b->model || !b->model->gameObject()->activeInHierarchy()) continue;
      std::vector<BoxCollider*> boxes;
      b->model->gameObject()->GetComponentsInChildren(boxes, false);
      for (BoxCollider* box : boxes)
        if (!box->isTrigger && box->isLive()) bodies.push_back(box);
    }
  }
  // One house at a time, the nearest on the way; a few at most stand between two places.
  for (int detours = 0; detours < 8; ++detours) {
    Player* p = player();
    // Ending up in another level counts as success, since the boxes collected belong to the old
    // one.
    if (!p || city() != c) return p != nullptr;
    Vec3 from = p->transform()->position();
    BoxCollider* first = nullptr;
    // A miss comes back as 2, so starting from 1 lets only boxes on the segment count.
    float nearest = 1;
    for (BoxCollider* box : bodies) {
      // Tested with half the clearance the corners get (0.6 against 1.2), so the leg from corner
      // to corner lies outside the tested rectangle.
      BoxWay w = InBox(*box, from, target, kClear * 0.5f);
      float at = SegmentEntersRect(w.a, w.b, w.hx, w.hz);
      if (at <= nearest) {
        nearest = at;
        first = box;
      }
    }
    if (!first) return WalkTo(target, radius, maxFrames);
    Transform* t = first->transform();
    Vec3 s = t->lossyScale();
    auto [a, b, hx, hz] = InBox(*first, from, target, kClear);
    // Through the faces it meets first and last, by the side the two ends lean to.
    bool acrossZ = std::fabs(a.z) - hz > std::fabs(a.x) - hx;
    std::vector<Vec3> corners;
    if (acrossZ) {
      // For a = (1, -6), b = (2, 6), hx = 3, hz = 2 the ends lean to +x, so the way goes by (3,
      // -2) and then (3, 2).
      float side = a.x + b.x >= 0 ? hx : -hx;
      corners = {{side, 0, a.z >= 0 ? hz : -hz}, {side, 0, a.z >= 0 ? -hz : hz}};
    } else {
      float side = a.z + b.z >= 0 ? hz : -hz;
      corners = {{a.x >= 0 ? hx : -hx, 0, side}, {a.x >= 0 ? -hx : hx, 0, side}};
    }
    for (Vec3 k : corners) {
      // Dividing by the scale undoes InBox's multiplication before the point goes back to the
      // world.
      Vec3 world = t->TransformPoint(first->center + Vec3{k.x / s.x, 0, k.z / s.z});
      if (!WalkTo({world.x, 0, world.z}, 0.8f, maxFrames)) return false;
    }
  }
  return WalkTo(target, radius, maxFrames);
}

// Clips the segment to the x range, then to the z range, keeping the part inside both. From (-4,
// 0) to (4, 0) with hx = 2, hz = 1, x leaves 0.25 to 0.75 and the answer is 0.25. A start inside
// gives 0.
float SegmentEntersRect(Vec3 a, Vec3 b, float hx, float hz) {
  float t0 = 0, t1 = 1;
  const float d[2] = {b.x - a.x, b.z - a.z}, p[2] = {a.x, a.z}, h[2] = {hx, hz};
  for (int i = 0; i < 2; ++i) {
    // Parallel to these two sides: division would blow up, and the segment is either between them
    // all along or misses.
    if (std::fabs(d[i]) < 1e-6f) {
      if (std::fabs(p[i]) >= h[i]) return 2;
      continue;
    }
    float u = (-h[i] - p[i]) / d[i], v = (h[i] - p[i]) / d[i];
    t0 = std::max(t0, std::min(u, v));
    t1 = std::min(t1, std::max(u, v));
  }
  return t0 < t1 ? t0 : 2;
}

// Expects a building not yet bought: the last wait is for level 1 exactly. The first step to run
// out of time makes it false.
bool Buy(Session& s, Building* b) {
  if (!s.WaitFor([&] { return b->payPad->gameObject()->activeInHierarchy(); }, 3)) return false;
  if (!s.WalkTo(b->payPad->transform()->position(), 0.3f)) return false;
  return s.WaitFor([&] { return b->level() == 1; }, 6);
}

}  // namespace hl::test
