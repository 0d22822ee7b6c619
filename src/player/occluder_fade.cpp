/*
 * Fades solid objects that stand between the camera and a set of points. Each Update sends a ray
 * from every point against the view direction, gathers the solids whose visible meshes it crosses,
 * marks their mesh renderers in a list kept between frames, and eases each fade towards its
 * target. A renderer leaves the list once it is back at 0 or gone; the destructor clears the fades
 * that remain.
 */
#include "player/occluder_fade.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/physics.h"

namespace hl {
namespace {

// Whether the ray from `from` along `dir` passes through `box` (or starts in it).
bool Crosses(const Bounds& box, Vec3 from, Vec3 dir) {
  // The stretch of the ray inside every slab so far. It starts at 0, so a box behind the origin
  // misses: lying at -4 to -2 along the ray, it makes leave -2, below enter.
  float enter = 0, leave = INFINITY;
  Vec3 lo = box.min(), hi = box.max();
  for (int axis = 0; axis < 3; ++axis) {
    float o = from[axis], d = dir[axis];
    if (std::fabs(d) < 1e-6f) {
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    float a = (lo[axis] - o) / d, b = (hi[axis] - o) / d;
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
    if (enter > leave) return false;
  }
  return true;
}

}  // namespace

OccluderFade::~OccluderFade() {
  for (Faded& f : faded_)
    if (Renderer* r = f.renderer.get()) r->fade = 0;
}

// Climbs from the part to the nearest object with a non-trigger collider; on null, Update leaves
// the part alone.
GameObject* OccluderFade::SolidOf(Renderer& part) {
  for (Transform* t = part.transform(); t; t = t->parent()) {
    GameObject* g = t->gameObject();
    colliders_.clear();
    g->GetComponents(colliders_);
    for (Collider* c : colliders_)
      if (!c->isTrigger) return g;
  }
  return nullptr;
}

void OccluderFade::Update(const Camera& cam, const std::vector<Vec3>& points, const Transform* self,
                          float dt) {
  // One direction serves every point; the camera's position plays no part.
  Vec3 toCamera = -cam.transform()->forward();
  inWay_.clear();
  for (Renderer* r : CurrentEngine().render.renderers()) {
    // Only what the camera sees can stand between it and the farmer (the last frame's
    // answer: the visibility pass runs after this); then the ray test, which turns almost
    // everything else away.
    if (!r->isVisible() || !r->isDrawn()) continue;
    Bounds box = r->bounds();
    bool hides = std::any_of(points.begin(), points.end(),
                             [&](Vec3 p) { return Crosses(box, p, toCamera); });
    if (!hides) continue;
    auto* mesh = dynamic_cast<MeshRenderer*>(r);
    if (!mesh || dynamic_cast<Ground*>(mesh)) continue;
    if (self && mesh->transform()->IsChildOf(self)) continue;
    GameObject* solid = SolidOf(*mesh);
    if (!solid || solid->GetComponentInParent<Rigidbody>()) continue;
    if (std::find(inWay_.begin(), inWay_.end(), solid) == inWay_.end()) inWay_.push_back(solid);
  }

  for (Faded& f : faded_) f.inWay = false;
  // A solid fades as a whole, including meshes that no ray crosses.
  for (GameObject* solid : inWay_) {
    parts_.clear();
    solid->GetComponentsInChildren(parts_);
    for (MeshRenderer* part : parts_) {
      auto it = std::find_if(faded_.begin(), faded_.end(),
                             [part](const Faded& f) { return f.renderer.get() == part; });
      if (it == faded_.end()) {
        faded_.push_back({part, false});
        it = faded_.end() - 1;
      }
      it->inWay = true;
    }
  }

  // Follows elapsed time, not frame count: with easeTime 0.2, one 0.1 s step closes 39% of the gap
  // and two close 63%, as a single 0.2 s step does.
  const float ease = easeTime > 0 ? 1 - std::exp(-dt / easeTime) : 1;
  for (Faded& f : faded_) {
    Renderer* r = f.renderer.get();
    if (!r) continue;
    float target = f.inWay ? fade : 0;
    r->fade += (target - r->fade) * ease;
    // Closer than one step of the dither's 16 is drawn the same.
    if (std::fabs(target - r->fade) < 0.02f) r->fade = target;
  }
  // The exact test against 0 relies on the snap above, since easing alone only approaches the
  // target.
  faded_.erase(std::remove_if(faded_.begin(), faded_.end(),
                              [](const Faded& f) {
                                Renderer* r = f.renderer.get();
                                return !r || (!f.inWay && r->fade == 0);
                              }),
               faded_.end());
}

}  // namespace hl
